#pragma once
// Small routines of the composer: the cluster rules that run before line
// breaking, the empty marker context of a paragraph, the lists the composer
// and its neighbours build from composed records, and the helpers shaping
// and hyphenation call.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "compose/cluster.h"
#include "compose/composed.h"
#include "doc/text/resolve.h"

namespace pm {

struct Document;

// A half-open byte range of the story text.
using ByteRange = std::pair<std::uint64_t, std::uint64_t>;

// Before each breaking pass, on a fresh copy of the paragraph's clusters:
// kinsoku hanging, ideographic spaces as spaces, the line-breaking
// prohibitions (kinsoku, bunri-kinshi, rensuuji) and the desired word
// spacing, letter spacing and glyph scaling.
void adjust_paragraph_clusters(std::vector<ShapedCluster>& clusters, const ParaProps& para);

// The marker context of a paragraph before anything is filled in.
StoryShapeContext new_marker_context();

// --- lists built from the document and composed records -----------------------

// Names of the document's hidden conditions, in document order.
std::vector<std::string> hidden_condition_names(const Document& doc);
// Indices of the frame's lines that stand in `column`.
std::vector<std::size_t> column_lines(const ComposedFrame& frame, std::uint32_t column);
// The column of every line of paragraph `paragraph` in the frame, in line order.
std::vector<std::uint32_t> paragraph_columns(const ComposedFrame& frame, std::uint64_t paragraph);
// Indices of the lines of paragraph `paragraph` that stand in `column`.
std::vector<std::size_t> paragraph_lines_in_column(const ComposedFrame& frame, std::uint64_t paragraph,
                                                   std::uint32_t column);
// Indices (from the line's first cluster) of the spaces that take
// justification: U+0020, U+2002 to U+200A, U+3000 counted as a space; never
// a no-break one.
std::vector<std::size_t> justification_spaces(std::span<const ShapedCluster> line);
// Indices of the gaps after each cluster but the last where letter spacing
// may go; none inside a jidori group.
std::vector<std::size_t> letter_spacing_gaps(std::span<const ShapedCluster> line);
// Each position with the same amount.
std::vector<std::pair<std::size_t, double>> spread_amount_pairs(std::span<const std::size_t> positions,
                                                                double amount);
// The bidi level of each listed cluster, read at the cluster's position in
// its paragraph's bidi text; `fallback` for positions past the levels.
std::vector<std::uint8_t> cluster_levels(std::span<const ShapedCluster> clusters,
                                         std::span<const std::size_t> indices,
                                         std::span<const std::uint8_t> levels, std::uint8_t fallback);
// A short text (a tab leader) as unshaped glyphs of the cluster's face:
// glyph id (0 when the face lacks the character) and advance in points.
std::vector<std::pair<std::uint32_t, double>> plain_glyphs(const ShapedCluster& cluster,
                                                           std::string_view text);
// Copies of the lines of a cell composition whose box ends within the cell
// height (0.01 of slack); a line that does not fit is left out.
std::vector<ComposedLine> fitting_cell_lines(std::span<const ComposedLine> lines, double cell_height);
// The glyphs of a line that stand for story text.
std::vector<GlyphCluster> text_clusters(const ComposedLine& line);
// Indices of the frame's placed notes that stand in `column`.
std::vector<std::size_t> frame_column_notes(const ComposedFrame& frame, std::uint32_t column);
// Byte offsets of every occurrence of `marker` in the text.
std::vector<std::uint64_t> marker_offsets(std::string_view text, char32_t marker);

struct RunningHeaderVariable {
  std::string style;
  bool character = false;  // `style` names a character style
  friend bool operator==(const RunningHeaderVariable&, const RunningHeaderVariable&) = default;
};
// The running-header variables of the document, in order.
std::vector<RunningHeaderVariable> running_header_variables(const Document& doc);

struct CharPosition {
  std::uint64_t offset = 0;  // in the story text
  char32_t ch = 0;
  friend bool operator==(const CharPosition&, const CharPosition&) = default;
};
// Each character of story text [start, end) with its offset.
std::vector<CharPosition> character_positions(std::string_view text, std::uint64_t start, std::uint64_t end);

// --- helpers of shaping and hyphenation -----------------------------------------

// Keeps the break positions p with 0 < p < word length that have no
// apostrophe (U+0027) on either side, shifted by `offset`.
std::vector<std::size_t> hyphen_break_filter(std::span<const std::size_t> candidates,
                                             std::u32string_view word, std::size_t offset);
// The indices of [start, end) whose bit (index mod 64) is set, ascending.
std::vector<std::size_t> mask_positions(std::uint64_t mask, std::size_t start, std::size_t end);
// The indices of [start, end) whose value is odd, ascending.
std::vector<std::size_t> odd_value_positions(std::span<const std::uint8_t> values, std::size_t start,
                                             std::size_t end);
// One flag per character: a, e, i, o, u, y in either case, and any
// alphabetic character from U+00AA up.
std::vector<bool> vowel_flags(std::u32string_view word);
// base + i for every cluster i that stands for text.
std::vector<std::size_t> text_cluster_positions(std::span<const ShapedCluster> clusters, std::size_t base);
// For each range in order, its start and then its end when strictly inside
// (lo, hi); neither sorted nor freed of repeats.
std::vector<std::uint64_t> run_cut_points(std::span<const ByteRange> ranges, std::uint64_t lo,
                                          std::uint64_t hi);

// Character classes the rules above share.
bool is_hyphenation_letter(char32_t c);  // ASCII letter, or alphabetic from U+00AA up
bool is_numeral(char32_t c);             // ASCII digit, or numeric from U+00B2 up

}  // namespace pm
