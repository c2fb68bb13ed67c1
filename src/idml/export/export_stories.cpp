// Stories as paragraph and character style ranges, the marker characters
// as processing instructions, break ranges and inline elements, and the
// character attributes that name fonts.

#include <algorithm>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "base/json/mapping.h"
#include "base/strings.h"
#include "doc/edit/story_ops_tables.h"
#include "doc/edit/table_ops.h"
#include "doc/text/story_ops.h"
#include "doc/text/variable_values.h"
#include "idml/export/idml_export.h"
#include "idml/idml_names.h"

namespace pm {

namespace {

struct StorySegmentState {
  std::string text;
  std::vector<XmlNode> content;
  std::vector<XmlNode> range;
  std::vector<XmlNode> para_level;
  std::optional<std::size_t> link;  // the hyperlink the segment's text is the source of
};

}  // namespace

XmlElement write_char_style_range(IdmlExportContext& context, const CharFormat& run) {
  XmlElement e("CharacterStyleRange");
  xml_set_attr(e, "AppliedCharacterStyle",
               run.style.empty() ? std::string("CharacterStyle/$ID/[No character style]")
                                 : context.style_id("CharacterStyle", kIdmlCharacterStyleNames, run.style));
  std::vector<XmlNode> props;
  write_char_attributes(context, e, props, run.over);
  attach_properties(e, std::move(props));
  return e;
}

namespace {

void story_close_text(StorySegmentState& s) {
  if (s.text.empty()) return;
  s.content.emplace_back(XmlText{std::exchange(s.text, {})});
}

void story_close_content(StorySegmentState& s) {
  story_close_text(s);
  if (s.content.empty()) return;
  XmlElement c("Content");
  c.children = std::exchange(s.content, {});
  s.range.emplace_back(std::move(c));
}

void story_close_range(IdmlExportContext& context, StorySegmentState& s, const CharFormat& run) {
  story_close_content(s);
  if (s.range.empty()) return;
  XmlElement r = write_char_style_range(context, run);
  if (s.link) {
    // Linked text sits in a source of its own; a link that spans ranges
    // gets one source in each, every one pointing where the link does.
    XmlElement source("HyperlinkTextSource");
    const std::string self = context.fresh_self();
    xml_set_attr(source, "Self", self);
    xml_set_attr(source, "Name", cat("Hyperlink source ", context.linkSources.size() + 1));
    xml_set_attr(source, "Hidden", "false");
    source.children = std::move(s.range);
    context.linkSources.emplace_back(self, *s.link);
    r.children.emplace_back(std::move(source));
  } else {
    for (XmlNode& n : s.range) r.children.push_back(std::move(n));
  }
  s.range.clear();
  s.para_level.emplace_back(std::move(r));
}

// The offsets of each object marker (U+E009 to U+E00E, by its last UTF-8
// byte less 0x89) in the text, in order: a marker's index among its kind is
// its rank here.
using StoryMarkerOffsets = std::array<std::vector<std::size_t>, 6>;

StoryMarkerOffsets story_marker_offsets(std::string_view text) {
  StoryMarkerOffsets out;
  for (std::size_t i = 0; i + 2 < text.size(); ++i) {
    const auto mark = static_cast<unsigned char>(text[i + 2]);
    if (static_cast<unsigned char>(text[i]) == 0xEE && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
        mark >= 0x89 && mark <= 0x8E)
      out[mark - 0x89].push_back(i);
  }
  return out;
}

std::size_t story_markers_before(const StoryMarkerOffsets& offsets, std::size_t offset, unsigned char mark) {
  const auto& list = offsets[mark - 0x89];
  return static_cast<std::size_t>(std::lower_bound(list.begin(), list.end(), offset) - list.begin());
}

// A cell under a merged one that holds more than a new cell does: text,
// or a setting of its own (the formats of an empty text aside).
bool covered_cell_holds_more(const Cell& cell) {
  Cell plain = default_cell();
  if (cell.text.text.empty()) plain.text = cell.text;
  return !(cell == plain);
}

// What the reader makes of a byte of Content's text: a control character
// (a line end among them) comes back as three bytes, U+FFFD or U+2028.
std::uint64_t idml_read_byte(unsigned char c) { return c < 0x20 && c != '\t' ? 3 : 1; }

}  // namespace

std::uint64_t idml_read_bytes(std::string_view text) {
  std::uint64_t bytes = 0;
  for (const char c : text) bytes += idml_read_byte(static_cast<unsigned char>(c));
  return bytes;
}

void write_stroke_attrs(IdmlExportContext& context, XmlElement& element, std::string_view prefix,
                        const CellStroke& stroke) {
  static constexpr std::array<std::string_view, 12> kKinds{
      "StrokeStyle/$ID/Solid",      "StrokeStyle/$ID/Dashed",        "StrokeStyle/$ID/Canned Dotted",
      "StrokeStyle/$ID/ThickThin",  "StrokeStyle/$ID/ThinThick",     "StrokeStyle/$ID/ThinThin",
      "StrokeStyle/$ID/ThickThick", "StrokeStyle/$ID/ThinThickThin", "StrokeStyle/$ID/ThickThinThick",
      "StrokeStyle/$ID/Wavy",       "StrokeStyle/$ID/Straight Hash", "StrokeStyle/$ID/Solid"};
  const std::string p(prefix);
  xml_set_attr(element, p + "StrokeWeight", format_idml_number(stroke.weight));
  write_swatch_ref(context, element, p + "StrokeColor", stroke.color);
  xml_set_attr(element, p + "StrokeTint", format_idml_number(static_cast<double>(stroke.tint) * 100));
  const std::string word =
      std::holds_alternative<StrokeStyle>(stroke.kind)
          ? "CustomStrokeStyle/" + escape_idml_name_part(std::get<StrokeStyle>(stroke.kind).name)
          : std::string(kKinds[std::min<std::size_t>(stroke.kind.index(), kKinds.size() - 1)]);
  xml_set_attr(element, p + "StrokeType", word);
  // A kind the word does not carry (a dash pattern of its own) is kept for
  // this program's reader.
  if (!(stroke_type_from_idml(word) == stroke.kind))
    set_idml_label(element, cat(kIdmlStrokeKindKeyPrefix, p), json::to_compact(json::to_value(stroke.kind)));
}

XmlElement write_table(IdmlExportContext& context, const Table& table) {
  static constexpr std::array<std::string_view, 4> kVj{"TopAlign", "CenterAlign", "BottomAlign",
                                                       "JustifyAlign"};
  const std::string t = idml_uid(table.id);
  const std::size_t rows = table.rows.size(), cols = table.columns.size();
  std::size_t header = 0, footer = 0;
  while (header < rows && table.rows[header].kind == RowKind::Header) ++header;
  while (footer < rows && table.rows[rows - 1 - footer].kind == RowKind::Footer) ++footer;
  XmlElement e("Table");
  xml_set_attr(e, "Self", t);
  xml_set_attr_u64(e, "HeaderRowCount", header);
  xml_set_attr_u64(e, "FooterRowCount", footer);
  xml_set_attr_u64(e, "BodyRowCount", rows >= header + footer ? rows - header - footer : 0);
  xml_set_attr_u64(e, "ColumnCount", cols);
  xml_set_attr(e, "AppliedTableStyle",
               context.style_id("TableStyle", kIdmlTableStyleNames,
                                table.style.empty() ? "[Basic Table]" : table.style));
  xml_set_attr(e, "TableDirection",
               table.options.direction == TextDirection::RightToLeft ? "RightToLeftDirection"
                                                                     : "LeftToRightDirection");
  xml_set_attr(e, "SpaceBefore", format_idml_number(table.options.spaceBefore));
  xml_set_attr(e, "SpaceAfter", format_idml_number(table.options.spaceAfter));
  xml_set_attr(e, "HeaderBehavior", table.options.repeatHeader ? "RepeatOnEachTextColumn" : "RepeatOnce");
  xml_set_attr(e, "FooterBehavior", table.options.repeatFooter ? "RepeatOnEachTextColumn" : "RepeatOnce");
  for (std::string_view side : {"Top", "Left", "Bottom", "Right"})
    write_stroke_attrs(context, e, std::string(side) + "Border", table.options.border);
  for (const auto& [k, alt] :
       {std::pair<std::string_view, const std::optional<AltFills>*>{"Row", &table.options.altRows},
        {"Column", &table.options.altCols}}) {
    if (!*alt) continue;
    const AltFills& a = **alt;
    const std::string kind(k);
    write_swatch_ref(context, e, "Start" + kind + "FillColor", a.firstColor);
    xml_set_attr_u32(e, "Start" + kind + "FillCount", a.first);
    xml_set_attr(e, "Start" + kind + "FillTint", format_idml_number(static_cast<double>(a.firstTint) * 100));
    write_swatch_ref(context, e, "End" + kind + "FillColor", a.nextColor);
    xml_set_attr_u32(e, "End" + kind + "FillCount", a.next);
    xml_set_attr(e, "End" + kind + "FillTint", format_idml_number(static_cast<double>(a.nextTint) * 100));
    xml_set_attr_u32(e, "SkipFirstAlternatingFill" + kind + "s", a.skipFirst);
    xml_set_attr_u32(e, "SkipLastAlternatingFill" + kind + "s", a.skipLast);
  }
  for (std::size_t i = 0; i < rows; ++i) {
    const Row& row = table.rows[i];
    XmlElement r("Row");
    xml_set_attr(r, "Self", t + "Row" + std::to_string(i));
    xml_set_attr(r, "Name", std::to_string(i));
    xml_set_attr(r, "SingleRowHeight", format_idml_number(row.height > 3 ? row.height : 3));
    xml_set_attr(r, "MinimumHeight", format_idml_number(row.height > 0 ? row.height : 0));
    xml_set_attr(r, "AutoGrow", row.mode == RowHeightMode::AtLeast ? "true" : "false");
    e.children.emplace_back(std::move(r));
  }
  for (std::size_t j = 0; j < cols; ++j) {
    XmlElement c("Column");
    xml_set_attr(c, "Self", t + "Column" + std::to_string(j));
    xml_set_attr(c, "Name", std::to_string(j));
    xml_set_attr(c, "SingleColumnWidth", format_idml_number(table.columns[j].width));
    e.children.emplace_back(std::move(c));
  }
  if (table.cells.size() < rows * cols) return e;
  const auto grid = table_cell_grid(table);
  for (std::size_t r = 0; r < rows; ++r)
    for (std::size_t c = 0; c < cols; ++c) {
      const std::size_t slot = r * cols + c;
      if (slot >= grid.size() || grid[slot] != CellPos{r, c}) {
        // The package has no cell under a merged one: what it holds is lost.
        if (slot < table.cells.size() && covered_cell_holds_more(table.cells[slot])) ++context.coveredCells;
        continue;
      }
      const Cell& cell = table.cells[slot];
      XmlElement x("Cell");
      xml_set_attr(x, "Self", t + "i" + std::to_string(slot));
      xml_set_attr(x, "Name", std::to_string(c) + ":" + std::to_string(r));
      xml_set_attr_u32(x, "RowSpan", cell.rowSpan);
      xml_set_attr_u32(x, "ColumnSpan", cell.colSpan);
      xml_set_attr(
          x, "AppliedCellStyle",
          context.style_id("CellStyle", kIdmlCellStyleNames, cell.style.empty() ? "[None]" : cell.style));
      write_swatch_ref(context, x, "FillColor", cell.fill);
      xml_set_attr(x, "FillTint", format_idml_number(static_cast<double>(cell.fillTint) * 100));
      xml_set_attr(x, "TopInset", format_idml_number(cell.insets[0]));
      xml_set_attr(x, "LeftInset", format_idml_number(cell.insets[1]));
      xml_set_attr(x, "BottomInset", format_idml_number(cell.insets[2]));
      xml_set_attr(x, "RightInset", format_idml_number(cell.insets[3]));
      xml_set_attr(x, "VerticalJustification", kVj[static_cast<std::size_t>(cell.vj) % 4]);
      xml_set_attr(x, "RotationAngle", format_idml_number(cell.rotation));
      static constexpr std::array<std::string_view, 4> kEdges{"TopEdge", "LeftEdge", "BottomEdge",
                                                              "RightEdge"};
      for (std::size_t k = 0; k < 4; ++k) {
        write_stroke_attrs(context, x, kEdges[k], cell.strokes[k]);
        if (cell.borderOverrides[k]) xml_set_attr(x, std::string(kEdges[k]) + "StrokePriority", "1");
      }
      context.written.enter(WrittenParagraphs::Kind::Cell, table.id, r + 1, c + 1);
      for (XmlNode& n : write_story(context, cell.text)) x.children.push_back(std::move(n));
      context.written.leave();
      if (cell.graphic) context.left_out(StoryKind::CellPicture);
      e.children.emplace_back(std::move(x));
    }
  return e;
}

std::vector<XmlNode> write_story(IdmlExportContext& context, const Story& story) {
  std::vector<XmlNode> out;
  const auto ranges = story_paragraph_ranges(story);
  const std::string_view text = story.text;
  const StoryMarkerOffsets markers = story_marker_offsets(text);
  const ParaFormat default_para;
  const CharFormat default_char;
  // The hyperlinks whose source is this story's text; the text of cells
  // and notes is never a source.
  const std::vector<std::tuple<std::size_t, std::size_t, std::size_t>>* links = nullptr;
  if (auto it = context.textLinks.find(story.id); it != context.textLinks.end()) {
    const auto own = context.document().stories.find(story.id);
    if (own != context.document().stories.end() && own->second.get() == &story) links = &it->second;
  }
  // Runs as (start, end, format).
  std::vector<std::tuple<std::size_t, std::size_t, const CharFormat*>> runs;
  std::size_t at = 0;
  for (const CharRun& r : story.chars) {
    runs.emplace_back(at, at + r.len, &r.format);
    at += r.len;
    if (r.format.over.xmlTag && r.len > 0) context.left_out(StoryKind::XmlTag);
  }
  for (const ParaFormat& p : story.paras)
    if (p.chars.xmlTag) context.left_out(StoryKind::XmlTag);
  // Each paragraph is measured as its reader will count it: its text as
  // written (a variable's text in its marker's place) and three bytes for
  // each mark it makes of an element. What a note, a cell or a
  // cross-reference writes is measured in its own text.
  WrittenParagraphs& written = context.written;
  std::uint64_t bytes = 0;  // of the paragraph's text, added to `written` as it ends
  const auto end_paragraph = [&] {
    written.add(std::exchange(bytes, 0));
    written.end();
  };
  for (std::size_t p = 0; p < ranges.size(); ++p) {
    const auto [start, end] = ranges[p];
    const ParaFormat& format = p < story.paras.size() ? story.paras[p] : default_para;
    XmlElement para("ParagraphStyleRange");
    xml_set_attr(para, "AppliedParagraphStyle",
                 context.style_id("ParagraphStyle", kIdmlParagraphStyleNames, format.style));
    std::vector<XmlNode> props;
    write_para_attributes(context, para, props, format.para);
    write_char_attributes(context, para, props, format.chars);
    attach_properties(para, std::move(props));

    // Runs ending before the paragraph cannot touch it; runs are in text
    // order, so the search starts at the first that ends at or after it.
    auto first = std::lower_bound(runs.begin(), runs.end(), start,
                                  [](const auto& run, std::size_t at) { return std::get<1>(run) < at; });
    std::vector<std::tuple<std::size_t, std::size_t, const CharFormat*>> segments;
    for (auto it = first; it != runs.end() && std::get<0>(*it) < end; ++it) {
      const auto& [rs, re, f] = *it;
      if (std::max(start, rs) < std::min(end, re))
        segments.emplace_back(std::max(start, rs), std::min(end, re), f);
    }
    // Segments end where a hyperlink's text starts or ends, so that each
    // is inside one link or outside every link.
    std::vector<std::optional<std::size_t>> segment_links(segments.size());
    if (links && !segments.empty()) {
      std::vector<std::tuple<std::size_t, std::size_t, const CharFormat*>> split;
      segment_links.clear();
      for (const auto& [ss, se, f] : segments) {
        std::size_t pos = ss;
        auto l = std::lower_bound(links->begin(), links->end(), pos,
                                  [](const auto& link, std::size_t x) { return std::get<1>(link) <= x; });
        while (pos < se) {
          if (l == links->end() || se <= std::get<0>(*l)) {
            split.emplace_back(pos, se, f);
            segment_links.emplace_back();
            break;
          }
          if (pos < std::get<0>(*l)) {
            split.emplace_back(pos, std::get<0>(*l), f);
            segment_links.emplace_back();
            pos = std::get<0>(*l);
          }
          const std::size_t stop = std::min(se, std::get<1>(*l));
          split.emplace_back(pos, stop, f);
          segment_links.emplace_back(std::get<2>(*l));
          pos = stop;
          if (pos == std::get<1>(*l)) ++l;
        }
      }
      segments = std::move(split);
    }
    if (segments.empty()) {
      segment_links.emplace_back();
      const CharFormat* f = runs.empty() ? &default_char : std::get<2>(runs.back());
      for (auto it = first; it != runs.end(); ++it) {
        const auto& [rs, re, rf] = *it;
        if (start < re || (rs < start && start == re)) {
          f = rf;
          break;
        }
      }
      segments.emplace_back(start, start, f);
    }
    // The paragraph's break goes with the last segment unless its own run
    // is formatted otherwise; then it gets a range of its own.
    const CharFormat* break_run = nullptr;
    if (p + 1 < ranges.size()) {
      break_run = std::get<2>(segments.back());
      for (auto it = first; it != runs.end() && std::get<0>(*it) <= end; ++it)
        if (end < std::get<1>(*it)) {
          if (!(*std::get<2>(*it) == *break_run)) break_run = std::get<2>(*it);
          break;
        }
    }
    const bool own_break = break_run && break_run != std::get<2>(segments.back());
    for (std::size_t k = 0; k < segments.size(); ++k) {
      const auto [ss, se, run] = segments[k];
      StorySegmentState st;
      st.link = segment_links[k];
      for (std::size_t i = ss; i < se; ++i) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        const auto b1 = i + 2 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        const auto b2 = i + 2 < text.size() ? static_cast<unsigned char>(text[i + 2]) : 0;
        if (b0 == 0xEE && b1 >= 0x84 && b1 <= 0x87 && (b2 & 0xC0) == 0x80) {
          // The stories hold no variable instances (the definitions are in
          // the designmap): the variable's text stands in for its marker,
          // which would read as a stray character.
          const std::string shown =
              text_variable_shown(context.document(), std::size_t((b1 - 0x84) << 6 | (b2 & 0x3F)));
          st.text += shown;
          if (!shown.empty()) written.add(idml_read_bytes(shown), WrittenGrowth::Variable);
          context.left_out(StoryKind::Variable);
          i += 2;
          continue;
        }
        if (b0 == '\r') {
          // A carriage return (kept by older commands in cells and notes)
          // breaks the paragraph where it stands; in the package's text it
          // would read back as a line break. One just before the
          // paragraph's own break is that break.
          ++context.carriageReturns;
          if (i + 1 == end && p + 1 < ranges.size()) continue;
          story_close_content(st);
          st.range.emplace_back(XmlElement("Br"));
          end_paragraph();
          continue;
        }
        const bool marker = b0 == 0xEE && b1 == 0x80 && b2 >= 0x80 && b2 <= 0x90;
        if (!marker) {
          st.text += text[i];
          bytes += idml_read_byte(b0);
          continue;
        }
        const auto mark = static_cast<unsigned char>(text[i + 2]);
        const std::size_t offset = i;
        i += 2;
        auto ace = [&](std::string_view data) {
          story_close_text(st);
          st.content.emplace_back(XmlProcessingInstruction{"ACE", std::string(data)});
          bytes += 3;
        };
        switch (mark - 0x80) {
          case 0x0:
            ace("18");
            break;
          case 0x7:
          case 0x8:  // the current page's number stands in, and is named
            ace("18");
            context.left_out(mark == 0x87 ? StoryKind::NextPageNumber : StoryKind::PreviousPageNumber);
            break;
          case 0x1:
            ace("19");
            break;
          case 0x5:
            ace("7");
            break;
          case 0x6:
            ace("8");
            break;
          case 0x2:
          case 0x3:
          case 0x4: {
            story_close_range(context, st, *run);
            XmlElement br = write_char_style_range(context, *run);
            xml_set_attr(br, "ParagraphBreakType",
                         mark == 0x82   ? "NextColumn"
                         : mark == 0x83 ? "NextFrame"
                                        : "NextPage");
            br.children.emplace_back(XmlElement("Br"));
            st.para_level.emplace_back(std::move(br));
            bytes += 3;  // a break of this kind is a mark, within the paragraph
            break;
          }
          case 0xA:
          case 0xC: {
            story_close_range(context, st, *run);
            const std::size_t n = story_markers_before(markers, offset, mark);
            auto element = mark == 0x8A ? write_footnote_range(context, story, n, *run)
                                        : write_cross_reference_source(context, story, n, *run);
            if (element) {
              st.para_level.emplace_back(std::move(*element));
              bytes += 3;
            }
            break;
          }
          case 0x9: {
            story_close_content(st);
            if (format.table)
              if (auto it = story.tables.find(*format.table); it != story.tables.end()) {
                st.range.emplace_back(write_table(context, *it->second));
                bytes += 3;
              }
            break;
          }
          case 0xB:
          case 0xD:
          case 0xE: {
            story_close_content(st);
            const std::size_t n = story_markers_before(markers, offset, mark);
            auto element = mark == 0x8B   ? write_text_destination(context, story, n)
                           : mark == 0x8D ? write_page_reference(context, story, n)
                                          : write_anchored_item(context, story, n);
            if (element) {
              st.range.emplace_back(std::move(*element));
              bytes += 3;
            }
            break;
          }
          default:  // endnote references and editorial notes are not written, but counted
            context.left_out(story_kind_of_mark(kMarkPageNumber + (mark - 0x80)));
            break;
        }
      }
      story_close_content(st);
      if (k + 1 == segments.size() && break_run && !own_break) {
        if (st.link) {  // the break is not part of the link
          story_close_range(context, st, *run);
          st.link.reset();
        }
        st.range.emplace_back(XmlElement("Br"));
      }
      if (!st.range.empty())
        story_close_range(context, st, *run);
      else if (st.para_level.empty())
        st.para_level.emplace_back(write_char_style_range(context, *run));
      for (XmlNode& n : st.para_level) para.children.push_back(std::move(n));
    }
    if (own_break) {
      XmlElement br = write_char_style_range(context, *break_run);
      br.children.emplace_back(XmlElement("Br"));
      para.children.emplace_back(std::move(br));
    }
    out.emplace_back(std::move(para));
    end_paragraph();
  }
  return out;
}

}  // namespace pm
