#include "doc/edit/presets.h"

#include "base/strings.h"
#include "doc/edit/doc_geometry.h"
#include "doc/edit/story_ops_pages.h"

namespace pm {

const std::array<DocumentPreset, 16>& document_presets() {
  static constexpr std::array<DocumentPreset, 16> kPresets{{
      {"Letter", 612, 792, Unit::Picas, Intent::Print},
      {"Legal", 612, 1008, Unit::Picas, Intent::Print},
      {"Tabloid", 792, 1224, Unit::Picas, Intent::Print},
      {"Letter - Half", 396, 612, Unit::Picas, Intent::Print},
      {"A3", 841.8897637795277, 1190.5511811023623, Unit::Millimeters, Intent::Print},
      {"A4", 595.2755905511812, 841.8897637795277, Unit::Millimeters, Intent::Print},
      {"A5", 419.52755905511816, 595.2755905511812, Unit::Millimeters, Intent::Print},
      {"B5", 498.8976377952756, 708.6614173228347, Unit::Millimeters, Intent::Print},
      {"Business Card", 252, 144, Unit::Picas, Intent::Print},
      {"Postcard", 432, 288, Unit::Picas, Intent::Print},
      {"Web 1920 \u00D7 1080", 1920, 1080, Unit::Pixels, Intent::Web},
      {"Web 1366 \u00D7 768", 1366, 768, Unit::Pixels, Intent::Web},
      {"Web 1024 \u00D7 768", 1024, 768, Unit::Pixels, Intent::Web},
      {"Mobile 1080 \u00D7 1920", 1080, 1920, Unit::Pixels, Intent::Mobile},
      {"Mobile 390 \u00D7 844", 390, 844, Unit::Pixels, Intent::Mobile},
      {"Tablet 1024 \u00D7 1366", 1024, 1366, Unit::Pixels, Intent::Mobile},
  }};
  return kPresets;
}

namespace {

NewDocumentOptions options_for(const DocumentPreset& p) {
  NewDocumentOptions o;
  o.title = "Untitled-1";
  o.width = p.width;
  o.height = p.height;
  o.pages = 1;
  o.gutter = 12;
  o.margins = Margins{36, 36, 36, 36};
  o.startPage = 1;
  o.columns = 1;
  o.facingPages = p.intent == Intent::Print;
  o.primaryTextFrame = false;
  o.intent = p.intent;
  o.units = p.units;
  return o;
}

}  // namespace

std::optional<NewDocumentOptions> document_preset_options(std::string_view name) {
  for (const DocumentPreset& p : document_presets())
    if (equals_ascii_ci(p.name, name)) return options_for(p);
  return std::nullopt;
}

NewDocumentOptions new_document_options_default() { return options_for(document_presets()[0]); }

std::pair<std::vector<Shared<Item>>, std::vector<Shared<Item>>> split_items_by_page(
    const std::vector<Shared<Item>>& items, double left, double right) {
  std::pair<std::vector<Shared<Item>>, std::vector<Shared<Item>>> out;
  for (const Shared<Item>& item : items) {
    Rect b = item ? item_bounds(*item) : Rect{};
    double x = (b.x0 + b.x1) * 0.5;
    (left <= x && x < right ? out.first : out.second).push_back(item);
  }
  return out;
}

}  // namespace pm
