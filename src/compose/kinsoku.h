#pragma once
// Character sets of CJK line breaking: the built-in kinsoku sets (characters
// that may not start or end a line) and the CJK, Hangul and ideograph ranges
// the break rule looks at. These are fixed and are not a paragraph's own
// kinsoku settings.

#include <cstdint>
#include <string_view>

namespace pm {

// Characters that may not begin a line.
inline constexpr std::string_view KINSOKU_NO_START =
    "、。，．・：；？！ー）」』】〕〉》｝］〙〗ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ々〻ゝゞヽヾ!),.:;"
    "?]}";
// Characters that may not end a line.
inline constexpr std::string_view KINSOKU_NO_END = "（「『【〔〈《｛［〘〖([{";

bool in_kinsoku_no_start(std::uint32_t ch);
bool in_kinsoku_no_end(std::uint32_t ch);

bool is_cjk_char(std::uint32_t ch);
bool is_hangul_char(std::uint32_t ch);
bool is_ideograph_char(std::uint32_t ch);

// The CJK break rule between a character a before a possible break and b
// after it. A CJK character is Korean-bound when it is Hangul, or an
// ideograph set in Korean (a_korean / b_korean: the cluster's language has
// the primary subtag "ko").
bool cjk_break_allowed_chars(std::uint32_t a, bool a_korean, std::uint32_t b, bool b_korean,
                             bool korean_char_breaks);

}  // namespace pm
