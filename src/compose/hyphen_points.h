#pragma once
// Where a hyphen may break the words of a paragraph: its runs that are not
// in English, and one flag per shaped cluster, from the paragraph's
// hyphenation settings, the document's exception words and a process-wide
// cache of hyphenated words.

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "compose/cluster.h"
#include "compose/support.h"
#include "doc/story.h"
#include "doc/styles.h"
#include "doc/text/resolve.h"

namespace pm {

// Lower-cased exception word to its break positions (characters from the
// word's start); built once per composition by hyphenation_exception_map.
using HyphenationExceptions = std::map<std::string, std::vector<std::size_t>>;

// Whether the run's resolved language is something other than English.
bool run_is_non_english(const Styles& styles, const CharProps& para_chars, const CharRun& run);
// The whole ranges of the runs that overlap paragraph [start, end) and are
// not in English, in text order.
std::vector<ByteRange> non_english_ranges(const Styles& styles, const CharProps& para_chars,
                                          std::span<const CharRun> runs, std::uint64_t start,
                                          std::uint64_t end);

// One byte per cluster, 1 where a hyphen may break the word after that
// cluster; all 0 when the paragraph does not hyphenate. Words that start in
// one of `non_english` are left alone.
std::vector<std::uint8_t> mark_hyphenation_points(std::string_view story_text,
                                                  std::span<const ShapedCluster> clusters,
                                                  const ParaProps& para,
                                                  const HyphenationExceptions& exceptions,
                                                  std::span<const ByteRange> non_english);

// Settings keys the hyphenated-word cache holds, for tests.
std::size_t hyphenation_cache_key_count();

}  // namespace pm
