#pragma once
// What every text importer gives back: a detached story with the styles the
// file defines or names and notices about what was left out, or one error
// value of two kinds. Plain text, the simplest importer, lives here too.

#include <cstdint>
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

// One paragraph per line (CR LF, CR and LF all end a line), leading
// byte-order marks dropped; never fails.
ImportedText import_plain_text(std::string_view text);

}  // namespace pm
