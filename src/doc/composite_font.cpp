#include "doc/composite_font.h"

PM_JSON_INSTANTIATE_RECORD(pm::Kinsoku)
PM_JSON_INSTANTIATE_RECORD(pm::CompositeFontEntry)
PM_JSON_INSTANTIATE_RECORD(pm::CompositeFont)
PM_JSON_INSTANTIATE_RECORD(pm::MojikumiAki)
PM_JSON_INSTANTIATE_RECORD(pm::MojikumiTable)

namespace pm {

const CompositeFont* find_composite_font(const std::vector<CompositeFont>& fonts, std::string_view family) {
  constexpr std::string_view prefix = "CompositeFont/";
  while (family.starts_with(prefix)) family.remove_prefix(prefix.size());
  for (const CompositeFont& font : fonts)
    if (font.name == family) return &font;
  return nullptr;
}

}  // namespace pm
