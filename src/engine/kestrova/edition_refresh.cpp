#include "engine/kestrova/edition_refresh.h"

#include <algorithm>

#include "engine/edit.h"
#include "engine/kestrova/bleed_background.h"
#include "engine/kestrova/image_table.h"

namespace pm {

namespace {

// An edit that kept every spread and the page numbering (typing, styling)
// cannot change the image pages or the pages under the backgrounds.
bool same_pages(const Document& before, const Document& after) {
  return before.spreads.size() == after.spreads.size() &&
         std::equal(before.spreads.begin(), before.spreads.end(), after.spreads.begin(),
                    [](const Shared<Spread>& a, const Shared<Spread>& b) { return same(a, b); }) &&
         before.sections == after.sections;
}

}  // namespace

void refresh_edition_after_edit(const Document& before, Shared<Document>& document) {
  const bool pages_kept = same_pages(before, *document);
  if (!pages_kept)
    if (auto after = image_table_signature(*document))
      if (auto earlier = image_table_signature(before); earlier && *earlier != *after) {
        Document copy = clone_document(*document);
        auto refreshed = refresh_image_table(copy);
        if (refreshed && refreshed->changed) document = share(std::move(copy));
      }
  if (pages_kept && before.settings.bleed == document->settings.bleed &&
      before.settings.facingPages == document->settings.facingPages)
    return;
  if (!has_bleed_background(*document)) return;
  Document copy = clone_document(*document);
  auto refreshed = refresh_bleed_background(copy);
  if (refreshed && *refreshed) document = share(std::move(copy));
}

}  // namespace pm
