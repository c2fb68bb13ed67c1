#include "engine/cmd/style/style_rename.h"

#include <string>
#include <utility>

#include "doc/edit/doc_items.h"
#include "doc/edit/style_ops.h"

namespace pm {

namespace detail {

void visit_story_text_mut(Story& story, void (*fn)(Story&, void*), void* ctx) {
  fn(story, ctx);
  story.rev += 1;
  for (auto& [id, table] : story.tables) {
    if (!table) continue;
    Table& t = make_mut(table);
    for (Cell& cell : t.cells.mut()) visit_story_text_mut(cell.text, fn, ctx);
  }
  for (auto& note : story.notes) {
    if (!note) continue;
    visit_story_text_mut(make_mut(note).text, fn, ctx);
  }
}

void visit_document_text_mut(Document& doc, void (*fn)(Story&, void*), void* ctx) {
  for (auto& [id, story] : doc.stories) {
    if (!story) continue;
    visit_story_text_mut(story_make_mut(doc, story), fn, ctx);
  }
}

}  // namespace detail

namespace {

struct RenameCtx {
  StyleNameKind kind;
  std::string_view from;
  std::string_view to;
};

void rename_in(std::string& name, const RenameCtx& c) {
  if (name == c.from) name = std::string(c.to);
}

// The character style names a paragraph's attributes hold.
void rename_char_styles_in(ParaAttrs& para, const RenameCtx& c) {
  if (para.nestedStyles)
    for (NestedStyle& n : *para.nestedStyles) rename_in(n.style, c);
  if (para.nestedLineStyles)
    for (NestedLineStyle& n : *para.nestedLineStyles) rename_in(n.style, c);
  if (para.grepStyles)
    for (GrepStyle& g : *para.grepStyles) rename_in(g.style, c);
}

void rename_story_names(Story& story, const RenameCtx& c) {
  if (c.kind == StyleNameKind::Paragraph) {
    story.paras.edit_each([&](ParaFormat& p) { rename_in(p.style, c); });
  } else {
    for (CharRun& run : story.chars.mut()) rename_in(run.format.style, c);
    story.paras.edit_each([&](ParaFormat& p) { rename_char_styles_in(p.para, c); });
  }
}

void rename_export_tag(Styles& styles, std::string_view prefix, const RenameCtx& c) {
  const std::string from = std::string(prefix) + std::string(c.from);
  auto it = styles.exportTags.find(from);
  if (it == styles.exportTags.end()) return;
  ExportTag tag = std::move(it->second);
  styles.exportTags.erase(it);
  // A style that already bears the new name keeps its own tagging.
  styles.exportTags.emplace(std::string(prefix) + std::string(c.to), std::move(tag));
}

}  // namespace

void rename_style_in_story(Story& story, StyleNameKind kind, std::string_view old_name,
                           std::string_view new_name) {
  RenameCtx c{kind, old_name, new_name};
  detail::visit_story_text_mut(
      story, [](Story& s, void* ctx) { rename_story_names(s, *static_cast<RenameCtx*>(ctx)); }, &c);
}

void rename_style_everywhere(Document& doc, StyleNameKind kind, std::string_view old_name,
                             std::string_view new_name) {
  // Copies: the names may point into the styles being renamed.
  const std::string from(old_name);
  const std::string to(new_name);
  RenameCtx c{kind, from, to};
  Styles& styles = styles_mut(doc);
  if (kind == StyleNameKind::Paragraph) {
    for (ParagraphStyle& s : styles.paragraph) {
      rename_in(s.name, c);
      if (s.basedOn) rename_in(*s.basedOn, c);
      if (s.nextStyle) rename_in(*s.nextStyle, c);
    }
    for (ObjectStyle& s : styles.object)
      if (s.paragraphStyle) rename_in(*s.paragraphStyle, c);
    rename_in(styles.defaultParagraph, c);
    rename_export_tag(styles, "p:", c);
    // The note options name the styles the notes and the endnote list are
    // made in; the list rebuilt after the edit takes them from there.
    rename_in(doc.endnoteOptions.headingStyle, c);
    rename_in(doc.endnoteOptions.paraStyle, c);
    rename_in(doc.footnoteOptions.paraStyle, c);
  } else {
    for (CharacterStyle& s : styles.character) {
      rename_in(s.name, c);
      if (s.basedOn) rename_in(*s.basedOn, c);
    }
    for (ParagraphStyle& s : styles.paragraph) rename_char_styles_in(s.para, c);
    rename_in(styles.defaultCharacter, c);
    rename_export_tag(styles, "c:", c);
    rename_in(doc.footnoteOptions.refCharStyle, c);
  }
  detail::visit_document_text_mut(
      doc, [](Story& s, void* ctx) { rename_story_names(s, *static_cast<RenameCtx*>(ctx)); }, &c);
}

}  // namespace pm
