#pragma once
// Generated text and page sizes the benchmarks share.

#include <iterator>
#include <string>
#include <string_view>

namespace pm::bench {

inline constexpr double kA4Width = 595.276, kA4Height = 841.89;

// `bytes` of body text in paragraphs of about 600 bytes.
inline std::string body_text(std::size_t bytes) {
  static const char* const words[] = {"composition", "of",        "the",  "frame",    "chain",
                                      "threaded",    "story",     "and",  "columns",  "with",
                                      "lines",       "justified", "text", "paragraph"};
  std::string text;
  std::size_t w = 0, para = 0;
  while (text.size() < bytes) {
    if (para > 600) {
      text += '\n';
      para = 0;
    } else if (!text.empty() && text.back() != '\n') {
      text += ' ';
    }
    const std::string_view word = words[(w * 7 + w / 3) % std::size(words)];
    text += word;
    para += word.size() + 1;
    ++w;
  }
  return text;
}

}  // namespace pm::bench
