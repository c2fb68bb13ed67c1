// The elements behind a story's object markers: footnotes, text anchors,
// cross-references, index markers and anchored objects.

#include "base/json/mapping.h"
#include "doc/text/xref_format.h"
#include "idml/export/idml_export.h"
#include "idml/idml_names.h"

namespace pm {

namespace {

constexpr std::array<std::string_view, 9> kMarkerAnchorWords{
    "TopLeftAnchor",     "TopCenterAnchor",  "TopRightAnchor",     "LeftCenterAnchor", "CenterAnchor",
    "RightCenterAnchor", "BottomLeftAnchor", "BottomCenterAnchor", "BottomRightAnchor"};

XmlElement* marker_first_child(XmlElement& e, std::string_view name) {
  for (XmlNode& n : e.children)
    if (XmlElement* c = n.element(); c && c->name == name) return c;
  return nullptr;
}

}  // namespace

std::string index_topic_id(const std::vector<std::string>& path) {
  std::string out = "ix";
  for (const std::string& level : path) out += "Topicn" + escape_idml_name_part(level);
  return out;
}

std::optional<XmlElement> write_footnote_range(IdmlExportContext& context, const Story& story,
                                               std::size_t index, const CharFormat& run) {
  if (index >= story.notes.size()) return std::nullopt;
  const FootnoteOptions& options = context.document().footnoteOptions;
  // The reference's position is the options' MarkerPositioning: written on
  // the range too, it would come back as the run's own.
  XmlElement r = write_char_style_range(context, run);
  XmlElement f("Footnote");
  // A note's text runs as its story does: a direction or orientation of its
  // own has no place.
  const Story& text = story.notes[index]->text;
  if (text.direction != TextDirection::LeftToRight || text.vertical) ++context.turnedNotes;
  // The separator stands before the note's text, in its first paragraph.
  context.written.enter(WrittenParagraphs::Kind::Footnote, index + 1);
  if (!options.separator.empty())
    context.written.add(idml_read_bytes(options.separator), WrittenGrowth::FootnoteSeparator);
  for (XmlNode& n : write_story(context, story.notes[index]->text)) f.children.push_back(std::move(n));
  context.written.leave();
  // The note's number and separator stand in front of its text.
  if (!f.children.empty())
    if (XmlElement* para = f.children.front().element())
      if (XmlElement* range = marker_first_child(*para, "CharacterStyleRange")) {
        XmlElement* content = marker_first_child(*range, "Content");
        if (!content) {
          range->children.insert(range->children.begin(), XmlNode(XmlElement("Content")));
          content = range->children.front().element();
        }
        content->children.insert(content->children.begin(), XmlNode(XmlText{options.separator}));
        content->children.insert(content->children.begin(), XmlNode(XmlProcessingInstruction{"ACE", "4"}));
      }
  r.children.emplace_back(std::move(f));
  return r;
}

std::optional<XmlElement> write_text_destination(IdmlExportContext& context, const Story& story,
                                                 std::size_t index) {
  if (index >= story.anchors.size()) return std::nullopt;
  const TextAnchor& anchor = *story.anchors[index];
  XmlElement e("HyperlinkTextDestination");
  xml_set_attr(e, "Self", "HyperlinkTextDestination/a" + std::to_string(anchor.id));
  xml_set_attr(e, "Name", anchor.name);
  xml_set_attr(e, "Hidden", "false");
  xml_set_attr_u32(e, "DestinationUniqueKey", context.destination_key(anchor.id));
  keep_exact_name(e, anchor.name, anchor.name);
  return e;
}

std::optional<XmlElement> write_cross_reference_source(IdmlExportContext& context, const Story& story,
                                                       std::size_t index, const CharFormat& run) {
  if (index >= story.xrefs.size()) return std::nullopt;
  const Document& doc = context.document();
  const CrossRef& xref = *story.xrefs[index];
  const std::string self = context.fresh_self();
  std::string format = "n";
  for (std::size_t i = 0; i < doc.xrefFormats.size(); ++i)
    if (doc.xrefFormats[i].name == xref.format) {
      format = "CrossReferenceFormat/f" + std::to_string(i);
      break;
    }
  // Without a layout the page is unknown: it reads "?".
  const XrefPageLookup unknown_page = [](Id, std::size_t) { return std::optional<std::string>("?"); };
  XmlElement r = write_char_style_range(context, run);
  XmlElement content("Content");
  std::string text = compose_xref_text(doc, xref, &unknown_page);
  // A text of its own, which the reader's bound holds as a paragraph's.
  context.written.enter(WrittenParagraphs::Kind::XrefText, index + 1);
  context.written.add(idml_read_bytes(text), WrittenGrowth::Xref);
  context.written.end();
  context.written.leave();
  content.children.emplace_back(XmlText{std::move(text)});
  r.children.emplace_back(std::move(content));
  XmlElement e("CrossReferenceSource");
  xml_set_attr(e, "Self", self);
  xml_set_attr(e, "AppliedFormat", format);
  xml_set_attr(e, "Name", "Cross-Reference " + std::to_string(context.xrefSources.size() + 1));
  xml_set_attr(e, "Hidden", "false");
  e.children.emplace_back(std::move(r));
  context.xrefSources.emplace_back(self, xref.target);
  return e;
}

std::optional<XmlElement> write_page_reference(IdmlExportContext& context, const Story& story,
                                               std::size_t index) {
  if (index >= story.indexRefs.size()) return std::nullopt;
  const IndexRef& ref = *story.indexRefs[index];
  for (std::size_t k = 1; k <= ref.topics.size(); ++k)
    context.indexTopics.emplace(ref.topics.begin(), ref.topics.begin() + static_cast<std::ptrdiff_t>(k));
  std::string_view type = "CurrentPage";
  std::optional<std::uint32_t> limit;
  // The package holds a "see" reference on the topic, with no page: the
  // marker stays where it is as a page reference that shows no number.
  if (const auto* see = std::get_if<RangeSee>(&ref.range)) {
    context.indexCrossRefs.emplace_back(ref.topics, "See", see->value);
    type = "SuppressPageNumbers";
  }
  if (const auto* also = std::get_if<RangeSeeAlso>(&ref.range))
    context.indexCrossRefs.emplace_back(ref.topics, "SeeAlso", also->value);
  if (std::holds_alternative<RangeToEndOfStory>(ref.range)) type = "ToEndOfStory";
  if (std::holds_alternative<RangeSuppressPageRange>(ref.range)) type = "SuppressPageNumbers";
  if (const auto* next = std::get_if<RangeNextParagraphs>(&ref.range)) {
    type = "ForNextNParagraphs";
    limit = next->value;
  }
  XmlElement e("PageReference");
  xml_set_attr(e, "Self", context.fresh_self());
  xml_set_attr(e, "PageReferenceType", type);
  xml_set_attr(e, "ReferencedTopic", index_topic_id(ref.topics));
  xml_set_attr_u64(e, "Id", index + 1);
  if (limit) xml_set_attr_u32(e, "PageReferenceLimit", *limit);
  // What the reference does not say (a sort key, a cross-reference, a
  // field added later) is kept whole for this program's reader.
  if (!(idml_index_ref_as_written(ref) == ref))
    set_idml_label(e, kIdmlIndexRefKey, json::to_compact(json::to_value(ref)));
  return e;
}

std::optional<XmlElement> write_anchored_item(IdmlExportContext& context, const Story& story,
                                              std::size_t index) {
  if (index >= story.objects.size()) return std::nullopt;
  const AnchoredObject& object = *story.objects[index];
  XmlElement e = write_page_item(context, object.item, object.item.xf);
  XmlElement s("AnchoredObjectSetting");
  static constexpr std::array<std::string_view, 3> kAlign{"LeftAlign", "CenterAlign", "RightAlign"};
  static constexpr std::array<std::string_view, 3> kVertical{"TopAlign", "CenterAlign", "BottomAlign"};
  static constexpr std::array<std::string_view, 5> kHorizontalRef{"AnchorLocation", "TextFrame", "ColumnEdge",
                                                                  "PageMargins", "PageEdge"};
  static constexpr std::array<std::string_view, 5> kVerticalRef{"LineBaseline", "TextFrame", "ColumnEdge",
                                                                "PageMargins", "PageEdge"};
  if (const auto* in = std::get_if<AnchorInline>(&object.position)) {
    xml_set_attr(s, "AnchoredPosition", "InlinePosition");
    xml_set_attr(s, "AnchorYoffset", format_idml_number(in->y_offset));
  } else if (const auto* above = std::get_if<AnchorAboveLine>(&object.position)) {
    xml_set_attr(s, "AnchoredPosition", "AboveLine");
    xml_set_attr(s, "HorizontalAlignment", kAlign[static_cast<std::size_t>(above->align) % 3]);
    xml_set_attr(s, "AnchorSpaceAbove", format_idml_number(above->space_before));
    xml_set_attr(s, "AnchorYoffset", format_idml_number(above->space_after));
  } else {
    const auto& c = std::get<AnchorCustom>(object.position);
    const std::size_t ref = std::min<std::size_t>(c.ref_point, 8);
    xml_set_attr(s, "AnchoredPosition", "Anchored");
    xml_set_attr(s, "AnchorPoint", kMarkerAnchorWords[std::min<std::size_t>(c.object_point, 8)]);
    xml_set_attr(s, "HorizontalReferencePoint", kHorizontalRef[static_cast<std::size_t>(c.x_relative) % 5]);
    xml_set_attr(s, "VerticalReferencePoint", kVerticalRef[static_cast<std::size_t>(c.y_relative) % 5]);
    xml_set_attr(s, "HorizontalAlignment", kAlign[ref % 3]);
    xml_set_attr(s, "VerticalAlignment", kVertical[std::min<std::size_t>(ref / 3, 2)]);
    xml_set_attr(s, "AnchorXoffset", format_idml_number(c.x_offset));
    xml_set_attr(s, "AnchorYoffset", format_idml_number(c.y_offset));
    xml_set_attr(s, "PinPosition", c.keep_within_column ? "true" : "false");
  }
  e.children.emplace_back(std::move(s));
  return e;
}

}  // namespace pm
