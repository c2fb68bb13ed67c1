#include "compose/overlays.h"

#include <unicode/uchar.h>

#include <algorithm>

#include "base/utf8.h"
#include "compose/grep_styles.h"
#include "doc/text/text_unicode.h"

namespace pm {

namespace {

bool is_alphabetic(char32_t c) { return u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC); }

bool is_numeric(char32_t c) {
  const auto type = u_charType(UChar32(c));
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

bool lists(std::string_view chars, char32_t c) {
  for (auto [o, cp] : utf8::chars(chars))
    if (cp == c) return true;
  return false;
}

bool is_space(char32_t c) { return c != kNoNeighbour && is_unicode_white_space(c); }

struct DelimiterTest {
  char32_t prev, c, next;
  bool operator()(const UntilSentences&) const {
    return (c == '.' || c == '!' || c == '?') && (next == kNoNeighbour || is_space(next));
  }
  bool operator()(const UntilWords&) const { return is_space(c) && prev != kNoNeighbour && !is_space(prev); }
  bool operator()(const UntilCharacters&) const { return c != '\n'; }
  bool operator()(const UntilLetters&) const { return is_alphabetic(c); }
  bool operator()(const UntilDigits&) const { return is_numeric(c); }
  bool operator()(const UntilTab&) const { return c == '\t'; }
  bool operator()(const UntilForcedLineBreak&) const { return c == 0x2028; }
  bool operator()(const UntilEmSpace&) const { return c == 0x2003; }
  bool operator()(const UntilEnSpace&) const { return c == 0x2002; }
  bool operator()(const UntilChars& u) const { return lists(u.value, c); }
};

// Where the nested style starting at `cursor` ends.
std::uint64_t nested_end(const NestedStyle& style, std::string_view text, std::uint64_t cursor,
                         std::uint64_t content_end) {
  const std::uint32_t wanted = std::max<std::uint32_t>(style.count, 1);
  std::uint32_t seen = 0;
  char32_t prev = kNoNeighbour;
  for (std::uint64_t o = cursor; o < content_end;) {
    const auto d = utf8::decode(text, o);
    const std::uint64_t after = o + d.size;
    const char32_t next = after < content_end ? utf8::decode(text, after).cp : kNoNeighbour;
    if (nested_delimiter_at(style.until, prev, d.cp, next) && ++seen == wanted)
      return style.through ? after : o;
    prev = d.cp;
    o = after;
  }
  return content_end;
}

}  // namespace

bool nested_delimiter_at(const NestedUntil& until, char32_t prev, char32_t c, char32_t next) {
  return std::visit(DelimiterTest{prev, c, next}, until);
}

std::uint64_t overlay_content_end(std::string_view text, std::uint64_t para_start, std::uint64_t para_end) {
  std::uint64_t end = std::min<std::uint64_t>(para_end, text.size());
  while (end > para_start && text[end - 1] == '\n') --end;
  return end;
}

std::vector<StyleOverlay> apply_style_overlays(std::string_view text, std::uint64_t para_start,
                                               std::uint64_t para_end, const std::vector<NestedStyle>& nested,
                                               const std::vector<GrepStyle>& grep) {
  std::vector<StyleOverlay> out;
  if (para_start > text.size()) return out;
  const std::uint64_t content_end = overlay_content_end(text, para_start, para_end);

  // Nested stretches follow each other from the paragraph start; a style
  // with no name still uses up its stretch.
  std::uint64_t cursor = para_start;
  for (const NestedStyle& style : nested) {
    if (cursor >= content_end) break;
    const std::uint64_t end = nested_end(style, text, cursor, content_end);
    if (cursor < end && !style.style.empty()) out.push_back({cursor, end, style.style});
    cursor = end;
  }

  for (const GrepStyle& g : grep) (void)apply_grep_style(g, text, para_start, content_end, out);
  return out;
}

std::vector<StyleOverlay> nested_line_style_overlays(const std::vector<NestedLineStyle>& styles,
                                                     std::span<const std::size_t> line_ends,
                                                     std::span<const std::uint64_t> cluster_offsets,
                                                     std::uint64_t para_start, std::uint64_t para_end) {
  std::vector<StyleOverlay> out;
  const std::uint64_t line_count = line_ends.size();
  // The text offset where line `line` ends, or the paragraph end.
  auto end_of_line = [&](std::uint64_t line) -> std::uint64_t {
    if (line < line_count && line_ends[line] < cluster_offsets.size())
      return cluster_offsets[line_ends[line]];
    return para_end;
  };
  std::uint64_t consumed = 0;
  for (const NestedLineStyle& style : styles) {
    if (consumed >= line_count || style.lines == 0) break;
    const std::uint64_t first = consumed;
    consumed = first + style.lines;
    if (style.style.empty() || style.style == "[None]") continue;
    const std::uint64_t start = first == 0 ? para_start : end_of_line(first - 1);
    const std::uint64_t end = std::max(end_of_line(consumed - 1), start);
    out.push_back({start, end, style.style});
  }
  return out;
}

}  // namespace pm
