#include "textimport/docx/docx_import.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>

#include "base/strings.h"
#include "doc/edit/story_ops_tables.h"
#include "doc/edit/table_ops.h"
#include "doc/text/outside_text.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_insert.h"
#include "doc/text/story_ops.h"
#include "textimport/docx/docx_styles.h"

namespace pm {

namespace {

// Word makes tables of at most 63 columns.
constexpr std::size_t kDocxWidestGrid = 63;

constexpr std::string_view kImagesNotice =
    "Images and drawings in the Word file were not imported (place them separately).";

// The numbering a paragraph style gives (its own "numPr", else its
// parent's).
struct DocxStyleNumbering {
  std::optional<std::string> numId;
  std::optional<std::string> level;
  std::optional<std::string> basedOn;
};

struct DocxImportState {
  std::vector<std::string> notices;
  DocxStyles styles;
  std::map<std::string, OoxmlElement, std::less<>> footnotes;
  std::uint64_t tableCount = 0;
  std::uint64_t endnotes = 0;
  std::uint64_t cellFootnotes = 0;  // the model keeps no notes in table cells
  std::uint64_t spansNotKept = 0;
  std::uint64_t nestedTables = 0;  // their text comes as tab-separated lines of the cell
  std::uint64_t cellsOverCap = 0;  // the cells of a table too large to import
  std::uint64_t hyperlinks = 0;    // their text comes; their address does not
  std::uint64_t deletions = 0;     // tracked deletions and moves away: their text is left out
  DocxLooks looks;                 // direct formatting the model does not carry, named by kind
  std::size_t reservedReplaced = 0;
  // numId → the levels that show a bullet (the others show a number);
  // lists are not imported, so only counted.
  std::map<std::string, std::set<std::string>, std::less<>> lists;
  std::map<std::string, std::set<std::string>, std::less<>> unnumberedLevels;
  std::map<std::string, DocxStyleNumbering, std::less<>> styleNumbering;
  std::uint64_t bulleted = 0;
  std::uint64_t numbered = 0;
};

// numId → its abstract definition's levels: bullets, and levels that show
// nothing ("none").
void read_docx_numbering(DocxImportState& st, const OoxmlElement& root) {
  std::map<std::string, std::pair<std::set<std::string>, std::set<std::string>>, std::less<>> abstract;
  for_each_child(root, [&](const OoxmlElement& a) {
    const auto id = ooxml_attr(a, "abstractNumId");
    if (a.name != "abstractNum" || !id) return;
    std::set<std::string>& bullets = abstract[std::string(*id)].first;
    std::set<std::string>& none = abstract[std::string(*id)].second;
    for_each_child(a, [&](const OoxmlElement& lvl) {
      const auto level = ooxml_attr(lvl, "ilvl");
      if (lvl.name != "lvl" || !level) return;
      const std::string fmt = docx_child_val(lvl, "numFmt").value_or("decimal");
      if (fmt == "bullet") bullets.emplace(*level);
      if (fmt == "none") none.emplace(*level);
    });
  });
  for_each_child(root, [&](const OoxmlElement& num) {
    const auto id = ooxml_attr(num, "numId");
    const auto ref = docx_child_val(num, "abstractNumId");
    if (num.name != "num" || !id || !ref) return;
    auto it = abstract.find(*ref);
    if (it == abstract.end()) return;
    st.lists.insert_or_assign(std::string(*id), it->second.first);
    st.unnumberedLevels.insert_or_assign(std::string(*id), it->second.second);
  });
}

void read_docx_style_numbering(DocxImportState& st, const OoxmlElement& root) {
  for_each_child(root, [&](const OoxmlElement& style) {
    const auto id = docx_style_id(style);
    if (style.name != "style" || !id) return;
    DocxStyleNumbering n;
    n.basedOn = docx_child_given_val(style, "basedOn");
    if (const OoxmlElement* ppr = ooxml_child(style, "pPr"))
      if (const OoxmlElement* num = ooxml_child(*ppr, "numPr")) {
        n.numId = docx_child_val(*num, "numId");
        n.level = docx_child_val(*num, "ilvl");
      }
    st.styleNumbering.insert_or_assign(std::string(*id), std::move(n));
  });
}

// Counts a paragraph that shows a list number or bullet, given directly or
// by its style (a numId of 0 takes it out of the list).
void count_docx_list_paragraph(DocxImportState& st, const OoxmlElement* ppr) {
  std::optional<std::string> num_id;
  std::optional<std::string> level;
  std::optional<std::string> style;
  if (ppr) {
    if (const OoxmlElement* num = ooxml_child(*ppr, "numPr")) {
      num_id = docx_child_val(*num, "numId");
      level = docx_child_val(*num, "ilvl");
    }
    style = docx_child_given_val(*ppr, "pStyle");
  }
  // The style chain, a bounded walk: parents may form a loop.
  for (int depth = 0; style && depth < 32 && (!num_id || !level); ++depth) {
    auto it = st.styleNumbering.find(*style);
    if (it == st.styleNumbering.end()) break;
    if (!num_id) num_id = it->second.numId;
    if (!level) level = it->second.level;
    style = it->second.basedOn;
  }
  if (!num_id || *num_id == "0") return;
  auto list = st.lists.find(*num_id);
  if (list == st.lists.end()) return;
  const std::string lvl = level.value_or("0");
  if (st.unnumberedLevels[*num_id].count(lvl)) return;
  if (list->second.count(lvl))
    st.bulleted += 1;
  else
    st.numbered += 1;
}

// A header or footer part that holds text to show (one that cannot be read
// shows none).
bool docx_has_headers_or_footers(const zip::Reader& archive) {
  for (const std::string& name : archive.names()) {
    if (!(name.starts_with("word/header") || name.starts_with("word/footer")) || !name.ends_with(".xml") ||
        name.find('/', 5) != std::string::npos)
      continue;
    const auto bytes = read_ooxml_part(archive, name);
    if (!bytes || !*bytes) continue;
    const auto tree = parse_ooxml_tree(**bytes);
    if (tree && ooxml_text(*tree).find_first_not_of(" \t\n") != std::string::npos) return true;
  }
  return false;
}

// Paragraphs the body makes, in its tables and content controls too.
std::uint64_t count_docx_paragraphs(const OoxmlElement& element) {
  std::uint64_t n = element.name == "p" ? 1 : 0;
  for_each_child(element, [&](const OoxmlElement& child) { n += count_docx_paragraphs(child); });
  return n;
}

void note_images(DocxImportState& st) {
  for (const std::string& n : st.notices)
    if (n.starts_with("Images")) return;
  st.notices.emplace_back(kImagesNotice);
}

bool holds_picture(const OoxmlElement& el) {
  if (el.name == "drawing" || el.name == "pict" || el.name == "object") return true;
  for (const OoxmlNode& node : el.children)
    if (const OoxmlElement* child = node.element(); child && holds_picture(*child)) return true;
  return false;
}

bool is_footnote_id(std::string_view id) {
  std::string_view digits = id;
  if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) digits.remove_prefix(1);
  if (digits.empty()) return false;
  std::int64_t v = 0;
  if (id[0] == '+') id.remove_prefix(1);
  auto [end, ec] = std::from_chars(id.data(), id.data() + id.size(), v);
  return ec == std::errc() && end == id.data() + id.size() && v > 0;
}

// The ids of the footnote references below the element, in order.
void collect_footnote_refs(const OoxmlElement& element, std::vector<std::string>& ids) {
  for_each_child(element, [&](const OoxmlElement& child) {
    if (child.name == "footnoteReference") {
      if (const auto id = ooxml_attr(child, "id")) ids.emplace_back(*id);
    } else {
      collect_footnote_refs(child, ids);
    }
  });
}

// The elements of the name below the element.
std::uint64_t count_named(const OoxmlElement& element, std::string_view name) {
  std::uint64_t n = 0;
  for_each_child(element, [&](const OoxmlElement& child) {
    n += child.name == name ? 1 : 0;
    n += count_named(child, name);
  });
  return n;
}

// Tracked deletions and text moved away, whose text is left out.
bool is_removed_text(std::string_view name) { return name == "del" || name == "moveFrom"; }

// A value of the attribute other than the ones that show nothing.
bool shows_value(const OoxmlElement* element, std::string_view attr,
                 std::initializer_list<std::string_view> none) {
  if (!element) return false;
  const auto v = ooxml_attr(*element, attr);
  return v && !v->empty() && std::find(none.begin(), none.end(), *v) == none.end();
}

// Counts the run's colour (black and automatic show as the text does) and
// highlighting, which are not imported.
void count_run_looks(DocxLooks& st, const OoxmlElement* rpr) {
  if (!rpr) return;
  if (shows_value(ooxml_child(*rpr, "color"), "val", {"auto", "000000"})) ++st.coloredRuns;
  if (shows_value(ooxml_child(*rpr, "highlight"), "val", {"none"}) ||
      shows_value(ooxml_child(*rpr, "shd"), "fill", {"auto"}))
    ++st.highlightedRuns;
}

// Counts the paragraph's shading, borders, tab stops and line spacing,
// which are not imported.
void count_paragraph_looks(DocxLooks& st, const OoxmlElement* ppr) {
  if (!ppr) return;
  if (shows_value(ooxml_child(*ppr, "shd"), "fill", {"auto"})) ++st.shadedParagraphs;
  if (const OoxmlElement* borders = ooxml_child(*ppr, "pBdr"); borders && !borders->children.empty())
    ++st.borderedParagraphs;
  if (const OoxmlElement* tabs = ooxml_child(*ppr, "tabs")) {
    bool set = false;
    for_each_child(*tabs, [&](const OoxmlElement& tab) {
      set = set || (tab.name == "tab" && ooxml_attr(tab, "val").value_or("") != "clear");
    });
    if (set) ++st.tabbedParagraphs;
  }
  if (const OoxmlElement* spacing = ooxml_child(*ppr, "spacing"))
    if (const auto line = ooxml_attr(*spacing, "line")) {
      const std::string_view rule = ooxml_attr(*spacing, "lineRule").value_or("auto");
      if (!(*line == "240" && rule == "auto")) ++st.spacedParagraphs;
    }
}

// The text below the element but that of tracked deletions, which it
// counts, with the looks of the runs kept.
void append_kept_text(const OoxmlElement& element, std::string& out, std::uint64_t& deletions,
                      DocxLooks& looks) {
  if (element.name == "r") count_run_looks(looks, ooxml_child(element, "rPr"));
  for (const OoxmlNode& node : element.children) {
    if (const OoxmlElement* child = node.element()) {
      if (is_removed_text(child->name))
        ++deletions;
      else if (child->name != "rPr" && child->name != "pPr")
        append_kept_text(*child, out, deletions, looks);
    } else {
      out += std::get<std::string>(node.value);
    }
  }
}

// Calls f for each child named `name` (a row of a table, a cell of a row),
// also for those a content control wraps.
template <class F>
void for_each_docx_row_or_cell(const OoxmlElement& parent, std::string_view name, F&& f) {
  for_each_child(parent, [&](const OoxmlElement& el) {
    if (el.name == name) {
      f(el);
    } else if (el.name == "sdt") {
      if (const OoxmlElement* content = ooxml_child(el, "sdtContent"))
        for_each_docx_row_or_cell(*content, name, f);
    }
  });
}

// Adds a further paragraph of text to a cell's text.
void append_line(std::string& text, std::string_view more) {
  if (more.empty()) return;
  if (!text.empty()) text += '\n';
  text += more;
}

void walk_docx_blocks(DocxImportState& st, const OoxmlElement& container, Story& story, bool notes,
                      bool& written);

void walk_docx_inline(DocxImportState& st, const OoxmlElement& element, Story& story, bool notes);

void insert_run_text(Story& story, std::string_view text, const CharFormat& format) {
  if (text.empty()) return;
  import_append_text(story, text, format);
}

void import_docx_run(DocxImportState& st, const OoxmlElement& run, Story& story, bool notes) {
  CharFormat format = char_format_default();
  const OoxmlElement* rpr = ooxml_child(run, "rPr");
  if (rpr)
    if (const auto id = docx_child_given_val(*rpr, "rStyle"))
      if (auto it = st.styles.characterIds.find(*id); it != st.styles.characterIds.end())
        format.style = it->second;
  format.over = docx_run_attrs(rpr);
  count_run_looks(st.looks, rpr);
  for_each_child(run, [&](const OoxmlElement& el) {
    const std::string& n = el.name;
    if (n == "t") {
      std::string text = ooxml_text(el);
      st.reservedReplaced += replace_reserved_marks(text);
      insert_run_text(story, text, format);
    } else if (n == "tab") {
      insert_run_text(story, "\t", format);
    } else if (n == "br") {
      const std::string_view type = ooxml_attr(el, "type").value_or("");
      insert_run_text(story,
                      type == "page"     ? marker_text(0xE004)
                      : type == "column" ? marker_text(0xE002)
                                         : "\u2028",
                      format);
    } else if (n == "softHyphen") {
      insert_run_text(story, "\u00AD", format);
    } else if (n == "noBreakHyphen") {
      insert_run_text(story, "\u2011", format);
    } else if (n == "drawing" || n == "pict" || n == "object") {
      note_images(st);
    } else if (n == "ruby") {
      // The base text stays; the reading above it is left out.
      if (const OoxmlElement* base = ooxml_child(el, "rubyBase")) walk_docx_inline(st, *base, story, notes);
    } else if (n == "AlternateContent") {
      // A picture behind a compatibility wrapper is still a picture left out.
      if (holds_picture(el)) note_images(st);
    } else if (n == "endnoteReference") {
      st.endnotes += 1;
    } else if (n == "footnoteReference" && notes) {
      const auto id = ooxml_attr(el, "id");
      if (!id) return;
      auto it = st.footnotes.find(*id);
      if (it == st.footnotes.end()) return;
      Story text = story_new(0);
      bool note_written = false;
      walk_docx_blocks(st, it->second, text, false, note_written);
      const Id note = story_insert_footnote(story, story.text.size(), "", para_format_default());
      if (Footnote* entry = story_footnote_text_mut(story, note)) entry->text = std::move(text);
    }
  });
}

void walk_docx_inline(DocxImportState& st, const OoxmlElement& element, Story& story, bool notes) {
  for_each_child(element, [&](const OoxmlElement& el) {
    const std::string& n = el.name;
    if (n == "r") {
      import_docx_run(st, el, story, notes);
    } else if (n == "ins" || n == "moveTo" || n == "smartTag" || n == "hyperlink" || n == "fldSimple" ||
               n == "customXml") {
      // Text moved into place is live text, as inserted text is; its old
      // place (moveFrom) is the deleted side.
      if (n == "hyperlink") ++st.hyperlinks;
      walk_docx_inline(st, el, story, notes);
    } else if (is_removed_text(n)) {
      ++st.deletions;
    } else if (n == "sdt") {
      // An inline content control shows its content as text.
      if (const OoxmlElement* content = ooxml_child(el, "sdtContent"))
        walk_docx_inline(st, *content, story, notes);
    } else if (n == "AlternateContent") {
      if (holds_picture(el)) note_images(st);
    }
  });
}

void walk_docx_paragraph(DocxImportState& st, const OoxmlElement& p, Story& story, bool notes,
                         bool& written) {
  if (written) import_append_text(story, "\n", last_run_format(story));
  std::string style = "[Basic Paragraph]";
  const OoxmlElement* ppr = ooxml_child(p, "pPr");
  if (ppr)
    if (const auto id = docx_child_given_val(*ppr, "pStyle"))
      if (auto it = st.styles.paragraphIds.find(*id); it != st.styles.paragraphIds.end()) style = it->second;
  count_docx_list_paragraph(st, ppr);
  count_paragraph_looks(st.looks, ppr);
  story_set_paragraph_format(story, story.text.size(), story.text.size(), style, docx_paragraph_attrs(ppr));
  walk_docx_inline(st, p, story, notes);
  written = true;
}

void walk_docx_blocks(DocxImportState& st, const OoxmlElement& container, Story& story, bool notes,
                      bool& written) {
  for_each_child(container, [&](const OoxmlElement& el) {
    if (el.name == "p") {
      walk_docx_paragraph(st, el, story, notes, written);
    } else if (el.name == "tbl") {
      DocxTableRows grid = docx_table_rows(el);
      st.cellsOverCap = std::max(st.cellsOverCap, grid.cellsOverCap);
      if (grid.rows.empty()) return;
      st.spansNotKept += grid.spansNotKept;
      st.nestedTables += grid.nestedTables;
      st.hyperlinks += grid.hyperlinks;
      st.endnotes += grid.endnoteRefs;
      st.deletions += grid.deletions;
      st.looks += grid.looks;
      for (std::vector<std::string>& cells : grid.rows)
        for (std::string& text : cells) st.reservedReplaced += replace_reserved_marks(text);
      // References inside footnotes are skipped anyway; those in a body
      // table's cells would have made notes.
      if (notes)
        for (const std::string& id : grid.footnoteRefs) st.cellFootnotes += st.footnotes.count(id);
      st.tableCount += 1;
      Table table =
          table_from_cells(st.tableCount, grid.rows, 300.0, para_format_default(), char_format_default());
      const std::size_t columns = table.columns.size();
      for (const DocxCellSpan& span : grid.spans) {
        Cell& cell = table.cells.mut()[span.row * columns + span.column];
        cell.rowSpan = span.rows;
        cell.colSpan = span.columns;
      }
      story_insert_table(story, story.text.size(), std::move(table));
      written = true;
    } else if (el.name == "sdt") {
      if (const OoxmlElement* content = ooxml_child(el, "sdtContent"))
        walk_docx_blocks(st, *content, story, notes, written);
    }
  });
}

Result<std::optional<OoxmlElement>, TextImportError> read_tree(const zip::Reader& archive,
                                                               std::string_view name,
                                                               std::size_t* mended = nullptr) {
  auto bytes = PM_TRY(read_ooxml_part(archive, name));
  if (!bytes) return std::optional<OoxmlElement>();
  return std::optional<OoxmlElement>(PM_TRY(parse_ooxml_tree(*bytes, mended)));
}

// Adds the paragraphs of a cell, or of a content control in it, to the
// cell's text: a table nested in the cell comes as one line per row, its
// cells separated by tabs (the cell model holds text only).
void docx_cell_text(const OoxmlElement& container, DocxTableRows& out, std::string& text, bool& first) {
  auto line = [&](std::string_view more) {
    if (!first) text += '\n';
    first = false;
    text += more;
  };
  for_each_child(container, [&](const OoxmlElement& el) {
    if (el.name == "p") {
      std::string kept;
      count_paragraph_looks(out.looks, ooxml_child(el, "pPr"));
      append_kept_text(el, kept, out.deletions, out.looks);
      line(kept);
      collect_footnote_refs(el, out.footnoteRefs);
      out.endnoteRefs += count_named(el, "endnoteReference");
      out.hyperlinks += count_named(el, "hyperlink");
    } else if (el.name == "sdt") {
      if (const OoxmlElement* content = ooxml_child(el, "sdtContent"))
        docx_cell_text(*content, out, text, first);
    } else if (el.name == "tbl") {
      out.nestedTables += 1;
      for_each_docx_row_or_cell(el, "tr", [&](const OoxmlElement& tr) {
        std::string row;
        bool first_cell = true;
        for_each_docx_row_or_cell(tr, "tc", [&](const OoxmlElement& tc) {
          std::string cell;
          bool first_line = true;
          docx_cell_text(tc, out, cell, first_line);
          std::replace(cell.begin(), cell.end(), '\n', ' ');
          if (!first_cell) row += '\t';
          first_cell = false;
          row += cell;
        });
        line(row);
      });
    }
  });
}

}  // namespace

DocxTableRows docx_table_rows(const OoxmlElement& table) {
  DocxTableRows out;
  // Spans and skipped columns reach no further than the grid the file
  // lists, its longest row, or the widest table Word makes: a few bytes
  // saying "span a million columns" must not make a million cells.
  std::size_t grid_columns = 0;
  if (const OoxmlElement* grid = ooxml_child(table, "tblGrid"))
    for_each_child(*grid, [&](const OoxmlElement& g) { grid_columns += g.name == "gridCol" ? 1 : 0; });
  std::size_t longest = 0;
  for_each_docx_row_or_cell(table, "tr", [&](const OoxmlElement& tr) {
    std::size_t n = 0;
    for_each_docx_row_or_cell(tr, "tc", [&](const OoxmlElement&) { n += 1; });
    longest = std::max(longest, n);
  });
  const std::size_t limit = std::max({grid_columns, longest, kDocxWidestGrid});
  // The count a property gives, 0 without one; a count too large to read
  // is as large as can be.
  auto grid_count = [](const OoxmlElement* props, std::string_view name) -> std::uint64_t {
    const auto v = props ? docx_child_val(*props, name) : std::nullopt;
    std::uint64_t n = 0;
    const auto ec = v ? std::from_chars(v->data(), v->data() + v->size(), n).ec : std::errc::invalid_argument;
    return ec == std::errc::result_out_of_range ? UINT64_MAX : ec == std::errc() ? n : 0;
  };

  struct LaidCell {
    std::size_t row = 0;
    std::size_t column = 0;
    std::size_t columns = 1;
    std::uint32_t rows = 1;
    bool vertical = false;   // in a vertical merge: its first cell or a continuation
    bool continues = false;  // continues the merge of the cell above
    std::size_t origin = 0;  // the merged cell it belongs to, else itself
    std::string text;
  };
  std::vector<LaidCell> cells;
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::vector<std::size_t> above;  // slot → the cell covering it in the row before
  std::size_t row = 0;
  std::size_t width = 0;
  for_each_docx_row_or_cell(table, "tr", [&](const OoxmlElement& tr) {
    std::vector<const OoxmlElement*> tcs;
    for_each_docx_row_or_cell(tr, "tc", [&](const OoxmlElement& tc) { tcs.push_back(&tc); });
    std::vector<std::size_t> here;  // grows with the row: rows of no cells cost nothing
    const std::size_t first_cell = cells.size();
    // Every cell of the row keeps at least one column within the limit.
    std::size_t column = static_cast<std::size_t>(
        std::min<std::uint64_t>(grid_count(ooxml_child(tr, "trPr"), "gridBefore"), limit - tcs.size()));
    for (std::size_t i = 0; i < tcs.size(); ++i) {
      const OoxmlElement* props = ooxml_child(*tcs[i], "tcPr");
      const std::uint64_t asked = std::max<std::uint64_t>(grid_count(props, "gridSpan"), 1);
      const auto span =
          static_cast<std::size_t>(std::min<std::uint64_t>(asked, limit - (tcs.size() - 1 - i) - column));
      if (span < asked) out.spansNotKept += 1;
      std::string text;
      bool first = true;
      docx_cell_text(*tcs[i], out, text, first);
      const auto hmerge = props ? docx_child_val(*props, "hMerge") : std::nullopt;
      if (hmerge && *hmerge != "restart" && i > 0) {
        // The older form of a column span: the cell widens the one before.
        const std::size_t left = here[column - 1];
        cells[left].columns += span;
        append_line(cells[left].text, text);
        if (here.size() < column + span) here.resize(column + span, kNone);
        std::fill_n(here.begin() + static_cast<std::ptrdiff_t>(column), span, left);
        column += span;
        continue;
      }
      const auto vmerge = props ? docx_child_val(*props, "vMerge") : std::nullopt;
      LaidCell& cell = cells.emplace_back();
      cell.row = row;
      cell.column = column;
      cell.columns = span;
      cell.vertical = vmerge.has_value();
      cell.continues = vmerge && *vmerge != "restart";
      cell.origin = cells.size() - 1;
      cell.text = std::move(text);
      if (here.size() < column + span) here.resize(column + span, kNone);
      std::fill_n(here.begin() + static_cast<std::ptrdiff_t>(column), span, cells.size() - 1);
      column += span;
    }
    // A continuation joins the merge above it when it covers the same
    // columns; otherwise it stays a cell of its own.
    for (std::size_t k = first_cell; k < cells.size(); ++k) {
      LaidCell& cell = cells[k];
      if (!cell.continues) continue;
      const std::size_t up = cell.column < above.size() ? above[cell.column] : kNone;
      if (up == kNone || !cells[up].vertical) continue;
      if (cells[up].column != cell.column || cells[up].columns != cell.columns) {
        out.spansNotKept += 1;
        continue;
      }
      LaidCell& origin = cells[cells[up].origin];
      origin.rows += 1;
      append_line(origin.text, cell.text);
      cell.text.clear();
      cell.origin = cells[up].origin;
    }
    if (!tcs.empty()) width = std::max(width, column);  // skipped columns alone widen nothing
    above = std::move(here);
    row += 1;
  });

  width = std::max<std::size_t>(width, 1);
  // Every cell becomes a paragraph at least: one wide row over many empty
  // ones must not make millions of cells before the import's cap is seen.
  if (row > kMaxImportedParagraphs / width) {
    out.cellsOverCap = static_cast<std::uint64_t>(row) * width;
    return out;
  }
  out.rows.assign(row, std::vector<std::string>(width));
  for (std::size_t k = 0; k < cells.size(); ++k) {
    LaidCell& cell = cells[k];
    if (cell.origin != k) continue;
    out.rows[cell.row][cell.column] = std::move(cell.text);
    if (cell.rows > 1 || cell.columns > 1)
      out.spans.push_back({cell.row, cell.column, cell.rows, static_cast<std::uint32_t>(cell.columns)});
  }
  return out;
}

Result<ImportedText, TextImportError> import_docx(std::string_view bytes) {
  const zip::Reader archive = PM_TRY(open_ooxml_archive(bytes));
  auto document_bytes = PM_TRY(read_ooxml_part(archive, "word/document.xml"));
  if (!document_bytes) return Err(TextImportError::unreadable("no word/document.xml (not a Word document)"));
  // The text's invalid UTF-8, the notes' with it.
  std::size_t invalid = 0;
  const OoxmlElement document = PM_TRY(parse_ooxml_tree(*document_bytes, &invalid));
  document_bytes.reset();
  if (const std::uint64_t paragraphs = count_docx_paragraphs(document); paragraphs > kMaxImportedParagraphs)
    return Err(TextImportError::unreadable(too_many_paragraphs_text("the file", paragraphs)));

  DocxImportState st;
  if (auto styles = PM_TRY(read_tree(archive, "word/styles.xml"))) {
    st.styles = read_docx_styles(*styles);
    read_docx_style_numbering(st, *styles);
  }
  if (auto numbering = PM_TRY(read_tree(archive, "word/numbering.xml"))) read_docx_numbering(st, *numbering);
  if (auto notes = PM_TRY(read_tree(archive, "word/footnotes.xml", &invalid)))
    for (OoxmlNode& node : notes->children)
      if (auto* note = std::get_if<OoxmlElement>(&node.value); note && note->name == "footnote")
        if (const auto id = ooxml_attr(*note, "id"); id && is_footnote_id(*id)) {
          std::string key(*id);
          st.footnotes.insert_or_assign(std::move(key), std::move(*note));
        }

  const OoxmlElement* body = ooxml_child(document, "body");
  if (!body) return Err(TextImportError::unreadable("no document body"));
  ImportedText out;
  out.story = story_new(0);
  bool written = false;
  walk_docx_blocks(st, *body, out.story, true, written);
  if (st.cellsOverCap > 0)
    return Err(TextImportError::unreadable(too_many_paragraphs_text("a table of the file", st.cellsOverCap)));
  out.paragraphStyles = select_used_styles(st.styles.paragraph, para_style_names_used(out.story));
  out.characterStyles = select_used_styles(st.styles.character, char_style_names_used(out.story));
  if (docx_has_headers_or_footers(archive))
    st.notices.emplace_back("Headers and footers in the Word file were not imported.");
  if (st.endnotes > 0)
    st.notices.push_back(cat(st.endnotes, " endnote(s) in the Word file were not imported."));
  if (st.cellFootnotes > 0)
    st.notices.push_back(
        cat(st.cellFootnotes, " footnote(s) in table cells of the Word file were not imported."));
  if (st.nestedTables > 0)
    st.notices.push_back(
        cat(st.nestedTables,
            " table(s) nested in table cells of the Word file were imported as tab-separated "
            "lines of their cell."));
  if (st.spansNotKept > 0)
    st.notices.push_back(
        cat(st.spansNotKept, " merged cell(s) in the Word file's tables were imported as separate cells."));
  if (st.hyperlinks > 0)
    st.notices.push_back(cat(
        st.hyperlinks, " hyperlink(s) in the Word file were imported as plain text, without their address."));
  if (st.numbered > 0)
    st.notices.push_back(
        cat("List numbers of ", st.numbered, " paragraph(s) in the Word file were not imported."));
  if (st.bulleted > 0)
    st.notices.push_back(
        cat("Bullets of ", st.bulleted, " paragraph(s) in the Word file were not imported."));
  if (st.deletions > 0)
    st.notices.push_back(cat(st.deletions, " tracked deletion(s) in the Word file were left out."));
  const auto not_imported = [&](std::uint64_t n, std::string_view what, std::string_view of) {
    if (n > 0)
      st.notices.push_back(cat("The ", what, " of ", n, " ", of, " in the Word file ",
                               what.ends_with('s') ? "were" : "was", " not imported."));
  };
  not_imported(st.looks.coloredRuns, "text colour", "run(s)");
  not_imported(st.looks.highlightedRuns, "highlighting", "run(s)");
  not_imported(st.looks.shadedParagraphs, "shading", "paragraph(s)");
  not_imported(st.looks.borderedParagraphs, "borders", "paragraph(s)");
  not_imported(st.looks.tabbedParagraphs, "tab stops", "paragraph(s)");
  not_imported(st.looks.spacedParagraphs, "line spacing", "paragraph(s)");
  if (st.reservedReplaced > 0) st.notices.push_back(reserved_marks_warning(st.reservedReplaced));
  if (invalid > 0) st.notices.push_back(invalid_utf8_warning(invalid));
  out.notices = std::move(st.notices);
  return out;
}

}  // namespace pm
