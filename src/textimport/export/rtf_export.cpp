#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "base/strings.h"
#include "base/utf8.h"
#include "doc/story_marks.h"
#include "doc/text/paragraph_bound.h"
#include "doc/text/resolve.h"
#include "doc/text/story_ops.h"
#include "textimport/export/text_export.h"

namespace pm {

namespace {

struct RtfRun {
  std::size_t start = 0;
  std::size_t end = 0;
  CharProps props;
};

struct RtfParagraph {
  ParaProps para;
  CharProps base;
  std::vector<RtfRun> runs;
  std::optional<Id> table;
};

std::int64_t rtf_round(double v) {
  if (std::isnan(v)) return 0;
  const double r = std::round(v);
  if (r >= 9.2233720368547748e18) return std::numeric_limits<std::int64_t>::max();
  if (r <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(r);
}

void rtf_escape(std::string_view text, std::string& out) {
  for (std::size_t p = 0; p < text.size();) {
    const utf8::Decoded d = utf8::decode(text, p);
    p += d.size;
    const char32_t c = d.cp;
    if (c == '\\' || c == '{' || c == '}') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\t') {
      out += "\\tab ";
    } else if (c == 0x2028) {
      out += "\\line ";
    } else if (c > 0x7F) {
      auto unit = [&](std::uint32_t u) {
        out += cat("\\u", static_cast<std::int16_t>(static_cast<std::uint16_t>(u)), "?");
      };
      if (c > 0xFFFF) {
        unit(0xD800 + ((c - 0x10000) >> 10));
        unit(0xDC00 + ((c - 0x10000) & 0x3FF));
      } else {
        unit(c);
      }
    } else {
      out += static_cast<char>(c);
    }
  }
}

std::size_t font_number(std::vector<std::string>& fonts, const std::string& family) {
  auto it = std::find(fonts.begin(), fonts.end(), family);
  if (it != fonts.end()) return static_cast<std::size_t>(it - fonts.begin());
  fonts.push_back(family);
  return fonts.size() - 1;
}

std::string_view rtf_align_word(Align a) {
  switch (a) {
    case Align::Left:
      return "\\ql";
    case Align::Center:
      return "\\qc";
    case Align::Right:
      return "\\qr";
    default:
      return "\\qj";
  }
}

}  // namespace

Result<std::string> export_rtf(const Document& doc, const Story& story, std::vector<std::string>* warnings) {
  StoryKindCounts counts{};
  count_run_kinds(doc, story, kRtfStoryKinds, counts);
  const StoryMarkTexts marks(doc, story);
  const Styles& styles = *doc.styles;
  const auto ranges = story_paragraph_ranges(story);
  std::vector<RtfParagraph> paras;
  std::vector<std::string> fonts;
  paras.reserve(ranges.size());
  std::size_t run_index = 0;
  std::size_t run_offset = 0;
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    const ParaFormat format = i < story.paras.size() ? story.paras[i] : para_format_default();
    ResolvedPara resolved = resolve_para_format(styles, format);
    RtfParagraph p{std::move(resolved.para), std::move(resolved.chars), {}, format.table};
    const auto [ps, pe] = ranges[i];
    // Runs ending before this paragraph are passed for good.
    while (run_index < story.chars.size() && run_offset + story.chars[run_index].len <= ps) {
      run_offset += static_cast<std::size_t>(story.chars[run_index].len);
      ++run_index;
    }
    std::size_t offset = run_offset;
    for (std::size_t k = run_index; k < story.chars.size() && offset < pe; ++k) {
      const CharRun& run = story.chars[k];
      const std::size_t s = std::max(offset, ps);
      const std::size_t e = std::min<std::size_t>(offset + static_cast<std::size_t>(run.len), pe);
      offset += static_cast<std::size_t>(run.len);
      if (s >= e) continue;
      CharProps props = resolve_char_format(styles, p.base, run);
      if (hidden_by_conditions(doc, props.conditions) || props.change == ChangeMark::Deleted) continue;
      font_number(fonts, props.fontFamily);
      p.runs.push_back(RtfRun{s, e, std::move(props)});
    }
    if (p.runs.empty()) font_number(fonts, p.base.fontFamily);
    paras.push_back(std::move(p));
  }

  std::string out = "{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0\n{\\fonttbl";
  for (std::size_t f = 0; f < fonts.size(); ++f) {
    out += cat("{\\f", f, "\\fnil ");
    rtf_escape(fonts[f], out);
    out += ";}";
  }
  out += "}\n";
  // Each paragraph measured in the bytes of text its reader takes back:
  // what rtf_escape is given, before its escapes.
  WrittenParagraphs written;
  written.enter(WrittenParagraphs::Kind::Story, story.id);
  for (const RtfParagraph& p : paras) {
    std::uint64_t text_bytes = 0;  // of the paragraph's own characters, added as it ends
    out += cat("\\pard", rtf_align_word(p.para.align), "\\li", rtf_round(p.para.leftIndent * 20), "\\ri",
               rtf_round(p.para.rightIndent * 20), "\\fi", rtf_round(p.para.firstLineIndent * 20), "\\sb",
               rtf_round(p.para.spaceBefore * 20), "\\sa", rtf_round(p.para.spaceAfter * 20));
    if (p.runs.empty())
      out +=
          cat("\\plain\\f", font_number(fonts, p.base.fontFamily), "\\fs", rtf_round(p.base.size * 2), " ");
    for (const RtfRun& run : p.runs) {
      const CharProps& c = run.props;
      const std::string face = to_lower_ascii(c.fontStyle);
      out += cat("{\\plain\\f", font_number(fonts, c.fontFamily), "\\fs", rtf_round(c.size * 2));
      if (face.find("bold") != std::string::npos || face.find("black") != std::string::npos ||
          face.find("heavy") != std::string::npos || face.find("semibold") != std::string::npos)
        out += "\\b";
      if (face.find("italic") != std::string::npos || face.find("oblique") != std::string::npos) out += "\\i";
      if (c.underline) out += "\\ul";
      if (c.strikethrough) out += "\\strike";
      if (c.position == Position::Superscript || c.position == Position::OtSuperscript) out += "\\super";
      if (c.position == Position::Subscript || c.position == Position::OtSubscript) out += "\\sub";
      out += ' ';
      for (std::size_t q = run.start; q < run.end;) {
        const utf8::Decoded d = utf8::decode(story.text, q);
        const std::size_t at = q;
        q += d.size;
        const char32_t ch = d.cp;
        const StoryKind kind = story_kind_of_mark(ch);
        if (kind == static_cast<StoryKind>(kStoryKindCount)) {
          if (ch < 0xE000 || ch > 0xE0FF) {
            rtf_escape(std::string_view(story.text).substr(at, d.size), out);
            text_bytes += d.size;
          }
          continue;
        }
        // A named kind is counted; what stands in for it is still written
        // (nothing for a kind left out).
        if (kind_named(kRtfStoryKinds, kind)) ++counts[static_cast<std::size_t>(kind)];
        if (kind != StoryKind::Table) {
          const std::string shown = marks.text(kind, ch, at);
          rtf_escape(shown, out);
          written.add(shown.size());
          if (!shown.empty() && (kind == StoryKind::Variable || kind == StoryKind::Xref))
            written.grew(kind == StoryKind::Variable ? WrittenGrowth::Variable : WrittenGrowth::Xref);
          continue;
        }
        if (p.table)
          if (auto it = story.tables.find(*p.table); it != story.tables.end()) {
            const auto cell_text = [&](const Story& cell) {
              return story_plain_text(doc, cell, kRtfStoryKinds, counts, "\n");
            };
            const auto rows = table_row_texts(*it->second, 0, it->second->rows.size(), cell_text);
            std::string joined;
            for (std::size_t r = 0; r < rows.size(); ++r) {
              if (r > 0) joined += "\u2028";
              joined += rows[r];
            }
            rtf_escape(joined, out);
            written.add(joined.size(), WrittenGrowth::TableRows);
          }
      }
      out += '}';
    }
    out += "\\par\n";
    written.add(text_bytes);
    written.end();
  }
  if (written.fault()) return Err(too_long_written_text_error(written));
  out += '}';
  name_kinds_left_out(kRtfStoryKinds, counts, warnings);
  return out;
}

}  // namespace pm
