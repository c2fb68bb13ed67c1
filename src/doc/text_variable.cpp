#include "doc/text_variable.h"

namespace pm {

std::vector<TextVariable> default_text_variables() {
  return {
      TextVariable{"Chapter Number", VarChapterNumber{}, "", ""},
      TextVariable{"Creation Date", VarCreationDate{"MM/dd/yy"}, "", ""},
      TextVariable{"File Name", VarFileName{false}, "", ""},
      TextVariable{"Last Page Number", VarLastPageNumber{false}, "", ""},
      TextVariable{"Modification Date", VarModificationDate{"MMMM d, yyyy h:mm aa"}, "", ""},
      TextVariable{"Output Date", VarOutputDate{"MM/dd/yy"}, "", ""},
      TextVariable{"Running Header",
                   VarRunningHeader{"[Basic Paragraph]", RunningHeaderUse::FirstOnPage, false}, "", ""},
  };
}

std::vector<XrefFormat> default_xref_formats() {
  return {
      {"Full Paragraph & Page Number", "\"<fullPara />\" on page <pageNum />"},
      {"Full Paragraph", "\"<fullPara />\""},
      {"Paragraph Text & Page Number", "\"<paraText />\" on page <pageNum />"},
      {"Paragraph Text", "\"<paraText />\""},
      {"Paragraph Number & Page Number", "<paraNum /> on page <pageNum />"},
      {"Paragraph Number", "<paraNum />"},
      {"Text Anchor Name & Page Number", "\"<txtAnchrName />\" on page <pageNum />"},
      {"Text Anchor Name", "\"<txtAnchrName />\""},
      {"Page Number", "page <pageNum />"},
      {"Partial Paragraph & Page Number",
       "\"<partialPara delim=\":\" includeDelim=\"false\" />\" on page <pageNum />"},
      {"Partial Paragraph", "\"<partialPara delim=\":\" includeDelim=\"false\" />\""},
  };
}

}  // namespace pm

PM_JSON_INSTANTIATE_VARIANT(pm::VarKind)
PM_JSON_INSTANTIATE_RECORD(pm::TextVariable)
PM_JSON_INSTANTIATE_RECORD(pm::XrefFormat)
