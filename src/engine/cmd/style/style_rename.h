#pragma once
// Keeping style names and their uses in step: renaming a paragraph or
// character style everywhere the document names it, and the text walk that
// deleting a paragraph style shares.

#include <string_view>
#include <type_traits>

#include "doc/document.h"
#include "engine/edit_routines.h"  // StyleNameKind, unique_style_name

namespace pm {

// Renames every style of the kind that bears `old_name`, the parents, next
// styles and object styles that name it, the default style name and the
// export tag kept under it; for a character style also the nested, nested
// line and GREP styles that name it. Every story (with its table cells and
// footnotes) is made the document's own, renamed and its rev raised. The
// new name is not tested.
void rename_style_everywhere(Document& doc, StyleNameKind kind, std::string_view old_name,
                             std::string_view new_name);

// One story, then its tables' cells and its footnotes, recursively: the
// paragraphs (or runs) that name `old_name` take `new_name`, and so do the
// character style names held by the paragraphs' nested, line and GREP
// styles for the character kind. Raises each visited story's rev.
void rename_style_in_story(Story& story, StyleNameKind kind, std::string_view old_name,
                           std::string_view new_name);

// Calls fn(Story&) for every story of the document, then for the stories of
// its table cells and footnotes, each made the document's own first; raises
// each one's rev after fn.
template <class Fn>
void for_each_story_text_mut(Document& doc, Fn&& fn);

namespace detail {
void visit_story_text_mut(Story& story, void (*fn)(Story&, void*), void* ctx);
void visit_document_text_mut(Document& doc, void (*fn)(Story&, void*), void* ctx);
}  // namespace detail

template <class Fn>
void for_each_story_text_mut(Document& doc, Fn&& fn) {
  detail::visit_document_text_mut(
      doc, [](Story& story, void* ctx) { (*static_cast<std::remove_reference_t<Fn>*>(ctx))(story); }, &fn);
}

}  // namespace pm
