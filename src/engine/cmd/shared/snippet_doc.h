#pragma once
// The selection as a document of its own: what copying, snippets and
// libraries store.

#include <map>
#include <string>
#include <vector>

#include "base/result.h"
#include "doc/document.h"
#include "engine/command_error.h"

namespace pm {

struct Engine;

// Snippets of one document, each of a selection of its items: what every
// snippet shares (the document without items, stories, pictures or links)
// is made once, so that many snippets cost what each holds.
class SnippetMaker {
 public:
  explicit SnippetMaker(const Document& doc);
  // The selected items on the first spread, with the stories, pictures,
  // links and styles they need.
  Document make(const std::vector<Id>& selection) const;

 private:
  const Document& doc_;
  Document empty_;
  std::map<Id, Id> story_of_frame_;
  std::multimap<Id, std::size_t> links_of_item_, links_of_story_;
};

// A stand-alone document holding the selected items on its first spread,
// with the stories, assets and styles they need.
Result<Document, CommandError> build_snippet_document(const Engine& engine);
// The project-file bytes of the active document's selection.
Result<std::string, CommandError> snippet_to_project_bytes(const Engine& engine);
// The project-file bytes of a snippet.
Result<std::string, CommandError> snippet_project_bytes(const Document& snippet);

}  // namespace pm
