#pragma once
// WordprocessingML styles and direct formatting in our terms: the styles
// part as imported styles with the id maps the body walk uses, paragraph
// and run properties as attributes in points, and the selection of the
// styles an import keeps.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "doc/story.h"
#include "textimport/docx/ooxml.h"
#include "textimport/imported_text.h"

namespace pm {

struct DocxStyles {
  std::map<std::string, std::string, std::less<>> paragraphIds;  // styleId → name
  std::map<std::string, std::string, std::less<>> characterIds;
  // In the part's order, names may repeat; as the part gives them, marks and
  // invalid UTF-8 among them (mend_imported_names mends them).
  std::vector<ImportedStyle> paragraph;
  std::vector<ImportedStyle> character;
};

// The "val" of the first child of that name; "true" for a child without
// one; none without such a child.
std::optional<std::string> docx_child_val(const OoxmlElement& element, std::string_view name);
// The same as the part gives it, before its invalid UTF-8 was mended: for a
// style's name, its id and the references to it, so that two of them that
// the mend would make the same stay apart.
std::optional<std::string> docx_child_given_val(const OoxmlElement& element, std::string_view name);
// A style's id as the part gives it.
std::optional<std::string_view> docx_style_id(const OoxmlElement& style);
enum class DocxToggle : std::uint8_t { Unset, Off, On };
DocxToggle docx_toggle(const OoxmlElement& element, std::string_view name);

DocxStyles read_docx_styles(const OoxmlElement& styles_root);
ParaAttrs docx_paragraph_attrs(const OoxmlElement* ppr);
CharAttrs docx_run_attrs(const OoxmlElement* rpr);

// Gives the paragraphs from the one holding `start` to the one holding `end`
// the style and attributes (character attributes cleared, table link kept).
void story_set_paragraph_format(Story& story, std::size_t start, std::size_t end, const std::string& style,
                                const ParaAttrs& para);

// The styles whose names are used, with their listed ancestors, in order.
std::vector<ImportedStyle> select_used_styles(const std::vector<ImportedStyle>& styles,
                                              std::set<std::string> used);
std::set<std::string> para_style_names_used(const Story& story);
std::set<std::string> char_style_names_used(const Story& story);

}  // namespace pm
