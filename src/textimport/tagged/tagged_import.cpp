#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <unordered_set>
#include <vector>

#include "base/strings.h"
#include "base/utf8.h"
#include "doc/text/outside_text.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_ops.h"
#include "textimport/tagged/tagged_text.h"
#include "textimport/unicode_space.h"

namespace pm {

namespace {

// The reader looks for marks at the lead byte EE, which U+E000 to U+EFFF
// have in UTF-8.
constexpr bool marks_led_by_ee() {
  for (const StoryMarkRange& r : kStoryMarkRanges)
    if (r.first < 0xE000 || r.last > 0xEFFF) return false;
  return true;
}
static_assert(marks_led_by_ee(), "every mark is three UTF-8 bytes led by EE");

struct TaggedRun {
  std::string text;
  CharFormat format;
};

struct TaggedParagraph {
  std::string style;
  std::vector<TaggedRun> runs;
};

// Style names in the order first met, each once.
struct NameList {
  std::vector<std::string> names;
  std::unordered_set<std::string> seen;

  void add(std::string_view name) {
    if (name.empty()) return;
    if (seen.emplace(name).second) names.emplace_back(name);
  }
};

}  // namespace

std::string decode_tagged_text(std::string_view bytes) {
  if (bytes.size() >= 2 &&
      ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF'))) {
    const bool little = bytes[0] == '\xFF';
    std::string out;
    out.reserve(bytes.size());
    auto unit = [&](std::size_t i) {
      const auto a = static_cast<unsigned char>(bytes[i]);
      const auto b = static_cast<unsigned char>(bytes[i + 1]);
      return static_cast<char32_t>(little ? a | (b << 8) : (a << 8) | b);
    };
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
      char32_t c = unit(i);
      if (c >= 0xD800 && c <= 0xDBFF && i + 3 < bytes.size()) {
        const char32_t low = unit(i + 2);
        if (low >= 0xDC00 && low <= 0xDFFF) {
          c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
          i += 2;
        }
      }
      if (c >= 0xD800 && c <= 0xDFFF) {
        // A lone surrogate as the three bytes that would encode it: no
        // UTF-8, so that the reader mends and counts it, and a style's name
        // holding one stays apart from its twin holding U+FFFD.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
        continue;
      }
      utf8::append(out, c);
    }
    return out;
  }
  std::size_t start = 0;
  while (bytes.substr(start, 3) == "\xEF\xBB\xBF") start += 3;
  return std::string(bytes.substr(start));
}

bool is_tagged_text(std::string_view bytes) {
  const std::string text = utf8::sanitize(decode_tagged_text(bytes.substr(0, 64)));
  const std::string_view s = trim_leading_unicode_space(text);
  return s.starts_with("<ASCII-") || s.starts_with("<UNICODE-") || s.starts_with("<ANSI-");
}

Result<ImportedText, TextImportError> import_tagged_text(std::string_view bytes) {
  const std::string text = decode_tagged_text(bytes);
  const std::uint64_t allowed_paragraphs = imported_paragraphs_allowed(text.size(), kTaggedBytesPerParagraph);
  std::vector<TaggedParagraph> paras(1);
  CharFormat current = char_format_default();
  NameList para_names;
  NameList char_names;
  std::uint32_t dropped = 0;
  std::size_t replaced = 0;           // marks from the file, each now U+FFFD
  std::size_t invalid = 0;            // invalid UTF-8 sequences, each now U+FFFD
  std::optional<std::uint32_t> high;  // a high surrogate tag waiting for its pair

  auto add_text = [&](std::string_view s) {
    std::string lone;
    if (high) {
      high.reset();
      lone = cat("\uFFFD", s);
      s = lone;
    }
    TaggedParagraph& p = paras.back();
    if (p.runs.empty() || !(p.runs.back().format == current))
      p.runs.push_back(TaggedRun{std::string(s), current});
    else
      p.runs.back().text += s;
  };
  auto line_end = [&] {
    if (high) add_text("");
    if (paras.size() == 1 && paras[0].runs.empty()) return;
    TaggedParagraph next;
    next.style = paras.back().style;
    paras.push_back(std::move(next));
  };
  const auto mended = [&](std::string_view value) {
    std::string out(value);
    invalid += mend_invalid_utf8(out);
    return out;
  };
  auto tag = [&](std::string_view content) {
    const std::size_t colon = content.find(':');
    const std::string_view name = content.substr(0, colon);
    const std::string_view value =
        colon == std::string_view::npos ? std::string_view() : content.substr(colon + 1);
    if (name.starts_with("0x")) {
      std::string_view digits = name.substr(2);
      if (digits.starts_with('+')) digits.remove_prefix(1);
      std::uint32_t code = 0;
      auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), code, 16);
      if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || code >= 0x110000)
        return;
      if (code >= 0xDC00 && code <= 0xDFFF && high) {
        const std::uint32_t joined = 0x10000 + ((*high - 0xD800) << 10) + (code - 0xDC00);
        high.reset();
        add_text(utf8::encode(joined));
      } else if (code >= 0xD800 && code <= 0xDBFF) {
        if (high) add_text("");
        high = code;
      } else if (code >= 0xDC00 && code <= 0xDFFF) {
        add_text("\uFFFD");
      } else if (is_reserved_mark(code) && !is_tagged_own_mark(code)) {
        ++replaced;
        add_text("\uFFFD");
      } else {
        add_text(utf8::encode(code));
      }
    } else if (name == "ParaStyle") {
      // A style's name as the file gives it: the place mends it where it
      // makes a style.
      const std::string v(trim_unicode_space(value));
      para_names.add(v);
      paras.back().style = v;
    } else if (name == "CharStyle") {
      const std::string v(trim_unicode_space(value));
      if (v.empty()) {
        current.style = "[None]";
      } else {
        current.style = v;
        char_names.add(v);
      }
    } else if (name == "cFont") {
      current.over.fontFamily = value.empty() ? std::nullopt : std::optional<std::string>(mended(value));
    } else if (name == "cTypeface") {
      current.over.fontStyle = value.empty() ? std::nullopt : std::optional<std::string>(mended(value));
    } else if (name == "cSize") {
      const std::string_view v = trim_unicode_space(value);
      double size = 0;
      auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), size);
      current.over.size = !v.empty() && ec == std::errc() && end == v.data() + v.size()
                              ? std::optional<double>(size)
                              : std::nullopt;
    } else if (name == "DefineParaStyle" || name == "DefineCharStyle") {
      const std::string v(trim_unicode_space(value.substr(0, value.find('='))));
      (name == "DefineParaStyle" ? para_names : char_names).add(v);
    } else if (name.starts_with("ASCII-") || name.starts_with("UNICODE-") || name.starts_with("ANSI-") ||
               name == "Version") {
    } else {
      ++dropped;
    }
  };

  // A character as it stands in the file is outside text: a mark there
  // becomes U+FFFD; only the writer's own code tags above bring marks.
  const auto add_literal = [&](std::size_t at) {
    const utf8::Decoded d = utf8::decode(text, at);
    // Every mark is three UTF-8 bytes led by EE.
    if (static_cast<unsigned char>(text[at]) == 0xEE && is_reserved_mark(d.cp)) {
      ++replaced;
      add_text("\uFFFD");
    } else if (d.cp == utf8::kReplacement &&
               !utf8::is_encoding_of(std::string_view(text).substr(at, d.size), d.cp)) {
      ++invalid;
      add_text("\uFFFD");
    } else {
      add_text(std::string_view(text).substr(at, d.size));
    }
    return d.size;
  };

  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      i += c == '\r' && i + 1 < n && text[i + 1] == '\n' ? 2 : 1;
      line_end();
      if (paras.size() > allowed_paragraphs)
        return Err(TextImportError::unreadable(
            too_many_paragraphs_text("the file", std::nullopt, allowed_paragraphs)));
    } else if (c == '<') {
      std::size_t j = i;
      std::size_t depth = 0;
      for (; j < n; ++j) {
        if (text[j] == '\\') {
          ++j;
        } else if (text[j] == '<') {
          ++depth;
        } else if (text[j] == '>') {
          if (--depth == 0) break;
        }
      }
      const std::size_t end = std::min(j, n);
      tag(std::string_view(text).substr(i + 1, end > i + 1 ? end - i - 1 : 0));
      i = end < n ? end + 1 : n;
    } else if (c == '\\') {
      if (i + 1 < n) {
        i += 1 + add_literal(i + 1);
      } else {
        add_text("\\");
        ++i;
      }
    } else {
      i += add_literal(i);
    }
  }

  if (high) add_text("");
  ImportedText out;
  if (dropped > 0) out.notices.push_back(cat(dropped, " formatting tag(s) not kept"));
  Story story = story_new(0);
  for (std::size_t k = 0; k < paras.size(); ++k) {
    if (k > 0) import_append_text(story, "\n", last_run_format(story));
    for (TaggedRun& run : paras[k].runs) import_append_text(story, run.text, run.format);
    if (!paras[k].style.empty())
      story.paras.edit_at(story.paras.size() - 1, [&](ParaFormat& f) { f.style = paras[k].style; });
  }
  if (replaced > 0) out.notices.push_back(reserved_marks_warning(replaced));
  if (invalid > 0) out.notices.push_back(invalid_utf8_warning(invalid));
  out.story = std::move(story);
  for (std::string& name : para_names.names)
    out.paragraphStyles.push_back(ImportedStyle{std::move(name), {}, {}, {}});
  for (std::string& name : char_names.names)
    out.characterStyles.push_back(ImportedStyle{std::move(name), {}, {}, {}});
  return out;
}

}  // namespace pm
