// Transparency groups blend in CMYK for print: the writer's RGB group
// dictionaries are rewritten in the finished file to the same length, so
// the cross-reference table stays valid and no update is needed.

#include <array>
#include <charconv>
#include <cstring>
#include <string_view>
#include <vector>

#include "pdf/finish.h"
#include "pdf/pdf_bytes.h"

namespace pm::pdf {

namespace {

struct GroupRewrite {
  std::string_view from;
  std::string_view to;  // padded with spaces to the length of `from`
};

// The two forms the writer uses for its groups; /Type/Group is optional and
// dropped to make room for the longer colour-space name.
constexpr std::array<GroupRewrite, 2> kRewrites{{
    {"/Group<</Type/Group/S/Transparency/I true/CS/DeviceRGB>>",
     "/Group<</S/Transparency/I true/CS/DeviceCMYK>>          "},
    {"/Group<</Type/Group/S/Transparency/CS/DeviceRGB>>",
     "/Group<</S/Transparency/CS/DeviceCMYK>>          "},
}};
static_assert(kRewrites[0].from.size() == kRewrites[0].to.size());
static_assert(kRewrites[1].from.size() == kRewrites[1].to.size());

// An unsigned decimal, optionally with a leading "+".
std::optional<std::size_t> parse_unsigned(std::string_view token) {
  if (!token.empty() && token.front() == '+') token.remove_prefix(1);
  if (token.empty()) return std::nullopt;
  std::size_t value = 0;
  auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
  if (ec != std::errc() || end != token.data() + token.size()) return std::nullopt;
  return value;
}

std::vector<std::string_view> split_tokens(std::string_view text) {
  std::vector<std::string_view> tokens;
  std::size_t i = 0;
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; };
  while (i < text.size()) {
    while (i < text.size() && space(text[i])) ++i;
    std::size_t start = i;
    while (i < text.size() && !space(text[i])) ++i;
    if (i > start) tokens.push_back(text.substr(start, i - start));
  }
  return tokens;
}

struct Range {
  std::size_t begin;
  std::size_t end;
};

// The dictionary part of every in-use object of the last cross-reference
// table (up to "stream", else up to "endobj"), or none when the table
// cannot be read.
std::optional<std::vector<Range>> object_ranges(std::string_view file) {
  if (file.size() <= 8) return std::nullopt;
  std::size_t sx = file.rfind("startxref");
  if (sx == std::string_view::npos) return std::nullopt;
  auto xref = number_after_key(file.substr(sx), "startxref");
  if (!xref || *xref > file.size() || file.size() - *xref < 7) return std::nullopt;
  if (file.substr(*xref, 4) != "xref") return std::nullopt;
  std::size_t trailer = file.find("trailer", *xref);
  if (trailer == std::string_view::npos || trailer < *xref + 4) return std::nullopt;
  std::vector<std::string_view> tokens = split_tokens(file.substr(*xref + 4, trailer - *xref - 4));

  std::vector<Range> ranges;
  std::size_t t = 0;
  while (t + 1 < tokens.size()) {
    auto count = parse_unsigned(tokens[t + 1]);
    if (!count) return std::nullopt;
    t += 2;
    for (std::size_t e = 0; e < *count; ++e, t += 3) {
      if (t + 3 > tokens.size()) return std::nullopt;
      if (tokens[t + 2] != "n") continue;
      auto offset = parse_unsigned(tokens[t]);
      if (!offset) return std::nullopt;
      std::size_t endobj = file.find("endobj", *offset);
      if (endobj == std::string_view::npos) return std::nullopt;
      std::size_t stream = file.substr(0, endobj).find("stream", *offset);
      ranges.push_back({*offset, stream == std::string_view::npos ? endobj : stream});
    }
  }
  return ranges;
}

}  // namespace

std::size_t make_page_groups_cmyk(Bytes& bytes) {
  std::string_view file = as_text(bytes);
  auto ranges = object_ranges(file);
  if (!ranges) return 0;
  std::size_t count = 0;
  for (const Range& r : *ranges) {
    std::string_view window = file.substr(0, r.end);
    for (const GroupRewrite& rw : kRewrites) {
      std::size_t at = r.begin;
      while (true) {
        at = window.find(rw.from, at);
        if (at == std::string_view::npos) break;
        std::memcpy(bytes.data() + at, rw.to.data(), rw.to.size());
        at += rw.to.size();
        ++count;
      }
    }
  }
  return count;
}

}  // namespace pm::pdf
