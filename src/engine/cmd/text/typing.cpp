#include "engine/cmd/text/typing.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/utf8.h"
#include "doc/edit/xref_ops.h"
#include "doc/text/language.h"
#include "doc/text/outside_text.h"
#include "doc/text/resolve.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_ops.h"
#include "doc/text/text_unicode.h"
#include "engine/args.h"
#include "engine/cmd/shared/table_nav.h"
#include "engine/edit.h"
#include "engine/engine.h"

namespace pm {

namespace {

using json::Value;

constexpr std::string_view kTableAnchor = "\xEE\x80\x89";  // U+E009

bool ascii_alnum(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool is_letter(char32_t c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  return c >= 0xAA && u_isUAlphabetic(static_cast<UChar32>(c));
}

bool is_upper_letter(char32_t c) {
  if (c >= 'A' && c <= 'Z') return true;
  return c >= 0xC0 && u_isUUppercase(static_cast<UChar32>(c));
}

bool is_ascii_punct(char32_t c) {
  return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
         (c >= 0x7B && c <= 0x7E);
}

bool ascii_iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string capitalize_first(std::string_view text) {
  if (text.empty()) return {};
  const utf8::Decoded d = utf8::decode(text, 0);
  return case_mapping(d.cp, true) + std::string(text.substr(d.size));
}

bool opening_context(char32_t p) {
  return is_unicode_white_space(p) || p == U'(' || p == U'[' || p == U'{' || p == 0x2013 || p == 0x2014;
}

char32_t char_before(std::string_view text, std::size_t offset) {
  if (offset == 0 || text.empty()) return U' ';
  offset = utf8::floor_char_boundary(text, std::min(offset, text.size()));
  if (offset == 0) return U' ';
  return utf8::decode(text, utf8::prev_char(text, offset)).cp;
}

std::size_t typing_clamp_floor(std::string_view text, std::size_t offset) {
  return utf8::floor_char_boundary(text, std::min(offset, text.size()));
}

// The language of the text at the selection's start.
std::optional<std::string> language_at(const Document& doc, const Story& story, std::size_t start) {
  if (story.paras.empty()) return std::nullopt;
  start = typing_clamp_floor(story.text, start);
  const std::size_t para = std::min(count_lf(story.text, start), story.paras.size() - 1);
  const ResolvedPara resolved = resolve_para_format(*doc.styles, story.paras[para]);
  const CharFormat* format = run_format_at_caret(story, start);
  return resolve_char_format(*doc.styles, resolved.chars, format ? *format : shared_char_format_default())
      .language;
}

bool typing_true_arg(const Value& args, std::string_view key) {
  const Value* v = json_object_get(args, key);
  return v && v->is_bool() && v->as_bool();
}

// Replaces the word before the caret when the list knows it; returns the
// caret after the replacement. The list is the user's (a settings file, a
// script's prefs.set): its text is outside text, and the marks it holds,
// counted into `replaced`, make none.
std::optional<std::size_t> autocorrect_word(Story& story, std::size_t caret,
                                            const std::vector<AutocorrectPair>& list, std::size_t& replaced) {
  const std::string_view text = story.text;
  std::size_t word = caret;
  while (word > 0) {
    const std::size_t prev = utf8::prev_char(text, word);
    if (!is_letter(utf8::decode(text, prev).cp)) break;
    word = prev;
  }
  if (word == caret) return std::nullopt;
  const std::string_view typed = text.substr(word, caret - word);
  for (const auto& [from, to] : list) {
    if (!ascii_iequal(from, typed)) continue;
    std::string replacement = is_upper_letter(utf8::decode(typed, 0).cp) ? capitalize_first(to) : to;
    const OutsideTextMends mends = mend_outside_text(replacement, true);
    replaced += mends.marks;
    story_replace_text(story, word, caret, replacement);
    return word + replacement.size();
  }
  return std::nullopt;
}

}  // namespace

std::string case_mapping(char32_t c, bool upper) {
  UChar src[2];
  int32_t n = 0;
  U16_APPEND_UNSAFE(src, n, static_cast<UChar32>(c));
  UChar dst[8];
  UErrorCode status = U_ZERO_ERROR;
  const int32_t len =
      upper ? u_strToUpper(dst, 8, src, n, "", &status) : u_strToLower(dst, 8, src, n, "", &status);
  if (U_FAILURE(status)) return utf8::encode(c);
  std::string out;
  for (int32_t i = 0; i < len;) {
    UChar32 cp;
    U16_NEXT(dst, i, len, cp);
    utf8::append(out, static_cast<char32_t>(cp));
  }
  return out;
}

bool is_letter_or_digit(char32_t c) {
  if (ascii_alnum(c)) return true;
  return c >= 0xAA && is_unicode_alphanumeric(c);
}

bool is_word_char(char32_t c) { return is_letter_or_digit(c) || c == 0x27 || c == 0x2019; }

std::size_t next_char_boundary(std::string_view text, std::size_t p) {
  if (p >= text.size()) return text.size();
  p = utf8::floor_char_boundary(text, p);
  return p + utf8::decode(text, p).size;
}

std::size_t prev_char_boundary(std::string_view text, std::size_t p) {
  p = typing_clamp_floor(text, p);
  return p == 0 ? 0 : utf8::prev_char(text, p);
}

std::size_t next_word_end(std::string_view text, std::size_t p) {
  p = typing_clamp_floor(text, p);
  while (p < text.size() && !is_word_char(utf8::decode(text, p).cp)) p += utf8::decode(text, p).size;
  while (p < text.size() && is_word_char(utf8::decode(text, p).cp)) p += utf8::decode(text, p).size;
  return p;
}

std::size_t prev_word_start(std::string_view text, std::size_t p) {
  p = typing_clamp_floor(text, p);
  while (p > 0 && !is_word_char(utf8::decode(text, utf8::prev_char(text, p)).cp))
    p = utf8::prev_char(text, p);
  while (p > 0 && is_word_char(utf8::decode(text, utf8::prev_char(text, p)).cp)) p = utf8::prev_char(text, p);
  return p;
}

const CharFormat* run_format_at_caret(const Story& story, std::size_t offset) {
  std::size_t at = 0;
  for (const CharRun& run : story.chars) {
    const std::size_t end = at + run.len;
    if (offset < end || (at < offset && offset == end)) return &run.format;
    at = end;
  }
  return story.chars.empty() ? nullptr : &story.chars.back().format;
}

std::array<std::string_view, 4> quote_marks_for_language(std::string_view language) {
  static constexpr std::array<std::string_view, 4> kEnglish{"\u201C", "\u201D", "\u2018", "\u2019"};
  static constexpr std::array<std::string_view, 4> kGuillemets{"\u00AB", "\u00BB", "\u2039", "\u203A"};
  static constexpr std::array<std::string_view, 4> kCorner{"\u300C", "\u300D", "\u300E", "\u300F"};
  static constexpr std::array<std::string_view, 4> kGerman{"\u201E", "\u201C", "\u201A", "\u2018"};
  static constexpr std::array<std::string_view, 4> kSouthern{"\u00AB", "\u00BB", "\u201C", "\u201D"};
  static constexpr std::array<std::string_view, 4> kLow{"\u201E", "\u201D", "\u201A", "\u2019"};
  static constexpr std::array<std::string_view, 4> kNordic{"\u201D", "\u201D", "\u2019", "\u2019"};
  static constexpr std::array<std::string_view, 4> kDanish{"\u00BB", "\u00AB", "\u203A", "\u2039"};
  const std::optional<std::string_view> tag = language_to_bcp47(language);
  if (!tag) return kEnglish;
  if (tag->ends_with("-CH")) return kGuillemets;
  if (*tag == "zh" || *tag == "zh-Hant") return kCorner;
  const std::string_view primary = primary_language_subtag(*tag);
  if (primary.size() != 2) return kEnglish;
  auto in = [&](std::initializer_list<std::string_view> list) {
    return std::find(list.begin(), list.end(), primary) != list.end();
  };
  if (in({"ja"})) return kCorner;
  if (in({"de", "cs", "sk", "bg", "lt"})) return kGerman;
  if (in({"fr", "ru", "uk", "no", "nb", "nn", "el"})) return kGuillemets;
  if (in({"es", "it", "pt", "ca"})) return kSouthern;
  if (in({"nl", "pl", "ro", "hu", "hr"})) return kLow;
  if (in({"sv", "fi"})) return kNordic;
  if (in({"da"})) return kDanish;
  return kEnglish;
}

std::string convert_quotes(std::string_view text, char32_t before,
                           const std::array<std::string_view, 4>& marks) {
  std::string out;
  out.reserve(text.size() + 8);
  char32_t p = before;
  for (auto [offset, c] : utf8::chars(text)) {
    if (c == U'"') {
      out += opening_context(p) ? marks[0] : marks[1];
    } else if (c == U'\'') {
      if (opening_context(p))
        out += marks[2];
      else
        out += is_letter_or_digit(p) ? std::string_view("\u2019") : marks[3];
    } else {
      out.append(text.substr(offset, utf8::decode(text, offset).size));
    }
    p = c;
  }
  return out;
}

CommandResult handle_text_insert(Engine& engine, json::Value args) {
  std::string text = arg_text(args, "text");
  // Typed, pasted or scripted, the text comes from outside: the characters
  // kept for marks make none. Insert Special Character's marks (`special`)
  // are the program's own: those that need no record stay, a variable's only
  // while the document defines it.
  const bool special = typing_true_arg(args, "special");
  std::size_t replaced = replace_reserved_marks(text, special ? is_mark_without_record : nullptr);
  const bool raw = typing_true_arg(args, "raw");
  DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  if (special) replaced += replace_undefined_variable_marks(text, slot->document->textVariables.size());
  const std::optional<TextSelection>& at = slot->selection.text;
  // A tab typed in a cell moves to the next one. Called directly rather than
  // through the runner, so that a row appended after the last cell is part
  // of this command's one undo step.
  if (text == "\t" && at && at->ref.part && at->ref.part->table != kTextRefFootnote)
    return move_to_adjacent_cell(engine, true);
  if (engine.prefs.typographersQuotes && !raw && text.find_first_of("\"'") != std::string::npos) {
    char32_t before = U' ';
    std::optional<std::string> language;
    if (at)
      if (const Story* story = resolve_text_ref(*slot->document, at->ref)) {
        before = char_before(story->text, std::min(at->start(), story->text.size()));
        language = language_at(*slot->document, *story, at->start());
      }
    text = convert_quotes(text, before, quote_marks_for_language(language.value_or("")));
  }
  std::optional<std::vector<AutocorrectPair>> autocorrect;
  if (engine.prefs.autocorrect && !raw && !slot->document->settings.trackChanges)
    autocorrect = engine.prefs.autocorrectList;
  return edit_active_document(engine, [&](Document& doc, Selection& sel) -> CommandResult {
    if (!sel.text) return Err(invalid_params_error("text.insert", "no insertion point"));
    Story* story = resolve_text_ref_mut(doc, sel.text->ref);
    if (!story) return Err(command_error_from_doc_error(DocError::no_such_story(sel.text->ref.story)));
    std::size_t start = typing_clamp_floor(story->text, sel.text->start());
    std::size_t end = typing_clamp_floor(story->text, sel.text->end());
    // One character typed: at most four bytes, whatever was pasted.
    if (autocorrect && start == end && start > 0 && text.size() <= 4 && utf8::count_chars(text) == 1) {
      const char32_t c = utf8::decode(text, 0).cp;
      if (is_unicode_white_space(c) || is_ascii_punct(c))
        if (auto moved = autocorrect_word(*story, start, *autocorrect, replaced)) start = end = *moved;
    }
    const bool nested = sel.text->nested();
    bool added_lf = false;
    if (nested) {
      story_replace_text(*story, start, end, text);
      start += text.size();
    } else {
      if (!text.empty()) {
        const std::size_t para = std::min(count_lf(story->text, start), story->paras.size() - 1);
        if (!story->paras.empty() && story->paras[para].table) {
          const auto ranges = story_paragraph_ranges(*story);
          const auto [ps, pe] = ranges[std::min(para, ranges.size() - 1)];
          const std::size_t found = std::string_view(story->text).substr(ps, pe - ps).find(kTableAnchor);
          const std::optional<std::size_t> anchor =
              found == std::string_view::npos ? std::nullopt : std::optional<std::size_t>(ps + found);
          if ((anchor && *anchor < start) || (!anchor && ps < start)) {
            if (text.front() != '\n') text.insert(text.begin(), '\n');
          } else if (text.back() != '\n') {
            text.push_back('\n');
            added_lf = true;
          }
        }
      }
      if (doc.settings.trackChanges) {
        const std::size_t q = mark_range_deleted(*story, start, end);
        const CharFormat* found = run_format_at_caret(*story, q);
        CharFormat format = found ? *found : shared_char_format_default();
        format.over.change = ChangeMark::Inserted;
        story_insert_formatted_text(*story, q, text, std::move(format));
        story_fix_table_paragraphs(*story);
        start = q + text.size();
      } else {
        story_replace_text(*story, start, end, text);
        start += text.size();
      }
      if (added_lf) start -= 1;
    }
    sel.text->anchor = sel.text->focus = start;
    json::Object out;
    out.insert_or_assign("pos", Value(static_cast<std::uint64_t>(start)));
    Value answer(std::move(out));
    add_reserved_marks_warning(answer, replaced);
    return answer;
  });
}

CommandResult handle_text_delete(Engine& engine, json::Value args) {
  const bool forward = typing_true_arg(args, "forward");
  const bool word = typing_true_arg(args, "word");
  return edit_active_document(engine, [&](Document& doc, Selection& sel) -> CommandResult {
    if (!sel.text) return Err(invalid_params_error("text.delete", "no text"));
    Story* story = resolve_text_ref_mut(doc, sel.text->ref);
    if (!story) return Err(command_error_from_doc_error(DocError::no_such_story(sel.text->ref.story)));
    const std::string_view text = story->text;
    std::size_t start = typing_clamp_floor(text, sel.text->start());
    std::size_t end = typing_clamp_floor(text, sel.text->end());
    if (start == end) {
      if (forward)
        end = word ? next_word_end(text, start) : next_char_boundary(text, start);
      else
        start = word ? prev_word_start(text, start) : prev_char_boundary(text, start);
    }
    std::size_t caret = start;
    if (doc.settings.trackChanges && !sel.text->nested()) {
      const std::size_t e = mark_range_deleted(*story, start, end);
      caret = forward ? std::max(e, std::min(end, story->text.size())) : std::min(e, start);
    } else {
      story_delete_range(*story, start, end);
    }
    sel.text->anchor = sel.text->focus = caret;
    return Value();
  });
}

}  // namespace pm
