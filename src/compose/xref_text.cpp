#include "compose/xref_text.h"

#include <algorithm>
#include <optional>

#include "compose/chain.h"
#include "compose/compose_story.h"
#include "compose/support.h"
#include "compose/text_context.h"
#include "doc/document.h"
#include "doc/text/story_ops.h"
#include "doc/text/variable_values.h"
#include "doc/text/xref_format.h"

namespace pm {

namespace {

// The UTF-8 form of the cross-reference marker.
const std::string& xref_marker() {
  static const std::string bytes = marker_text(kMarkXref);
  return bytes;
}

}  // namespace

AnchorPageMap build_anchor_page_map(const Document& doc, const ComposeStoryFn& compose) {
  AnchorPageMap map;
  // What every anchor's page asks of the whole document is worked out once.
  std::optional<DocumentPass> pass;
  if (!DocumentPass::current(doc)) pass.emplace(doc);
  for (const auto& [id, story] : doc.stories) {
    if (!story || story->anchors.empty()) continue;
    // A story with cross-references would need this very map through the
    // cache; its anchors' places do not depend on the map's contents.
    const Shared<ComposedStory> composed = story->xrefs.empty()
                                               ? (compose ? compose(id) : nullptr)
                                               : share(compose_story(doc, id, ComposeOptions{}));
    if (!composed) continue;
    // The n-th anchor of the list stands at the n-th anchor marker.
    const std::vector<std::uint64_t> markers = marker_offsets(story->text, kMarkAnchor);
    for (std::size_t i = 0; i < story->anchors.size() && i < markers.size(); ++i) {
      if (!story->anchors[i]) continue;
      const auto at = locate_text_on_page(doc, *composed, markers[i]);
      if (!at) continue;
      map.pages[story->anchors[i]->id] = AnchorPage{at->page, section_page_label(doc, at->page)};
    }
  }
  return map;
}

std::string xref_display_text(const Document& doc, const CrossRef& xref, const AnchorPageMap* pages) {
  auto texts = cross_reference_text(doc, xref);
  if (!texts) return "??";
  texts->page_num = "?";
  if (pages) {
    if (auto it = pages->pages.find(xref.target); it != pages->pages.end())
      texts->page_num = it->second.label;
  }
  return render_xref_format(xref_definition(doc.xrefFormats, xref.format), *texts);
}

std::map<std::uint64_t, std::string> xref_source_text(const Document& doc, const Story& story,
                                                      std::uint64_t start, std::uint64_t end,
                                                      const AnchorPageMap* pages) {
  if (story.xrefs.empty()) return {};
  const std::string_view text = story.text;
  std::size_t before = 0;
  const std::string_view head = text.substr(0, std::min<std::uint64_t>(start, text.size()));
  for (std::size_t at = head.find(xref_marker()); at != std::string_view::npos;
       at = head.find(xref_marker(), at + xref_marker().size()))
    ++before;
  return xref_source_text_from(doc, story, start, end, before, pages);
}

std::map<std::uint64_t, std::string> xref_source_text_from(const Document& doc, const Story& story,
                                                           std::uint64_t start, std::uint64_t end,
                                                           std::size_t markers_before,
                                                           const AnchorPageMap* pages) {
  std::map<std::uint64_t, std::string> out;
  const std::string_view text = story.text;
  if (story.xrefs.empty() || start >= end || start >= text.size()) return out;
  const std::string_view range = text.substr(0, std::min<std::uint64_t>(end, text.size()));
  std::size_t index = markers_before;
  for (std::size_t at = range.find(xref_marker(), start);
       at != std::string_view::npos && index < story.xrefs.size();
       at = range.find(xref_marker(), at + xref_marker().size()), ++index) {
    if (story.xrefs[index]) out[at] = xref_display_text(doc, *story.xrefs[index], pages);
  }
  return out;
}

}  // namespace pm
