#pragma once

#include <optional>
#include <string>
#include <vector>

#include "doc/asset.h"

namespace pm::pdf::test {

// The words that a viewer's search does not find anywhere in the file, a
// word that runs on over a line end included. Poppler searches as
// poppler-glib's viewers do, with or without its multi-line option.
std::vector<std::string> words_poppler_misses(const Bytes& pdf, const std::vector<std::string>& words,
                                              bool multi_line);
// The same through MuPDF's own search (`mutool run`); none when mutool is
// not installed.
std::optional<std::vector<std::string>> words_mupdf_misses(const Bytes& pdf,
                                                           const std::vector<std::string>& words);

}  // namespace pm::pdf::test
