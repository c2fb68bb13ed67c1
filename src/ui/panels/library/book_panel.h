#pragma once
// The Book panel: new or open a book file, its documents with their page
// ranges and the style-source marker, open or remove a member, add one,
// renumber, synchronise the styles and export the whole book as one PDF.
// It keeps nothing between frames.

#include <cstdint>
#include <string>
#include <string_view>

namespace pm {

struct UiApp;

void show_book_panel(UiApp& app);

// A file's name without its last extension ("Chapter.v2" for
// "a/Chapter.v2.pmd"); a name whose only dot leads it is kept whole; empty
// for an empty path, a root or a path that ends in "..".
std::string book_file_stem(std::string_view path);
// "5–8": the first page and the last (first + pages − 1, the first itself
// for an empty document).
std::string book_page_range(std::uint64_t first, std::uint64_t pages);

}  // namespace pm
