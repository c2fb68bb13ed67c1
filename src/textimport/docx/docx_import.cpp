#include "textimport/docx/docx_import.h"

#include <charconv>
#include <map>

#include "doc/edit/story_ops_tables.h"
#include "doc/edit/table_ops.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_insert.h"
#include "doc/text/story_ops.h"
#include "textimport/docx/docx_styles.h"

namespace pm {

namespace {

constexpr std::string_view kImagesNotice =
    "Images and drawings in the Word file were not imported (place them separately).";

struct DocxImportState {
  std::vector<std::string> notices;
  DocxStyles styles;
  std::map<std::string, OoxmlElement, std::less<>> footnotes;
  std::uint64_t tableCount = 0;
};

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

void walk_docx_blocks(DocxImportState& st, const OoxmlElement& container, Story& story, bool notes,
                      bool& written);

void walk_docx_inline(DocxImportState& st, const OoxmlElement& element, Story& story, bool notes);

void insert_run_text(Story& story, std::string_view text, const CharFormat& format) {
  if (text.empty()) return;
  story_insert_formatted_text(story, story.text.size(), text, format);
  story_fix_table_paragraphs(story);
}

void import_docx_run(DocxImportState& st, const OoxmlElement& run, Story& story, bool notes) {
  CharFormat format = char_format_default();
  const OoxmlElement* rpr = ooxml_child(run, "rPr");
  if (rpr)
    if (const auto id = docx_child_val(*rpr, "rStyle"))
      if (auto it = st.styles.characterIds.find(*id); it != st.styles.characterIds.end())
        format.style = it->second;
  format.over = docx_run_attrs(rpr);
  for_each_child(run, [&](const OoxmlElement& el) {
    const std::string& n = el.name;
    if (n == "t") {
      insert_run_text(story, ooxml_text(el), format);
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
    } else if (n == "ins" || n == "smartTag" || n == "hyperlink" || n == "fldSimple" || n == "customXml") {
      walk_docx_inline(st, el, story, notes);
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
  if (written) story_insert_text(story, story.text.size(), "\n");
  std::string style = "[Basic Paragraph]";
  const OoxmlElement* ppr = ooxml_child(p, "pPr");
  if (ppr)
    if (const auto id = docx_child_val(*ppr, "pStyle"))
      if (auto it = st.styles.paragraphIds.find(*id); it != st.styles.paragraphIds.end()) style = it->second;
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
      auto rows = docx_table_rows(el);
      if (rows.empty()) return;
      st.tableCount += 1;
      story_insert_table(
          story, story.text.size(),
          table_from_cells(st.tableCount, rows, 300.0, para_format_default(), char_format_default()));
      written = true;
    } else if (el.name == "sdt") {
      if (const OoxmlElement* content = ooxml_child(el, "sdtContent"))
        walk_docx_blocks(st, *content, story, notes, written);
    }
  });
}

Result<std::optional<OoxmlElement>, TextImportError> read_tree(const zip::Reader& archive,
                                                               std::string_view name) {
  auto bytes = PM_TRY(read_ooxml_part(archive, name));
  if (!bytes) return std::optional<OoxmlElement>();
  return std::optional<OoxmlElement>(PM_TRY(parse_ooxml_tree(*bytes)));
}

}  // namespace

std::vector<std::vector<std::string>> docx_table_rows(const OoxmlElement& table) {
  std::vector<std::vector<std::string>> rows;
  for_each_child(table, [&](const OoxmlElement& tr) {
    if (tr.name != "tr") return;
    std::vector<std::string>& row = rows.emplace_back();
    for_each_child(tr, [&](const OoxmlElement& tc) {
      if (tc.name != "tc") return;
      std::string text;
      bool first = true;
      for_each_child(tc, [&](const OoxmlElement& p) {
        if (p.name != "p") return;
        if (!first) text += '\n';
        first = false;
        text += ooxml_text(p);
      });
      row.push_back(std::move(text));
    });
  });
  return rows;
}

Result<ImportedText, TextImportError> import_docx(std::string_view bytes) {
  const zip::Reader archive = PM_TRY(open_ooxml_archive(bytes));
  auto document_bytes = PM_TRY(read_ooxml_part(archive, "word/document.xml"));
  if (!document_bytes) return Err(TextImportError::unreadable("no word/document.xml (not a Word document)"));
  const OoxmlElement document = PM_TRY(parse_ooxml_tree(*document_bytes));
  document_bytes.reset();

  DocxImportState st;
  if (auto styles = PM_TRY(read_tree(archive, "word/styles.xml"))) st.styles = read_docx_styles(*styles);
  if (auto notes = PM_TRY(read_tree(archive, "word/footnotes.xml")))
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
  out.paragraphStyles = select_used_styles(st.styles.paragraph, para_style_names_used(out.story));
  out.characterStyles = select_used_styles(st.styles.character, char_style_names_used(out.story));
  out.notices = std::move(st.notices);
  return out;
}

}  // namespace pm
