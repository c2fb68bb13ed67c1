#pragma once
// EPUB 3 packages: a reflowable book from the document's stories and
// graphics in reading order, and a pre-paginated book from page pictures
// and page texts that the caller renders and gathers.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "doc/asset.h"

namespace pm {

struct Document;

struct EpubOptions {
  std::optional<std::string> title;  // the document's title when absent
  std::optional<std::string> author;
  std::string language = "en";
  std::optional<std::string> identifier;  // derived from the title when absent
  std::optional<Bytes> coverPng;          // the reflowable book's cover
};

struct FixedLayoutPage {
  Bytes png;         // the page at two pixels a point
  std::string text;  // its text, lines separated by line feeds
  double width = 0;  // points
  double height = 0;
};

// The package's bytes, or the archive writer's error text; `warnings`, when
// given, receives what the book could not hold.
Result<std::string> export_epub_reflowable(const Document& doc, const EpubOptions& options,
                                           std::vector<std::string>* warnings = nullptr);
// The same, one XHTML document per page; a book needs at least one page.
Result<std::string> export_epub_fixed_layout(const Document& doc, const std::vector<FixedLayoutPage>& pages,
                                             const EpubOptions& options);

// What the fixed-layout book cannot hold, its pages being pictures: the
// hyperlinks (plain text there), and of the kinds of story_kinds.h those
// that act or lead rather than show (bookmarks, button actions), in the
// reflowable book's words.
std::vector<std::string> fixed_layout_warnings(const Document& doc);

// What the package names: the given or the document's title, "Untitled"
// for one without a visible character; and the book's identifier.
std::string book_title(const Document& doc, const std::optional<std::string>& title);
std::string book_identifier(const Document& doc, const EpubOptions& options);

}  // namespace pm
