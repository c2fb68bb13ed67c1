// Stories: the walk over IDML's nested text ranges into one story text with
// paragraph formats and character runs, the tables, notes and marks met on
// the way, and the story pass of the designmap walk.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <unordered_set>

#include "base/json/mapping.h"
#include "base/shared_values.h"
#include "base/strings.h"
#include "doc/edit/doc_geometry.h"
#include "doc/edit/story_ops_tables.h"
#include "doc/edit/table_ops.h"
#include "doc/edit/validate.h"
#include "doc/text/attrs_ops.h"
#include "doc/text/outside_text.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_insert.h"
#include "doc/text/story_ops.h"
#include "doc/text/text_unicode.h"
#include "idml/idml_names.h"
#include "idml/import/idml_elements.h"
#include "idml/import/idml_import.h"
#include "idml/import/idml_readers.h"

namespace pm {

namespace {

constexpr std::string_view kTableAnchor = "\xEE\x80\x89";  // U+E009

struct IdmlStoryBuilder {
  std::string text;
  SharedValues<ParaFormat> paras{ParaFormat{}};  // paragraphs of a range share one format
  std::vector<CharRun> chars;
  std::vector<std::pair<std::size_t, Table>> tables;
  std::optional<ParaFormat> pending;
  bool freshParagraph = true;
  CharFormat current;
  std::vector<Footnote> notes;
  std::vector<std::pair<std::string, std::string>> anchors;  // Self, name
  std::vector<std::pair<std::string, std::string>> xrefs;    // Self, format
  std::vector<IndexRef> indexRefs;
  std::vector<AnchoredObject> objects;
};

void push_story_text(IdmlStoryBuilder& b, std::string_view text, const CharFormat& format) {
  if (text.empty()) return;
  if (b.pending) {
    ParaFormat taken = std::move(*b.pending);
    b.pending.reset();
    if (text.front() != '\n') {
      push_story_text(b, "\n", format);
      b.paras.push_back(std::move(taken));
    }
  }
  b.text.append(text);
  if (text != "\n") b.freshParagraph = false;
  if (!b.chars.empty() && b.chars.back().format == format)
    b.chars.back().len += text.size();
  else
    b.chars.push_back(CharRun{text.size(), format});
}

void push_table_anchor(IdmlStoryBuilder& b, Table table, const ParaFormat& para, const CharFormat& format) {
  const std::size_t line_start = b.text.rfind('\n');
  const bool has_text = line_start == std::string::npos ? !b.text.empty() : line_start + 1 < b.text.size();
  if (has_text) {
    b.pending.reset();
    push_story_text(b, "\n", format);
    b.paras.push_back(para);
  }
  b.pending.reset();
  push_story_text(b, kTableAnchor, format);
  b.tables.emplace_back(b.paras.size() - 1, std::move(table));
  b.pending = para;
  b.freshParagraph = false;
}

// The marker an "ACE" processing instruction stands for, or none.
std::string_view ace_marker(std::string_view data) {
  data = trim_unicode_white_space(data);
  if (data == "7") return "\xEE\x80\x85";
  if (data == "8") return "\xEE\x80\x86";
  if (data == "18") return "\xEE\x80\x80";
  if (data == "19") return "\xEE\x80\x81";
  return {};
}

// A Content's text, with the characters the story keeps for its marks
// replaced: what the file's elements mean is made from the elements.
std::string content_text(IdmlImportContext& ctx, std::string_view text) {
  std::string out = normalize_content_text(text);
  ctx.replacedMarkCharacters += replace_reserved_marks(out);
  return out;
}

std::string_view first_attr(const XmlElement& e, std::string_view name, std::string_view absent) {
  auto v = find_xml_attribute(e, name);
  return v ? *v : absent;
}

double story_number(const XmlElement& e, std::string_view name, double absent) {
  return xml_attr_f64(e, name).value_or(absent);
}

// Limits a count read as a number to 0 .. 4294967295, whole.
std::uint32_t story_count(double v) {
  if (!(v > 0)) return 0;
  if (v >= 4294967295.0) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(v);
}

// A tint given in percent as a fraction 0 to 1; 1 when absent or negative.
float story_tint(const XmlElement& e, std::string_view name) {
  const auto v = xml_attr_f64(e, name);
  if (!v || *v < 0) return 1.0f;
  return static_cast<float>(std::min(*v / 100.0, 1.0));
}

// "12:3": column, row; a leading "+" is allowed, nothing else.
std::optional<std::size_t> cell_index_part(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  std::size_t v = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

// By the rule the style reader names styles with, so "Group%3aMy" is the
// imported "Group/My".
std::string table_style_name(const IdmlNameMap& names, std::string_view value, std::string_view prefix,
                             std::string_view none, IdmlNameTable table) {
  if (auto it = names.find(std::string(value)); it != names.end())
    return it->second == none || it->second == "[No table style]" ? std::string() : it->second;
  while (value.substr(0, prefix.size()) == prefix) value.remove_prefix(prefix.size());
  std::string name = program_name_from_idml(table, unescape_idml_name(value));
  if (name == none || name == "[No table style]") return {};
  return name;
}

// "StartRowFillCount" and the rest, with "Row" or "Column"; read only when
// the start count is above 0.
std::optional<AltFills> read_alternating_fills(IdmlImportContext& ctx, const XmlElement& e,
                                               std::string_view kind, std::optional<AltFills> start) {
  const double first = story_number(e, cat("Start", kind, "FillCount"), 0);
  if (!(first > 0)) return start;
  AltFills f;
  f.first = story_count(first);
  const auto color = [&](std::string_view attr) {
    auto v = find_xml_attribute(e, attr);
    return v ? swatch_ref_of(ctx, e, attr, *v) : std::string("[None]");
  };
  f.firstColor = color(cat("Start", kind, "FillColor"));
  f.firstTint = story_tint(e, cat("Start", kind, "FillTint"));
  f.next = story_count(story_number(e, cat("End", kind, "FillCount"), 1));
  f.nextColor = color(cat("End", kind, "FillColor"));
  f.nextTint = story_tint(e, cat("End", kind, "FillTint"));
  f.skipFirst = story_count(story_number(e, cat("SkipFirstAlternatingFill", kind, "s"), 0));
  f.skipLast = story_count(story_number(e, cat("SkipLastAlternatingFill", kind, "s"), 0));
  return f;
}

Table import_table(IdmlImportContext& ctx, const XmlElement& element) {
  const Id id = ctx.next_id();
  const auto rows = children_named(element.children, "Row");
  const auto cols = children_named(element.children, "Column");
  Table t = new_table(id, std::max<std::size_t>(rows.size(), 1), std::max<std::size_t>(cols.size(), 1));
  const std::size_t R = t.rows.size(), C = t.columns.size();
  if (first_attr(element, "TableDirection", "") == "RightToLeftDirection")
    t.options.direction = TextDirection::RightToLeft;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (xml_attr_bool(*rows[i], "AutoGrow") == false) {
      t.rows[i].mode = RowHeightMode::Exactly;
      t.rows[i].height = story_number(*rows[i], "SingleRowHeight", 12);
    } else {
      t.rows[i].mode = RowHeightMode::AtLeast;
      t.rows[i].height = story_number(*rows[i], "MinimumHeight", 3);
    }
    if (!(t.rows[i].height >= 0)) t.rows[i].height = 3;
  }
  for (std::size_t j = 0; j < cols.size(); ++j)
    t.columns[j].width = std::max(story_number(*cols[j], "SingleColumnWidth", 72), 3.0);
  const std::uint64_t h = story_count(story_number(element, "HeaderRowCount", 0));
  const std::uint64_t f = story_count(story_number(element, "FooterRowCount", 0));
  if (h + f <= R)
    for (std::size_t i = 0; i < R; ++i)
      t.rows[i].kind = i < h ? RowKind::Header : i >= R - f ? RowKind::Footer : RowKind::Body;
  t.options.border = read_idml_cell_stroke(ctx, element, "TopBorder", t.options.border);
  if (auto v = xml_attr_f64(element, "SpaceBefore")) t.options.spaceBefore = *v;
  if (auto v = xml_attr_f64(element, "SpaceAfter")) t.options.spaceAfter = *v;
  t.options.repeatHeader = first_attr(element, "HeaderBehavior", "") != "RepeatOnce";
  t.options.repeatFooter = first_attr(element, "FooterBehavior", "") != "RepeatOnce";
  t.options.altRows = read_alternating_fills(ctx, element, "Row", t.options.altRows);
  t.options.altCols = read_alternating_fills(ctx, element, "Column", t.options.altCols);
  if (auto s = find_xml_attribute(element, "AppliedTableStyle"))
    t.style = table_style_name(ctx.tableStyleNames, *s, "TableStyle/", "[Basic Table]", kIdmlTableStyleNames);

  std::vector<CellRange> merges;
  for (const XmlElement* ce : children_named(element.children, "Cell")) {
    const auto name = find_xml_attribute(*ce, "Name");
    if (!name) continue;
    const std::size_t colon = name->find(':');
    if (colon == std::string_view::npos) continue;
    const auto col = cell_index_part(name->substr(0, colon));
    const auto row = cell_index_part(name->substr(colon + 1));
    if (!col || !row || *col >= C || *row >= R) continue;
    const auto span = [&](std::string_view attr) {
      const double v = story_number(*ce, attr, 1);
      return v >= 4294967295.0 ? std::uint32_t{0xFFFFFFFF} : static_cast<std::uint32_t>(std::max(v, 1.0));
    };
    const std::uint32_t rs = span("RowSpan"), cs = span("ColumnSpan");
    Cell cell = default_cell();
    cell.text = build_idml_story(ctx, 0, *ce);
    ctx.footnotesInCells += cell.text.notes.size();
    if (auto fill = find_xml_attribute(*ce, "FillColor"))
      cell.fill = swatch_ref_of(ctx, *ce, "FillColor", *fill);
    cell.fillTint = story_tint(*ce, "FillTint");
    if (auto v = xml_attr_f64(*ce, "RotationAngle"); v && std::isfinite(*v)) cell.rotation = *v;
    static constexpr std::array<std::string_view, 4> kInsets{"TopInset", "LeftInset", "BottomInset",
                                                             "RightInset"};
    static constexpr std::array<std::string_view, 4> kEdges{"TopEdge", "LeftEdge", "BottomEdge", "RightEdge"};
    for (std::size_t k = 0; k < 4; ++k) {
      if (auto v = xml_attr_f64(*ce, kInsets[k])) cell.insets[k] = std::max(*v, 0.0);
      cell.strokes[k] = read_idml_cell_stroke(ctx, *ce, kEdges[k], cell.strokes[k]);
      cell.borderOverrides[k] = story_number(*ce, cat(kEdges[k], "StrokePriority"), 0) > 0;
    }
    const std::string_view vj = first_attr(*ce, "VerticalJustification", "");
    cell.vj = vj == "CenterAlign"    ? VerticalJustification::Center
              : vj == "BottomAlign"  ? VerticalJustification::Bottom
              : vj == "JustifyAlign" ? VerticalJustification::Justify
                                     : VerticalJustification::Top;
    if (auto s = find_xml_attribute(*ce, "AppliedCellStyle")) {
      cell.style = table_style_name(ctx.cellStyleNames, *s, "CellStyle/", "[None]", kIdmlCellStyleNames);
    }
    t.cells.set(*row * C + *col, std::move(cell));
    if (rs > 1 || cs > 1)
      merges.push_back({*row, *col, std::min<std::size_t>(*row + rs - 1, R - 1),
                        std::min<std::size_t>(*col + cs - 1, C - 1)});
  }
  for (const CellRange& r : merges) (void)merge_cells(t, r);
  return t;
}

struct StoryWalk {
  IdmlImportContext& ctx;
  IdmlStoryBuilder& b;
};

void walk_story(StoryWalk& w, const XmlElement& element, const ParaFormat& para, const CharAttrs& range_chars,
                const CharFormat& chars, std::optional<std::string_view> break_type, std::size_t depth);

AnchorPosition anchored_position(const XmlElement& item) {
  const XmlElement* s = nullptr;
  for (const XmlElement* c : children_named(item.children, "AnchoredObjectSetting")) {
    s = c;
    break;
  }
  if (!s) return AnchorInline{};
  const std::string_view pos = first_attr(*s, "AnchoredPosition", "");
  const std::string_view halign = first_attr(*s, "HorizontalAlignment", "");
  if (pos == "AboveLine") {
    AnchorAboveLine a;
    a.align = halign == "RightAlign"    ? AnchorAlign::Right
              : halign == "CenterAlign" ? AnchorAlign::Center
                                        : AnchorAlign::Left;
    a.space_before = story_number(*s, "AnchorSpaceAbove", 0);
    a.space_after = story_number(*s, "AnchorYoffset", 0);
    return a;
  }
  if (pos == "Anchored") {
    const auto relative = [&](std::string_view attr) {
      const std::string_view v = first_attr(*s, attr, "");
      return v == "TextFrame"     ? AnchorRelative::TextFrame
             : v == "ColumnEdge"  ? AnchorRelative::ColumnEdge
             : v == "PageMargins" ? AnchorRelative::PageMargin
             : v == "PageEdge"    ? AnchorRelative::PageEdge
                                  : AnchorRelative::Anchor;
    };
    AnchorCustom a;
    a.x_relative = relative("HorizontalReferencePoint");
    a.y_relative = relative("VerticalReferencePoint");
    a.x_offset = story_number(*s, "AnchorXoffset", 0);
    a.y_offset = story_number(*s, "AnchorYoffset", 0);
    const auto point = find_xml_attribute(*s, "AnchorPoint");
    a.object_point = point ? anchor_point_from_idml(*point) : 4;
    const std::string_view valign = first_attr(*s, "VerticalAlignment", "");
    const int row = valign == "CenterAlign" ? 3 : valign == "BottomAlign" ? 6 : 0;
    const int col = halign == "CenterAlign" ? 1 : halign == "RightAlign" ? 2 : 0;
    a.ref_point = static_cast<std::uint8_t>(row + col);
    a.keep_within_column = first_attr(*s, "PinPosition", "") == "true";
    return a;
  }
  AnchorInline a;
  a.y_offset = story_number(*s, "AnchorYoffset", 0);
  return a;
}

// Whether a text frame lies anywhere inside the item: such an anchored item
// is left out whole, as its frame cannot be kept.
bool holds_text_frame(const XmlElement& e) {
  std::vector<const XmlElement*> stack{&e};
  while (!stack.empty()) {
    const XmlElement* at = stack.back();
    stack.pop_back();
    for (const XmlNode& n : at->children) {
      const XmlElement* c = n.element();
      if (!c) continue;
      if (xml_local_name(c->name) == "TextFrame") return true;
      stack.push_back(c);
    }
  }
  return false;
}

void story_anchored_object(StoryWalk& w, const XmlElement& e, const CharFormat& chars) {
  if (holds_text_frame(e)) {
    ++w.ctx.droppedAnchoredTextFrames;
    return;
  }
  auto item = import_page_items(w.ctx, e, Affine{});
  if (!item) return;
  const Rect r = item_bounds(*item);
  if (std::isfinite(r.x0) && std::isfinite(r.y0) && w.ctx.fits({item->xf.e - r.x0, item->xf.f - r.y0})) {
    item->xf.e -= r.x0;
    item->xf.f -= r.y0;
  }
  w.b.objects.push_back(AnchoredObject{std::move(*item), anchored_position(e)});
  push_story_text(w.b, "\xEE\x80\x8E", chars);
}

void story_index_marker(StoryWalk& w, const XmlElement& e, const CharFormat& chars) {
  IndexRef ref;
  if (auto topic = find_xml_attribute(e, "ReferencedTopic")) {
    auto found = w.ctx.topicPaths.find(std::string(*topic));
    if (found != w.ctx.topicPaths.end()) ref.topics = found->second;
  }
  const std::string_view kind = first_attr(e, "PageReferenceType", "");
  if (kind == "ToEndOfStory" || kind == "ToEndOfSection" || kind == "ToEndOfDocument") {
    ref.range = RangeToEndOfStory{};
  } else if (kind == "ForNextNParagraphs") {
    const double n = story_number(e, "PageReferenceLimit", 1);
    ref.range = RangeNextParagraphs{std::max<std::uint32_t>(story_count(n), 1)};
  } else if (kind == "SuppressPageNumbers") {
    ref.range = RangeSuppressPageRange{};
  }
  // What this program's writer kept of the marker comes first, while the
  // reference still says what it wrote; its texts are shown in the
  // generated index, so the marks' characters make none (those of topic
  // names, a cross-reference's among them, were counted with the topics).
  if (auto kept = idml_label_value(e, kIdmlIndexRefKey))
    if (auto whole = json::read_text<IndexRef>(*kept)) {
      for (std::string& topic : whole->topics) replace_reserved_marks(topic);
      if (auto* see = std::get_if<RangeSee>(&whole->range)) replace_reserved_marks(see->value);
      if (auto* also = std::get_if<RangeSeeAlso>(&whole->range)) replace_reserved_marks(also->value);
      if (idml_index_ref_as_written(*whole) == ref) {
        ref = std::move(*whole);
        for (std::string& key : ref.sort) w.ctx.replacedMarkCharacters += replace_reserved_marks(key);
      }
    }
  w.b.indexRefs.push_back(std::move(ref));
  push_story_text(w.b, "\xEE\x80\x8D", chars);
}

void story_footnote(StoryWalk& w, const XmlElement& e, const CharFormat& chars) {
  Footnote note;
  note.id = w.ctx.next_id();  // notes are told apart by id
  note.text = build_idml_story(w.ctx, 0, e);
  const std::string& sep = w.ctx.footnoteOptions.separator;
  if (!sep.empty() && note.text.text.starts_with(sep)) story_delete_range(note.text, 0, sep.size());
  w.b.notes.push_back(std::move(note));
  push_story_text(w.b, "\xEE\x80\x8A", chars);
}

void walk_child(StoryWalk& w, const XmlNode& node, const ParaFormat& para, const CharAttrs& range_chars,
                const CharFormat& chars, std::optional<std::string_view> break_type, std::size_t depth) {
  if (auto pi = std::get_if<XmlProcessingInstruction>(&node.value)) {
    if (pi->target == "ACE") push_story_text(w.b, ace_marker(pi->data), chars);
    return;
  }
  const XmlElement* e = node.element();
  if (!e) return;
  const std::string_view name = xml_local_name(e->name);
  if (name == "ParagraphStyleRange") {
    ParaFormat format;
    if (auto s = find_xml_attribute(*e, "AppliedParagraphStyle"))
      format.style = paragraph_style_ref(w.ctx, *s);
    format.para = read_idml_para_attrs(w.ctx, *e);
    CharAttrs range = read_idml_char_attrs(w.ctx, *e);
    if (w.b.freshParagraph && !w.b.paras.empty()) w.b.paras.set(w.b.paras.size() - 1, format);
    walk_story(w, *e, format, range, chars, std::nullopt, depth + 1);
  } else if (name == "CharacterStyleRange") {
    CharFormat format;
    if (auto s = find_xml_attribute(*e, "AppliedCharacterStyle"))
      format.style = character_style_ref(w.ctx, *s);
    format.over = range_chars;
    char_attrs_overlay(format.over, read_idml_char_attrs(w.ctx, *e));
    std::optional<std::string_view> type = find_xml_attribute(*e, "ParagraphBreakType");
    if (type == "Anywhere") type.reset();
    w.b.current = format;
    walk_story(w, *e, para, range_chars, format, type, depth + 1);
  } else if (name == "Content") {
    for (const XmlNode& c : e->children) {
      if (auto t = std::get_if<XmlText>(&c.value)) {
        push_story_text(w.b, content_text(w.ctx, t->text), chars);
      } else if (auto cd = std::get_if<XmlCData>(&c.value)) {
        push_story_text(w.b, content_text(w.ctx, cd->text), chars);
      } else if (auto pi = std::get_if<XmlProcessingInstruction>(&c.value)) {
        if (pi->target == "ACE") push_story_text(w.b, ace_marker(pi->data), chars);
      }
    }
  } else if (name == "Br") {
    if (!break_type) {
      push_story_text(w.b, "\n", chars);
      w.b.paras.push_back(para);
      w.b.freshParagraph = true;
    } else {
      push_story_text(w.b,
                      *break_type == "NextColumn"  ? "\xEE\x80\x82"
                      : *break_type == "NextFrame" ? "\xEE\x80\x83"
                                                   : "\xEE\x80\x84",
                      chars);
    }
  } else if (name == "Table") {
    push_table_anchor(w.b, import_table(w.ctx, *e), para, chars);
  } else if (name == "Footnote") {
    story_footnote(w, *e, chars);
  } else if (name == "PageReference") {
    story_index_marker(w, *e, chars);
  } else if (name == "HyperlinkTextDestination" || name == "ParagraphDestination") {
    w.b.anchors.emplace_back(first_attr(*e, "Self", ""),
                             idml_record_name(*e, std::string(first_attr(*e, "Name", "Anchor"))));
    push_story_text(w.b, "\xEE\x80\x8B", chars);
  } else if (name == "CrossReferenceSource") {
    w.b.xrefs.emplace_back(first_attr(*e, "Self", ""), first_attr(*e, "AppliedFormat", ""));
    CharFormat format = chars;
    const auto ranges = children_named(e->children, "CharacterStyleRange");
    if (!ranges.empty())
      if (auto s = find_xml_attribute(*ranges.front(), "AppliedCharacterStyle"))
        format = CharFormat{character_style_ref(w.ctx, *s), range_chars};
    push_story_text(w.b, "\xEE\x80\x8C", format);
  } else if (name == "Rectangle" || name == "Oval" || name == "Polygon" || name == "GraphicLine" ||
             name == "Group") {
    story_anchored_object(w, *e, chars);
  } else if (name == "TextFrame") {
    ++w.ctx.droppedAnchoredTextFrames;
  } else if (name == "TextVariableInstance") {
    ++w.ctx.droppedTextVariables;
  } else if (name == "Note" || name == "Properties" || name == "StoryPreference" ||
             name == "InCopyExportOption") {
  } else {
    walk_story(w, *e, para, range_chars, chars, break_type, depth + 1);
  }
}

void walk_story(StoryWalk& w, const XmlElement& element, const ParaFormat& para, const CharAttrs& range_chars,
                const CharFormat& chars, std::optional<std::string_view> break_type, std::size_t depth) {
  // The tree reader already refuses deeper nesting; this keeps the walk
  // bounded for trees built in memory.
  if (depth > kMaxXmlDepth) return;
  for (const XmlNode& node : element.children)
    walk_child(w, node, para, range_chars, chars, break_type, depth);
}

// Text anchor ids: the owning story's id in the high bits, a count in the
// low 24. Stories held inside another record (cells, notes) count on under
// the top-level story that holds them, so their anchors stay distinct.
Id next_anchor_id(IdmlImportContext& ctx) {
  return (ctx.anchorOwner << 24) + ++ctx.anchorCounts[ctx.anchorOwner];
}

}  // namespace

Story build_idml_story(IdmlImportContext& ctx, Id id, const XmlElement& element) {
  const Id saved_owner = ctx.anchorOwner;
  if (id != 0) ctx.anchorOwner = id;
  IdmlStoryBuilder b;
  StoryWalk w{ctx, b};
  walk_story(w, element, ParaFormat{}, CharAttrs{}, CharFormat{}, std::nullopt, 0);
  b.pending.reset();

  Story s;
  s.id = id;
  s.text = std::move(b.text);
  s.paras = std::move(b.paras);
  for (auto& [index, table] : b.tables) {
    if (index >= s.paras.size()) continue;
    s.paras.mut()[index].table = table.id;
    const Id tid = table.id;
    s.tables[tid] = share(std::move(table));
  }
  for (CharRun& r : b.chars)
    if (r.len > 0) s.chars.push_back(std::move(r));
  if (s.chars.empty()) s.chars.push_back(CharRun{0, b.current});
  for (auto& [self, name] : b.anchors) {
    const Id aid = next_anchor_id(ctx);
    if (!self.empty()) ctx.textDestinations[self] = aid;
    s.anchors.push_back(share(TextAnchor{aid, name}));
  }
  for (std::size_t k = 0; k < b.xrefs.size(); ++k) {
    auto& [self, format] = b.xrefs[k];
    if (!self.empty() && id != 0) ctx.xrefSources[self] = {id, k};
    auto found = ctx.xrefFormatNames.find(format);
    CrossRef ref;
    ref.format = found != ctx.xrefFormatNames.end() ? found->second : "Full Paragraph & Page Number";
    s.xrefs.push_back(share(std::move(ref)));
    if (!self.empty() && id == 0) ctx.nestedXrefSources[self] = s.xrefs.back().get();
  }
  for (IndexRef& r : b.indexRefs) s.indexRefs.push_back(share(std::move(r)));
  for (AnchoredObject& o : b.objects) s.objects.push_back(share(std::move(o)));
  for (Footnote& n : b.notes) s.notes.push_back(share(std::move(n)));
  for (const XmlElement* pref : children_named(element.children, "StoryPreference")) {
    s.direction = first_attr(*pref, "StoryDirection", "") == "RightToLeftDirection"
                      ? TextDirection::RightToLeft
                      : TextDirection::LeftToRight;
    s.vertical = first_attr(*pref, "StoryOrientation", "") == "Vertical";
    break;
  }
  story_sync_footnotes(s);
  story_sync_marks(s);
  if (!validate_story(s)) {
    s.tables.clear();
    s.paras.edit_each([](ParaFormat& p) { p.table.reset(); });
  }
  ctx.anchorOwner = saved_owner;
  return s;
}

void import_stories(IdmlImportContext& ctx, IdmlElements elements) {
  for (const XmlElement& e : elements) {
    if (xml_local_name(e.name) != "Story") continue;
    const Id id = ctx.next_id();
    if (auto self = find_xml_attribute(e, "Self")) ctx.storyIds[std::string(*self)] = id;
    ctx.stories[id] = build_idml_story(ctx, id, e);
  }
}

}  // namespace pm

namespace pm {

namespace {

// Gives the cross-references held in cells and notes, at any depth, the
// targets found for them.
void link_nested_cross_references(Story& story, const std::unordered_map<const CrossRef*, Id>& targets,
                                  std::size_t depth) {
  if (depth > kMaxXmlDepth) return;
  for (Shared<CrossRef>& ref : story.xrefs)
    if (auto found = targets.find(ref.get()); found != targets.end()) make_mut(ref).target = found->second;
  for (auto& [id, table] : story.tables) {
    bool nested = false;
    for (const Cell& c : table->cells)
      nested = nested || !c.text.xrefs.empty() || !c.text.tables.empty() || !c.text.notes.empty();
    if (!nested) continue;
    for (Cell& c : make_mut(table).cells.mut()) link_nested_cross_references(c.text, targets, depth + 1);
  }
  for (Shared<Footnote>& note : story.notes)
    if (!note->text.xrefs.empty() || !note->text.tables.empty())
      link_nested_cross_references(make_mut(note).text, targets, depth + 1);
}

}  // namespace

void link_cross_references(IdmlImportContext& ctx, IdmlElements elements) {
  std::unordered_map<const CrossRef*, Id> nested_targets;
  // The hyperlinks to an address or a page are not read: they are counted.
  std::unordered_set<std::string> urls, pages;
  for (const XmlElement& e : elements) {
    const std::string_view kind = xml_local_name(e.name);
    if (kind != "HyperlinkURLDestination" && kind != "HyperlinkPageDestination") continue;
    if (auto self = find_xml_attribute(e, "Self"))
      (kind == "HyperlinkURLDestination" ? urls : pages).emplace(*self);
  }
  for (const XmlElement& e : elements) {
    if (xml_local_name(e.name) != "Hyperlink") continue;
    const auto source = find_xml_attribute(e, "Source");
    const auto destination = xml_attr_owned(e, "Destination");
    if (!source || !destination) continue;
    const std::string target(trim_unicode_white_space(*destination));
    if (target.starts_with("HyperlinkURLDestination/") || urls.contains(target))
      ++ctx.droppedUrlHyperlinks;
    else if (pages.contains(target))
      ++ctx.droppedPageHyperlinks;
    auto from = ctx.xrefSources.find(std::string(*source));
    auto to = ctx.textDestinations.find(target);
    if (to == ctx.textDestinations.end()) continue;
    if (auto inner = ctx.nestedXrefSources.find(std::string(*source)); inner != ctx.nestedXrefSources.end())
      nested_targets[inner->second] = to->second;
    if (from == ctx.xrefSources.end()) continue;
    auto story = ctx.stories.find(from->second.first);
    if (story == ctx.stories.end() || from->second.second >= story->second.xrefs.size()) continue;
    Shared<CrossRef>& ref = story->second.xrefs[from->second.second];
    CrossRef changed = *ref;
    changed.target = to->second;
    ref = share(std::move(changed));
  }
  if (nested_targets.empty()) return;
  for (auto& [id, story] : ctx.stories) link_nested_cross_references(story, nested_targets, 0);
}

}  // namespace pm

namespace pm {

void import_xref_formats(IdmlImportContext& ctx, IdmlElements elements) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kBlocks{{
      {"FullParagraphBuildingBlock", "<fullPara />"},
      {"ParagraphTextBuildingBlock", "<paraText />"},
      {"ParagraphNumberBuildingBlock", "<paraNum />"},
      {"ChapterNumberBuildingBlock", "<chapNum />"},
      {"PageNumberBuildingBlock", "<pageNum />"},
      {"FileNameBuildingBlock", "<fileName />"},
      {"BookmarkNameBuildingBlock", "<txtAnchrName />"},
  }};
  for (const XmlElement& e : elements) {
    if (xml_local_name(e.name) != "CrossReferenceFormat") continue;
    XrefFormat format{ctx.own_name("cross-reference format", e,
                                   idml_record_name(e, std::string(first_attr(e, "Name", "Format")))),
                      {}};
    for (const XmlElement* block : children_named(e.children, "BuildingBlock")) {
      const std::string_view type = first_attr(*block, "BlockType", "");
      for (const auto& [word, text] : kBlocks)
        if (type == word) format.definition += text;
      const auto given = [&](std::string_view attr) {
        const std::string_view v = first_attr(*block, attr, "");
        return v == "$ID/" ? std::string_view() : v;
      };
      if (type == "CustomStringBuildingBlock") format.definition += given("CustomText");
      if (type == "PartialParagraphBuildingBlock")
        format.definition +=
            cat("<partialPara delim=\"", given("AppliedDelimiter"), "\" includeDelim=\"",
                first_attr(*block, "IncludeDelimiter", "") == "true" ? "true" : "false", "\" />");
    }
    if (auto self = find_xml_attribute(e, "Self")) ctx.xrefFormatNames[std::string(*self)] = format.name;
    auto same = std::find_if(ctx.xrefFormats.begin(), ctx.xrefFormats.end(),
                             [&](const XrefFormat& f) { return f.name == format.name; });
    if (same != ctx.xrefFormats.end())
      same->definition = std::move(format.definition);
    else
      ctx.xrefFormats.push_back(std::move(format));
  }
}

}  // namespace pm

namespace pm {

namespace {

// A topic's name is shown in the generated index: the characters kept for
// marks make none there. Counted where `replaced` is given (each topic is
// walked twice).
std::vector<std::string> topic_path(const std::vector<std::string>& parent, const XmlElement& topic,
                                    std::size_t* replaced) {
  std::vector<std::string> path = parent;
  std::string name = idml_record_name(topic, std::string(first_attr(topic, "Name", "")));
  const std::size_t n = replace_reserved_marks(name);
  if (replaced) *replaced += n;
  path.push_back(std::move(name));
  return path;
}

}  // namespace

void import_index_topics(IdmlImportContext& ctx, IdmlElements elements) {
  const XmlElement* index = nullptr;
  for (const XmlElement& e : elements)
    if (xml_local_name(e.name) == "Index") {
      index = &e;
      break;
    }
  if (!index) return;
  // Depth first, in document order; an explicit stack keeps deep files from
  // recursing.
  std::vector<std::pair<const XmlElement*, std::vector<std::string>>> walk{{index, {}}};
  while (!walk.empty()) {
    auto [at, path] = std::move(walk.back());
    walk.pop_back();
    const auto topics = children_named(at->children, "Topic");
    for (auto it = topics.rbegin(); it != topics.rend(); ++it)
      walk.emplace_back(*it, topic_path(path, **it, &ctx.replacedMarkCharacters));
    if (at != index)
      if (auto self = find_xml_attribute(*at, "Self")) ctx.topicPaths[std::string(*self)] = path;
  }
  std::vector<std::pair<const XmlElement*, std::vector<std::string>>> work{{index, {}}};
  while (!work.empty()) {
    auto [at, path] = std::move(work.back());
    work.pop_back();
    for (const XmlElement* topic : children_named(at->children, "Topic")) {
      std::vector<std::string> child = topic_path(path, *topic, nullptr);
      for (const XmlElement* x : children_named(topic->children, "CrossReference")) {
        std::string text;
        if (auto target = find_xml_attribute(*x, "ReferencedTopic"))
          if (auto found = ctx.topicPaths.find(std::string(*target)); found != ctx.topicPaths.end())
            for (const std::string& level : found->second) text += (text.empty() ? "" : ": ") + level;
        const std::string_view type = first_attr(*x, "CrossReferenceType", "");
        IndexRef ref;
        ref.topics = child;
        if (type == "SeeAlso" || type == "SeeAlsoHerein")
          ref.range = RangeSeeAlso{std::move(text)};
        else
          ref.range = RangeSee{std::move(text)};
        ctx.pendingIndexRefs.push_back(std::move(ref));
      }
      work.emplace_back(topic, std::move(child));
    }
  }
}

void place_index_cross_references(IdmlImportContext& ctx) {
  if (ctx.pendingIndexRefs.empty()) return;
  std::vector<IndexRef> refs = std::move(ctx.pendingIndexRefs);
  ctx.pendingIndexRefs.clear();
  // A topic's cross-reference that a marker already stands for (this
  // program's writer keeps it by the marker) is not placed again.
  std::map<std::string, std::size_t> placed;
  const auto key = [](const IndexRef& r) {
    return json::to_compact(json::to_value(IndexRef{r.topics, {}, r.range}));
  };
  std::vector<const Story*> walk;
  for (const auto& [id, story] : ctx.stories) walk.push_back(&story);
  while (!walk.empty()) {
    const Story* s = walk.back();
    walk.pop_back();
    for (const Shared<IndexRef>& r : s->indexRefs)
      if (std::holds_alternative<RangeSee>(r->range) || std::holds_alternative<RangeSeeAlso>(r->range))
        ++placed[key(*r)];
    for (const auto& [tid, table] : s->tables)
      for (const Cell& cell : table->cells) walk.push_back(&cell.text);
    for (const Shared<Footnote>& note : s->notes) walk.push_back(&note->text);
  }
  std::erase_if(refs, [&](const IndexRef& r) {
    auto it = placed.find(key(r));
    if (it == placed.end() || it->second == 0) return false;
    --it->second;
    return true;
  });
  if (refs.empty()) return;
  for (auto& [id, story] : ctx.stories) {
    if (story.text.empty()) continue;
    for (auto it = refs.rbegin(); it != refs.rend(); ++it)
      story_insert_index_marker(story, 0, std::move(*it));
    return;
  }
}

}  // namespace pm
