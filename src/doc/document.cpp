#include "doc/document.h"

namespace pm {

bool operator==(const Document& a, const Document& b) {
  return equal_values(a.stories, b.stories) && equal_apart_from_stories(a, b);
}

bool equal_apart_from_stories(const Document& a, const Document& b) {
  return equal_apart_from_stories_and_hyperlinks(a, b) && a.hyperlinks == b.hyperlinks;
}

bool equal_apart_from_stories_and_hyperlinks(const Document& a, const Document& b) {
  return a.title == b.title && a.settings == b.settings && equal_values(a.spreads, b.spreads) &&
         equal_values(a.parents, b.parents) && a.layers == b.layers && equal_values(a.styles, b.styles) &&
         a.swatches == b.swatches && a.colorGroups == b.colorGroups && a.xml == b.xml &&
         a.articles == b.articles && a.strokeStyles == b.strokeStyles && a.inks == b.inks &&
         a.endnoteOptions == b.endnoteOptions && a.endnoteStory == b.endnoteStory &&
         a.endnoteLists == b.endnoteLists && a.conditions == b.conditions && a.sections == b.sections &&
         equal_values(a.assets, b.assets) && a.dataMerge == b.dataMerge && a.bookmarks == b.bookmarks &&
         a.userWords == b.userWords && a.hyphenationExceptions == b.hyphenationExceptions && a.toc == b.toc &&
         a.textVariables == b.textVariables && a.footnoteOptions == b.footnoteOptions &&
         a.xrefFormats == b.xrefFormats && a.index == b.index && a.created == b.created &&
         a.modified == b.modified && a.nextId == b.nextId && a.font_set_id == b.font_set_id;
}

}  // namespace pm

#include "doc/document_fields.inc"

PM_JSON_INSTANTIATE_RECORD(pm::Document)

namespace pm {

PM_DEFINE_OUT_OF_LINE_COPY(Document)

}  // namespace pm
