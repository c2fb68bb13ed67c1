#include "engine/preflight.h"

#include <cmath>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <unordered_map>

#include "base/strings.h"
#include "base/utf8.h"
#include "compose/chain.h"
#include "compose/compose_cache.h"
#include "doc/composite_font.h"
#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "doc/text/resolve.h"
#include "engine/linked_files.h"
#include "fonts/folder_fonts.h"

namespace pm {

namespace {

PreflightIssue issue(std::string_view severity, std::string_view kind, std::string message,
                     std::optional<Id> item) {
  // The page is found for every issue at once, at the end.
  return PreflightIssue{std::string(severity), std::string(kind), std::move(message), item, std::nullopt};
}

std::optional<Id> first_frame(const Story& story) {
  return story.frames.empty() ? std::nullopt : std::optional<Id>(story.frames.front());
}

// The composition of every story shown in frames, looked up once for all
// the checks (a look-up walks the story's frames).
using Compositions = std::map<Id, Shared<ComposedStory>>;
Compositions compose_shown_stories(const Document& doc, ComposeCache& cache) {
  const DocumentPass pass(doc);
  Compositions out;
  for (const auto& [id, story] : doc.stories)
    if (!story->frames.empty()) out.emplace(id, compose_story_cached(cache, doc, id));
  return out;
}

void check_overset(const Document& doc, const Compositions& composed, std::vector<PreflightIssue>& out) {
  for (const auto& [id, composition] : composed) {
    if (!composition->overset) continue;
    out.push_back(issue("error", "overset", "Overset text: the text does not fit its frames",
                        doc.stories.at(id)->frames.back()));
  }
}

// What the font check worked out for one story: which of its paragraphs
// share a format, and the family of each such format with a run's. Kept
// while the story keeps its list of paragraph formats (typing does) and the
// document its styles, so that after a key only the runs are looked at.
struct StoryFamilies {
  struct Kind {
    const ParaFormat* format = nullptr;
    std::optional<ResolvedPara> resolved;
    std::deque<std::pair<CharFormat, std::string>> families;  // by run format; entries stay put
  };
  decltype(Story{}.paras.buffer()) paras;  // held, so never changed in place
  Shared<Styles> styles;
  std::vector<std::uint32_t> kind;  // per paragraph
  std::vector<Kind> kinds;

  void refresh(const Story& story, const Shared<Styles>& now) {
    if (paras != story.paras.buffer()) {
      paras = story.paras.buffer();
      kind.clear();
      kinds.clear();
      // Equal formats among the last few kinds share one: a story mostly
      // alternates between a handful.
      for (const ParaFormat& f : story.paras) {
        std::uint32_t k = static_cast<std::uint32_t>(kinds.size());
        for (std::size_t back = 0; back < 8 && back < kinds.size(); ++back)
          if (*kinds[kinds.size() - 1 - back].format == f) {
            k = static_cast<std::uint32_t>(kinds.size() - 1 - back);
            break;
          }
        if (k == kinds.size()) kinds.push_back(Kind{&f, std::nullopt, {}});
        kind.push_back(k);
      }
    } else if (styles != now) {
      for (Kind& k : kinds) {
        k.resolved.reset();
        k.families.clear();
      }
    }
    styles = now;
  }

  const std::string& family(std::uint32_t k, const CharFormat& run) {
    Kind& entry = kinds[k];
    for (const auto& [format, family] : entry.families)
      if (format == run) return family;
    if (!entry.resolved) entry.resolved = resolve_para_format(*styles, *entry.format);
    return entry.families
        .emplace_back(run, resolve_char_format(*styles, entry.resolved->chars, run).fontFamily)
        .second;
  }
};

// By story id, for the stories of the document checked last.
struct FamilyTables {
  std::mutex mutex;
  std::map<Id, StoryFamilies> tables;
};
FamilyTables& family_tables() {
  static FamilyTables* tables = new FamilyTables();
  return *tables;
}

// Forgets the stories the document does not hold, and what they held.
void keep_family_tables_of(const Document& doc) {
  FamilyTables& t = family_tables();
  std::lock_guard lock(t.mutex);
  std::erase_if(t.tables, [&](const auto& kv) { return !doc.stories.contains(kv.first); });
}

// The font family of every stretch of the story's text, in text order (a
// family repeated by the next stretch is given once).
template <class Fn>
void each_text_family(const Shared<Styles>& styles, Id id, const Story& story, Fn&& fn) {
  if (story.paras.empty()) return;
  FamilyTables& tables = family_tables();
  std::lock_guard lock(tables.mutex);
  StoryFamilies& table = tables.tables[id];
  table.refresh(story, styles);
  std::size_t pos = 0, para = 0;
  const std::string* given = nullptr;
  for (const CharRun& run : story.chars) {
    const std::size_t end = std::min<std::size_t>(story.text.size(), pos + run.len);
    std::uint32_t kind = UINT32_MAX;
    const std::string* family = nullptr;
    while (pos < end) {
      const std::uint32_t k = table.kind[std::min(para, table.kind.size() - 1)];
      if (k != kind) family = &table.family(kind = k, run.format);
      const std::size_t newline = story.text.find('\n', pos);
      const std::size_t stop = newline == std::string::npos ? end : std::min(end, newline + 1);
      if (family != given) fn(*(given = family));
      if (stop == newline + 1) ++para;
      pos = stop;
    }
  }
}

// Drawable text glyphs without a glyph in their font, counted once per line
// buffer (a running count per line): a composition resumed after an edit
// shares the buffers of the lines it took over, and the glyphs do not
// depend on the text offsets it has yet to move. The status bar counts
// errors after every key.
std::size_t missing_glyphs(const ComposedLines& lines) {
  using Buffer = ComposedLines::Buffer;
  struct Counted {
    std::weak_ptr<const std::vector<ComposedLine>> buffer;   // so that a reused address is told apart
    std::shared_ptr<const std::vector<std::size_t>> before;  // missing before each line, and in all
  };
  // Never freed: the status line's count runs on a detached thread, which
  // may still be counting while the process ends.
  struct Table {
    std::mutex mutex;
    std::unordered_map<const void*, Counted> counts;
    std::size_t purge_above = 1024;
  };
  static Table* table = new Table();
  std::mutex& mutex = table->mutex;
  std::unordered_map<const void*, Counted>& counts = table->counts;
  std::size_t& purge_above = table->purge_above;
  const auto counted = [&](const Buffer& buffer) {
    {
      std::lock_guard lock(mutex);
      const auto it = counts.find(buffer.get());
      if (it != counts.end() && it->second.buffer.lock() == buffer) return it->second.before;
    }
    auto before = std::make_shared<std::vector<std::size_t>>();
    before->reserve(buffer->size() + 1);
    std::size_t missing = 0;
    for (const ComposedLine& line : *buffer) {
      before->push_back(missing);
      for (const GlyphCluster& g : line.clusters)
        if (g.glyph == 0 && g.drawable && g.textLength > 0) ++missing;
    }
    before->push_back(missing);
    std::lock_guard lock(mutex);
    if (counts.size() > purge_above) {
      std::erase_if(counts, [](const auto& kv) { return kv.second.buffer.expired(); });
      purge_above = std::max<std::size_t>(1024, 2 * counts.size());
    }
    counts[buffer.get()] = {buffer, before};
    return std::shared_ptr<const std::vector<std::size_t>>(before);
  };
  std::size_t missing = 0;
  lines.for_each_source([&](const Buffer& buffer, std::size_t first, std::size_t count) {
    const auto before = counted(buffer);
    missing += (*before)[first + count] - (*before)[first];
  });
  return missing;
}

void check_fonts_and_glyphs(const Document& doc, const Compositions& compositions,
                            std::vector<PreflightIssue>& out) {
  const FontSet fonts = font_set_for_id(font_catalogue(), doc.font_set_id);
  std::map<std::string, bool, std::less<>> available;
  std::set<std::string, std::less<>> reported;
  std::map<std::string, const CompositeFont*, std::less<>>
      composites;  // a family, the composite font it names
  std::vector<PreflightIssue> glyphs;
  keep_family_tables_of(doc);
  for (const auto& [id, story] : doc.stories) {
    if (story->frames.empty()) continue;
    const auto check = [&](const std::string& family) {
      auto it = available.find(family);
      if (it == available.end()) it = available.emplace(family, family_available(fonts, family)).first;
      if (!it->second && reported.insert(family).second)
        out.push_back(issue("error", "missingFont", cat("Missing font: ", family), first_frame(*story)));
    };
    each_text_family(doc.styles, id, *story, [&](const std::string& family) {
      // A composite font's text is set in its entries' families.
      auto known = composites.find(family);
      if (known == composites.end())
        known = composites.emplace(family, find_composite_font(doc.styles->compositeFonts, family)).first;
      if (const CompositeFont* composite = known->second) {
        for (const CompositeFontEntry& entry : composite->entries)
          if (!entry.family.empty()) check(entry.family);
        return;
      }
      check(family);
    });
    const ComposedStory& composed = *compositions.at(id);
    std::size_t missing = 0;
    std::optional<Id> where;
    for (const ComposedFrame& frame : composed.frames)
      if (const std::size_t n = missing_glyphs(frame.lines)) {
        missing += n;
        if (!where) where = frame.frameId;
      }
    if (missing > 0)
      glyphs.push_back(
          issue("error", "missingGlyphs",
                cat("Missing glyphs: ", missing, missing == 1 ? " character has" : " characters have",
                    " no glyph in its font"),
                where));
  }
  out.insert(out.end(), glyphs.begin(), glyphs.end());
}

void check_rgb_swatches(const Document& doc, std::vector<PreflightIssue>& out) {
  if (doc.settings.intent != Intent::Print) return;
  for (const Swatch& swatch : doc.swatches) {
    const auto* color = std::get_if<SwatchColor>(&swatch.value);
    if (color && std::holds_alternative<Rgb>(color->color))
      out.push_back(
          issue("warning", "rgbSwatch", cat("RGB swatch in a print document: ", swatch.name), std::nullopt));
  }
}

template <class Fn>
void each_item(const std::vector<Shared<Item>>& items, Fn&& fn) {
  for (const auto& item : items) {
    fn(*item);
    if (const auto* group = std::get_if<Group>(&item->content)) each_item(group->items, fn);
  }
}

bool is_vector(const Asset& asset) {
  return asset.mime == "application/pdf" || asset.mime == "image/svg+xml" ||
         asset.mime == "application/postscript";
}

void check_images(const Document& doc, double min_ppi, std::vector<PreflightIssue>& out) {
  std::vector<PreflightIssue> links, resolution;
  std::set<Id> missing_links;
  for (const auto& spread : doc.spreads)
    each_item(spread->items, [&](const Item& item) {
      const auto* graphic = std::get_if<Graphic>(&item.content);
      if (!graphic) return;
      const auto found = doc.assets.find(graphic->asset);
      if (found == doc.assets.end() || !found->second || found->second->bytes->empty()) {
        const std::string name =
            found != doc.assets.end() && found->second ? found->second->name : std::string();
        out.push_back(issue("error", "missingImage",
                            name.empty() ? std::string("Missing image") : cat("Missing image: ", name),
                            item.id));
        return;
      }
      const Asset& asset = *found->second;
      if (asset.link && missing_links.insert(asset.id).second) {
        if (!linked_file_exists(path_from_utf8(*asset.link)))
          links.push_back(
              issue("warning", "missingLink", cat("Linked file not found: ", *asset.link), item.id));
      }
      if (!asset.pixels || is_vector(asset) || min_ppi <= 0) return;
      const auto loc = find_item_location(doc, item.id);
      if (!loc) return;
      const Affine xf =
          affine_multiply(affine_multiply(item_world_transform(doc, *loc), item.xf), graphic->xf);
      const double shown_w = graphic->size.first * std::hypot(xf.a, xf.b);
      const double shown_h = graphic->size.second * std::hypot(xf.c, xf.d);
      if (!(shown_w > 0) || !(shown_h > 0)) return;
      const double ppi =
          std::min(asset.pixels->first / (shown_w / 72.0), asset.pixels->second / (shown_h / 72.0));
      if (std::isfinite(ppi) && ppi < min_ppi)
        resolution.push_back(
            issue("warning", "lowResolution",
                  cat("Low resolution: ", asset.name, " is ", static_cast<long long>(std::floor(ppi)),
                      " ppi, below ", static_cast<long long>(std::ceil(min_ppi)), " ppi"),
                  item.id));
    });
  out.insert(out.end(), links.begin(), links.end());
  out.insert(out.end(), resolution.begin(), resolution.end());
}

}  // namespace

std::vector<PreflightIssue> preflight_document(const Document& doc, ComposeCache& cache, double min_ppi) {
  std::vector<PreflightIssue> out;
  const Compositions composed = compose_shown_stories(doc, cache);
  check_overset(doc, composed, out);
  check_fonts_and_glyphs(doc, composed, out);
  check_rgb_swatches(doc, out);
  check_images(doc, min_ppi, out);
  const std::vector<std::size_t> first_pages = document_first_pages(doc);
  for (PreflightIssue& i : out)
    if (i.item) i.page = item_page_index(doc, *i.item, first_pages);
  return out;
}

}  // namespace pm
