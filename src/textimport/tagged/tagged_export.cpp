#include <cstdio>
#include <utility>

#include "base/strings.h"
#include "base/utf8.h"
#include "doc/story_marks.h"
#include "doc/text/paragraph_bound.h"
#include "doc/text/story_ops.h"
#include "textimport/export/text_export.h"
#include "textimport/tagged/tagged_text.h"

namespace pm {

namespace {

std::string tagged_name(std::string_view name) {
  std::string out;
  for (char c : name)
    if (c != '<' && c != '>' && c != ':') out += c;
  return out;
}

void tagged_code_unit(std::uint32_t unit, std::string& out) {
  char buf[12];
  std::snprintf(buf, sizeof buf, "<0x%04X>", unit);
  out += buf;
}

// Whether the run sets what the writer has no tag for, beyond the kinds
// named on their own; conditions and change marks decide what is written.
bool has_other_char_attrs(const CharAttrs& a) {
  CharAttrs rest = a;
  rest.fontFamily.reset();
  rest.fontStyle.reset();
  rest.size.reset();
  rest.underline.reset();
  rest.strikethrough.reset();
  rest.position.reset();
  rest.conditions.reset();
  rest.change.reset();
  rest.xmlTag.reset();
  return rest != CharAttrs{};
}

void tagged_chars(std::string_view text, std::string& out) {
  for (std::size_t q = 0; q < text.size();) {
    const utf8::Decoded d = utf8::decode(text, q);
    q += d.size;
    const char32_t c = d.cp;
    if (c == '<' || c == '>' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if ((c >= 0x20 && c <= 0x7E) || c == '\t') {
      out += static_cast<char>(c);
    } else if (c > 0xFFFF) {
      tagged_code_unit(0xD800 + ((c - 0x10000) >> 10), out);
      tagged_code_unit(0xDC00 + ((c - 0x10000) & 0x3FF), out);
    } else {
      tagged_code_unit(c, out);
    }
  }
}

// The named kinds' counts of `all` for the kinds `keep` accepts, zero for
// the rest.
template <class Keep>
StoryKindCounts counts_of(const StoryKindCounts& all, Keep keep) {
  StoryKindCounts out{};
  for (std::size_t k = 0; k < kStoryKindCount; ++k)
    if (keep(static_cast<StoryKind>(k))) out[k] = all[k];
  return out;
}

}  // namespace

Result<std::string> export_tagged_text(const Document& doc, const Story& story,
                                       std::vector<std::string>* warnings) {
  StoryKindCounts counts{};
  count_run_kinds(doc, story, kTaggedTextStoryKinds, counts);
  const StoryMarkTexts marks(doc, story);
  std::uint64_t underlined = 0;
  std::uint64_t struck = 0;
  std::uint64_t shifted = 0;
  std::uint64_t otherChars = 0;
  std::uint64_t paraAttrs = 0;
  std::string out = "<ASCII-WIN>\r\n<Version:7>\r\n";
  const auto ranges = story_paragraph_ranges(story);
  std::size_t run_index = 0;
  std::size_t run_offset = 0;
  // Each paragraph measured in the bytes of text its reader takes back:
  // what tagged_chars is given, before its character codes.
  WrittenParagraphs written;
  written.enter(WrittenParagraphs::Kind::Story, story.id);
  std::uint64_t text_bytes = 0;  // of the paragraph's own characters, added as it ends
  const auto end_paragraph = [&] {
    written.add(std::exchange(text_bytes, 0));
    written.end();
  };
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    if (i > 0) {
      end_paragraph();
      out += "\r\n";
    }
    const ParaFormat format = i < story.paras.size() ? story.paras[i] : para_format_default();
    out += cat("<ParaStyle:", tagged_name(format.style), ">");
    if (format.para != ParaAttrs{} || format.chars != CharAttrs{}) ++paraAttrs;
    const auto [ps, pe] = ranges[i];
    while (run_index < story.chars.size() && run_offset + story.chars[run_index].len <= ps &&
           story.chars[run_index].len > 0) {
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
      const CharAttrs& a = run.format.over;
      if (a.conditions && hidden_by_conditions(doc, *a.conditions)) continue;
      if (a.change == ChangeMark::Deleted) continue;
      std::vector<std::string_view> open;
      if (run.format.style != "[None]") {
        out += cat("<CharStyle:", tagged_name(run.format.style), ">");
        open.push_back("CharStyle");
      }
      if (a.fontFamily) {
        out += cat("<cFont:", tagged_name(*a.fontFamily), ">");
        open.push_back("cFont");
      }
      if (a.fontStyle) {
        out += cat("<cTypeface:", tagged_name(*a.fontStyle), ">");
        open.push_back("cTypeface");
      }
      if (a.underline.value_or(false)) ++underlined;
      if (a.strikethrough.value_or(false)) ++struck;
      if (a.position.value_or(Position::Normal) != Position::Normal) ++shifted;
      if (has_other_char_attrs(a)) ++otherChars;
      if (a.size) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.6f", *a.size);
        out += cat("<cSize:", buf, ">");
        open.push_back("cSize");
      }
      for (std::size_t q = s; q < e;) {
        const utf8::Decoded d = utf8::decode(story.text, q);
        const std::size_t at = q;
        q += d.size;
        const StoryKind kind = story_kind_of_mark(d.cp);
        if (kind != static_cast<StoryKind>(kStoryKindCount)) {
          if (kind_named(kTaggedTextStoryKinds, kind)) {
            // A variable and a cross-reference go as their text; any other
            // named kind's marker goes with it: the reader would take it
            // for a character from outside.
            ++counts[static_cast<std::size_t>(kind)];
            if (kind == StoryKind::Variable || kind == StoryKind::Xref) {
              const std::string shown = marks.text(kind, d.cp, at);
              tagged_chars(shown, out);
              written.add(shown.size());
              if (!shown.empty())
                written.grew(kind == StoryKind::Variable ? WrittenGrowth::Variable : WrittenGrowth::Xref);
            }
            continue;
          }
        }
        tagged_chars(std::string_view(story.text).substr(at, d.size), out);
        text_bytes += d.size;
      }
      for (auto it = open.rbegin(); it != open.rend(); ++it) out += cat("<", *it, ":>");
    }
  }
  end_paragraph();
  if (written.fault()) return Err(Error{cat("the text was not written: ", *written.fault())});
  if (warnings) {
    const auto contents = [](StoryKind k) {
      return k == StoryKind::Table || k == StoryKind::Footnote || k == StoryKind::Endnote;
    };
    name_kinds_left_out(kTaggedTextStoryKinds, counts_of(counts, contents), warnings);
    if (underlined > 0)
      warnings->push_back(
          cat("Underline on ", underlined, " run(s) was left out: tagged text holds no underline."));
    if (struck > 0)
      warnings->push_back(
          cat("Strikethrough on ", struck, " run(s) was left out: tagged text holds no strikethrough."));
    if (shifted > 0)
      warnings->push_back(cat("Superscript and subscript on ", shifted,
                              " run(s) were left out: tagged text holds no superscript or subscript."));
    if (otherChars > 0)
      warnings->push_back(
          cat("Other character attributes on ", otherChars,
              " run(s) were left out: tagged text keeps only their font, typeface and size."));
    if (paraAttrs > 0)
      warnings->push_back(cat("The paragraph attributes of ", paraAttrs,
                              " paragraph(s) were left out: tagged text keeps only their paragraph style."));
    name_kinds_left_out(kTaggedTextStoryKinds, counts_of(counts, [&](StoryKind k) { return !contents(k); }),
                        warnings);
  }
  return out;
}

}  // namespace pm
