#pragma once
// Placing text files: the import options (styles removed, mapped, renamed
// or redefined), where the text goes (the insertion point, a frame, a new
// frame on a page) and autoflow, which adds pages with threaded frames until
// a story fits.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/id.h"
#include "base/json/value.h"
#include "base/result.h"
#include "doc/document.h"
#include "doc/styles.h"
#include "engine/command_error.h"

namespace pm {

class ComposeCache;
struct Engine;

// A text file read into a story and the style definitions it brought.
struct ImportedText {
  Story story;
  std::vector<ParagraphStyle> paragraphStyles;  // name, basedOn, attributes
  std::vector<CharacterStyle> characterStyles;
  std::vector<std::string> notices;
};

struct TextImportError {
  enum class Kind : std::uint8_t { Read, Unsupported };
  Kind kind = Kind::Unsupported;
  std::string reason;
};

// Plain text (".txt", ".text") for now; the styled formats join when their
// readers exist.
Result<ImportedText, TextImportError> open_text_file(std::string_view name, std::string_view bytes);

enum class StyleConflicts : std::uint8_t { UseExisting, Redefine, AutoRename };

// "file.place" for a text file: import, options, one guarded edit.
CommandResult place_text_file(Engine& engine, const json::Value& args, std::string_view name,
                              std::string_view bytes);
// The same from text already imported.
CommandResult place_imported_text(Engine& engine, const json::Value& args, ImportedText imported);

// Adds the imported definitions the document lacks; with Redefine also
// overwrites the attributes of document styles of the same name.
void merge_imported_styles(Document& doc, const ImportedText& imported, StyleConflicts mode);

struct StoryFitState {
  std::optional<std::uint64_t> overset;  // where the text that does not fit begins
  std::uint64_t placedEnd = 0;           // the furthest text end any frame reached
};

// Composes the story (without the cache) and keeps only whether it fits.
StoryFitState story_fit_state(const Document& doc, Id story);
// The same through the composition cache, which then holds the composition.
StoryFitState story_fit_state(const Document& doc, Id story, ComposeCache& cache);
// Adds pages after the page of the story's last frame, each with a frame on
// its margin box threaded to the story, until the story fits, then removes
// the pages it added that the story does not reach; the number of pages
// added. Fails naming "file.place" when `limit` pages are not enough. Each
// pass resumes the composition of the one before through the cache, which
// ends up holding the composition of the story as it is left.
Result<std::uint64_t, CommandError> autoflow_story(Document& doc, Id story, std::uint64_t limit);
Result<std::uint64_t, CommandError> autoflow_story(Document& doc, Id story, std::uint64_t limit,
                                                   ComposeCache& cache);

}  // namespace pm
