#include "doc/document.h"

#include "base/json/node_read.h"
#include "doc/document_node.h"
#include "geom/path_node.h"

namespace pm {

bool operator==(const Document& a, const Document& b) {
  return a.title == b.title && a.settings == b.settings && equal_values(a.spreads, b.spreads) &&
         equal_values(a.parents, b.parents) && a.layers == b.layers && equal_values(a.stories, b.stories) &&
         equal_values(a.styles, b.styles) && a.swatches == b.swatches && a.colorGroups == b.colorGroups &&
         a.xml == b.xml && a.articles == b.articles && a.strokeStyles == b.strokeStyles && a.inks == b.inks &&
         a.endnoteOptions == b.endnoteOptions && a.endnoteStory == b.endnoteStory &&
         a.conditions == b.conditions && a.sections == b.sections && equal_values(a.assets, b.assets) &&
         a.hyperlinks == b.hyperlinks && a.dataMerge == b.dataMerge && a.bookmarks == b.bookmarks &&
         a.userWords == b.userWords && a.hyphenationExceptions == b.hyphenationExceptions && a.toc == b.toc &&
         a.textVariables == b.textVariables && a.footnoteOptions == b.footnoteOptions &&
         a.xrefFormats == b.xrefFormats && a.index == b.index && a.created == b.created &&
         a.modified == b.modified && a.nextId == b.nextId && a.font_set_id == b.font_set_id;
}

template <class V>
void Document::fields(V& v) {
  v("title", &Document::title, json::required);
  v("settings", &Document::settings, json::required);
  v("spreads", &Document::spreads, json::required);
  v("parents", &Document::parents, json::required);
  v("layers", &Document::layers, json::required);
  v("stories", &Document::stories, json::required);
  v("styles", &Document::styles, json::required);
  v("swatches", &Document::swatches, json::required);
  v("colorGroups", &Document::colorGroups).when(json::if_not_empty);
  v("xml", &Document::xml).when(+[](const Document& d) { return !d.xml.empty(); });
  v("articles", &Document::articles).when(json::if_not_empty);
  v("strokeStyles", &Document::strokeStyles).when(json::if_not_empty);
  v("inks", &Document::inks).when(+[](const Document& d) { return !d.inks.empty(); });
  v("endnoteOptions", &Document::endnoteOptions);
  v("endnoteStory", &Document::endnoteStory, json::optional).when(json::if_some);
  v("conditions", &Document::conditions).when(json::if_not_empty);
  v("sections", &Document::sections, json::required);
  v("assets", &Document::assets);
  v("hyperlinks", &Document::hyperlinks).when(json::if_not_empty);
  v("dataMerge", &Document::dataMerge).when(+[](const Document& d) { return !d.dataMerge.empty(); });
  v("bookmarks", &Document::bookmarks).when(json::if_not_empty);
  v("userWords", &Document::userWords).when(json::if_not_empty);
  v("hyphenationExceptions", &Document::hyphenationExceptions).when(json::if_not_empty);
  v("toc", &Document::toc, json::optional).when(json::if_some);
  v("textVariables", &Document::textVariables, json::dflt(default_text_variables()));
  v("footnoteOptions", &Document::footnoteOptions);
  v("xrefFormats", &Document::xrefFormats, json::dflt(default_xref_formats()));
  v("index", &Document::index, json::optional).when(json::if_some);
  v("created", &Document::created);
  v("modified", &Document::modified);
  v("nextId", &Document::nextId, json::required);
}

// Every record's reader of parsed tapes is built here, beside the one table
// of the document's fields.
Result<Document> read_document_node(const json::Node& root) { return json::read_node<Document>(root); }

}  // namespace pm

PM_JSON_INSTANTIATE_RECORD(pm::Document)
