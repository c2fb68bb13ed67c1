#include "compose/marker_text.h"

#include <algorithm>
#include <unordered_map>

#include "compose/chain.h"
#include "compose/footnotes.h"
#include "compose/support.h"
#include "compose/text_context.h"
#include "compose/xref_text.h"
#include "doc/document.h"
#include "doc/edit/doc_geometry.h"
#include "doc/edit/note_ops.h"
#include "doc/story_marks.h"
#include "doc/text/list_number.h"
#include "doc/text/story_ops.h"

namespace pm {

namespace {

// The markers at offsets in [start, end): (index of the first, count).
std::pair<std::size_t, std::size_t> markers_in(const std::vector<std::uint64_t>& offsets, std::uint64_t start,
                                               std::uint64_t end) {
  const auto lo = std::lower_bound(offsets.begin(), offsets.end(), start);
  const auto hi = std::lower_bound(lo, offsets.end(), end);
  return {std::size_t(lo - offsets.begin()), std::size_t(hi - lo)};
}

AnchoredObjectMetrics object_metrics(const AnchoredObject& object) {
  const Rect b = item_bounds(object.item);
  AnchoredObjectMetrics m;
  m.width = b.x1 - b.x0;
  m.height = b.y1 - b.y0;
  if (const auto* in = std::get_if<AnchorInline>(&object.position)) {
    m.kind = AnchoredObjectKind::Inline;
    m.yOffset = in->y_offset;
  } else if (const auto* above = std::get_if<AnchorAboveLine>(&object.position)) {
    m.kind = AnchoredObjectKind::AboveLine;
    m.extraHeight = above->space_before + above->space_after;
  } else {
    // Placed by its own settings; it stands on the text line but takes no room there.
    m.kind = AnchoredObjectKind::Inline;
    m.outOfLine = true;
  }
  return m;
}

std::uint32_t clamp_u32(std::uint64_t n) { return std::uint32_t(std::min<std::uint64_t>(n, UINT32_MAX)); }

}  // namespace

MarkerTexts::MarkerTexts(const Document& doc, const Story& story, const ComposeOptions& options)
    : doc_(doc),
      story_(story),
      options_(options),
      hidden_(hidden_condition_names(doc)),
      has_variables_(has_variable_marker(story.text)) {
  if (!story.endnotes.empty()) endnotes_ = marker_offsets(story.text, kMarkEndnote);
  if (!story.xrefs.empty()) xrefs_ = marker_offsets(story.text, kMarkXref);
  if (!story.objects.empty()) objects_ = marker_offsets(story.text, kMarkObject);
}

std::optional<std::uint64_t> MarkerTexts::page_key(const FrameSlot* slot) const {
  if (options_.page) return options_.page;
  return slot ? slot->pageKey : std::nullopt;
}

const std::vector<std::string>& MarkerTexts::variable_texts(std::optional<std::uint64_t> page) {
  auto it = variables_.find(page);
  if (it == variables_.end())
    it = variables_
             .emplace(page, page_variable_texts(doc_, page.has_value(), page.value_or(0),
                                                options_.varContext.get()))
             .first;
  return it->second;
}

std::uint32_t MarkerTexts::endnote_base() {
  if (!endnote_base_) endnote_base_ = clamp_u32(endnote_number_base(doc_, story_.id));
  return *endnote_base_;
}

StoryShapeContext MarkerTexts::paragraph_context(std::uint64_t start, std::uint64_t end,
                                                 const FrameSlot* slot, FootnoteState* footnotes) {
  StoryShapeContext c = new_marker_context();
  c.hiddenConditions = hidden_;
  if (options_.pageLabel)
    c.pageNumberText = options_.pageLabel;
  else if (slot)
    c.pageNumberText = slot->pageLabel;
  c.vertical = slot && slot->vertical;

  const std::optional<std::uint64_t> page = page_key(slot);
  if (has_variables_) c.variableTexts = variable_texts(page);

  if (footnotes && footnotes_active(*footnotes))
    number_footnote_references(*footnotes, doc_, start, end, slot ? slot->pageKey : std::nullopt, c);

  if (!endnotes_.empty()) {
    const auto [first, count] = markers_in(endnotes_, start, end);
    const EndnoteOptions& o = doc_.endnoteOptions;
    const std::uint64_t base = endnote_base();
    for (std::size_t i = 0; i < count; ++i)
      c.noteNumbers[endnotes_[first + i]] =
          o.prefix + format_list_number(o.style, clamp_u32(base + first + i)) + o.suffix;
  }

  if (!objects_.empty()) {
    const auto [first, count] = markers_in(objects_, start, end);
    for (std::size_t i = 0; i < count && first + i < story_.objects.size(); ++i)
      if (const auto& object = story_.objects[first + i])
        c.anchoredObjects[objects_[first + i]] = object_metrics(*object);
  }

  if (!story_.xrefs.empty()) {
    const std::size_t before = markers_in(xrefs_, start, end).first;
    c.crossReferenceTexts =
        xref_source_text_from(doc_, story_, start, end, before, options_.anchorPages.get());
  }
  return c;
}

// --- list labels ----------------------------------------------------------------

std::vector<NamedListNumber> named_list_numbers(const Document& doc, const Story& story) {
  const std::size_t count = count_lf(story.text, story.text.size()) + 1;
  std::vector<NamedListNumber> out(count);
  if (story.paras.empty() || !doc.styles) return out;
  const Styles& styles = *doc.styles;
  // Most paragraphs take their list settings from their style alone: the
  // paragraph's own attributes override the style's one by one, and only
  // the list type, name and start decide here.
  std::unordered_map<std::string, ParaProps> by_style;
  std::unordered_map<std::string, std::uint32_t> counters;
  const ParaProps* last_style = nullptr;
  const std::string* last_style_name = nullptr;
  ParaProps own;
  for (std::size_t p = 0; p < count; ++p) {
    const ParaFormat& f = story.paras[std::min(p, story.paras.size() - 1)];
    const ParaProps* resolved = nullptr;
    if (!f.para.listType && !f.para.listName && !f.para.startAt) {
      if (!last_style || *last_style_name != f.style) {
        auto it = by_style.find(f.style);
        if (it == by_style.end())
          it = by_style.emplace(f.style, resolve_paragraph_style(styles, f.style).para).first;
        last_style = &it->second;
        last_style_name = &it->first;
      }
      resolved = last_style;
    } else {
      own = resolve_para_format(styles, f).para;
      resolved = &own;
    }
    const ParaProps& props = *resolved;
    if (props.listType != ListType::Numbers || props.listName.empty()) continue;
    auto counter = counters.find(props.listName);
    if (counter == counters.end())
      counter = counters.emplace(props.listName, story_list_offset(doc, story.id, props.listName)).first;
    const std::uint32_t number = props.startAt ? std::max<std::uint32_t>(*props.startAt, 1)
                                               : clamp_u32(std::uint64_t(counter->second) + 1);
    counter->second = number;
    out[p] = NamedListNumber{true, number};
  }
  return out;
}

ListLabel list_label(const ParaProps& para, const std::vector<NamedListNumber>& named, std::uint64_t p,
                     std::uint64_t counter) {
  switch (para.listType) {
    case ListType::None:
      return {std::nullopt, 0};
    case ListType::Bullets:
      return {para.bulletChar + para.listSeparator, counter};
    case ListType::Numbers:
      break;
  }
  std::uint32_t number = 0;
  if (!para.listName.empty()) {
    number = p < named.size() && named[p].named ? named[p].number : 1;
  } else {
    number = para.startAt ? std::max<std::uint32_t>(*para.startAt, 1) : clamp_u32(counter + 1);
    counter = number;
  }
  return {format_list_number(para.numberStyle, number) + "." + para.listSeparator, counter};
}

}  // namespace pm
