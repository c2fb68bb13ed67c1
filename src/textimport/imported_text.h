#pragma once
// What every text importer gives back: a detached story with the styles the
// file defines or names and notices about what was left out, or one error
// value of two kinds. Plain text, the simplest importer, lives here too.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/story.h"
#include "doc/text_attrs.h"

namespace pm {

// A paragraph or character style a file brings; one record serves both.
struct ImportedStyle {
  std::string name;
  std::optional<std::string> basedOn;
  ParaAttrs para;  // unset for a character style
  CharAttrs chars;

  friend bool operator==(const ImportedStyle&, const ImportedStyle&) = default;
};

// The names of the styles, and the story's references to them, are as the
// file gives them (marks' characters and invalid UTF-8 among them), so that
// the place can look each up in the document as given first:
// mend_imported_names mends them before they go further.
struct ImportedText {
  Story story;  // story id 0
  std::vector<ImportedStyle> paragraphStyles;
  std::vector<ImportedStyle> characterStyles;
  std::vector<std::string> notices;
};

struct TextImportError {
  enum class Kind : std::uint8_t { Unsupported, Unreadable };
  Kind kind = Kind::Unreadable;
  std::string message;

  static TextImportError unreadable(std::string message) { return {Kind::Unreadable, std::move(message)}; }
  // "unsupported text file: …" or "can't read the file: …".
  std::string text() const;
  friend bool operator==(const TextImportError&, const TextImportError&) = default;
};

// Paragraphs one import may make: each carries a whole paragraph format
// (about 2.5 KB), so this many take about 500 MB. Readers stop at the cap
// with the error below rather than run out of memory.
inline constexpr std::uint64_t kMaxImportedParagraphs = 200'000;
// The paragraphs a file of `bytes` may make: kMaxImportedParagraphs, or
// one for every `bytes_per_paragraph` of its bytes when that is more. A
// reader whose format our program writes takes its bytes per paragraph
// below the smallest paragraph its writer writes, so that what the writer
// writes of a story of any length is taken back, while a file still makes
// no more paragraphs than its bytes can hold (a paragraph in one format
// with its neighbours shares their copy of it).
std::uint64_t imported_paragraphs_allowed(std::uint64_t bytes, std::uint64_t bytes_per_paragraph);
// "{what} makes {n} paragraphs; one import takes at most {allowed}", or
// "more than {allowed}" for a reader that stopped at its cap.
std::string too_many_paragraphs_text(std::string_view what, std::optional<std::uint64_t> paragraphs,
                                     std::uint64_t allowed = kMaxImportedParagraphs);

// Mends the names of the styles `imported` brings, with the story's
// references to them, as mend_outside_names does (outside_names.h): a name
// the document holds as given (`held_paragraph`, `held_character`) is kept,
// the others mended and kept one of a kind; the notices gain what was
// replaced and renamed.
void mend_imported_names(ImportedText& imported, const std::function<bool(std::string_view)>& held_paragraph,
                         const std::function<bool(std::string_view)>& held_character);

// Appends text in the format at the end of a story being imported. Table
// links are checked only once the story holds a table: a check per
// insertion over every paragraph would make a long import quadratic.
void import_append_text(Story& story, std::string_view text, const CharFormat& format);
// The format text appended at the end takes by default: the last run's.
CharFormat last_run_format(const Story& story);

// One paragraph per line (CR LF, CR and LF all end a line), leading
// byte-order marks dropped; never fails.
ImportedText import_plain_text(std::string_view text);

}  // namespace pm
