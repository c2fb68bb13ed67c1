#include "engine/cmd/spelling/spelling.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

#include "base/strings.h"
#include "base/utf8.h"
#include "doc/edit/doc_items.h"
#include "doc/language.h"
#include "doc/text/resolve.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_ops.h"
#include "doc/text/text_unicode.h"
#include "engine/args.h"
#include "engine/availability.h"
#include "engine/cmd/spelling/spell_dictionaries.h"
#include "engine/edit.h"
#include "engine/engine.h"

namespace pm {

namespace {

using json::Value;

constexpr std::string_view kSpellingMenu[] = {"Edit", "Spelling"};
constexpr std::string_view kUserDictionaryMenu[] = {"Edit", "Spelling", "User Dictionary"};

bool is_alphabetic(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}

bool is_uppercase(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z';
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_UPPERCASE);
}

bool is_apostrophe(char32_t c) { return c == U'\'' || c == U'\u2019'; }

// A stretch of the story whose runs share one dictionary (none: not checked).
struct LanguageRange {
  std::size_t start = 0;
  std::size_t end = 0;
  const SpellDictionary* dictionary = nullptr;
};

// The dictionary of every run, from its resolved language; worked out once
// per language name and scan.
std::vector<LanguageRange> language_ranges(const Document& doc, const Story& story) {
  std::vector<LanguageRange> ranges;
  std::map<std::string, const SpellDictionary*, std::less<>> by_language;
  const std::string_view text = story.text;
  std::size_t offset = 0;
  for (const CharRun& run : story.chars) {
    const std::size_t start = offset;
    offset += run.len;
    if (run.len == 0) continue;
    const std::size_t at = utf8::floor_char_boundary(text, std::min(start, text.size()));
    const ParaFormat& para = story.paras.empty()
                                 ? para_format_default()
                                 : story.paras[std::min(count_lf(text, at), story.paras.size() - 1)];
    const ResolvedPara resolved = resolve_para_format(*doc.styles, para);
    const std::string language = resolve_char_format(*doc.styles, resolved.chars, run).language;
    auto known = by_language.find(language);
    if (known == by_language.end())
      known = by_language.emplace(language, spell_dictionary_for_language(language)).first;
    if (!ranges.empty() && ranges.back().end == start && ranges.back().dictionary == known->second)
      ranges.back().end = offset;
    else
      ranges.push_back({start, offset, known->second});
  }
  return ranges;
}

bool in_user_words(const std::vector<std::string>& user_words, std::string_view lowered) {
  return std::find(user_words.begin(), user_words.end(), lowered) != user_words.end();
}

Value finding_json(Id story, const Story& text, const MisspelledWord& word, bool suggestions) {
  const std::string_view written = std::string_view(text.text).substr(word.start, word.end - word.start);
  json::Array proposed;
  if (suggestions && word.dictionary)
    for (std::string& s : spelling_suggestions(*word.dictionary, unicode_lower(written)))
      proposed.push_back(Value(std::move(s)));
  json::Object o;
  o.insert_or_assign("end", Value(static_cast<std::uint64_t>(word.end)));
  o.insert_or_assign("start", Value(static_cast<std::uint64_t>(word.start)));
  o.insert_or_assign("story", Value(story));
  o.insert_or_assign("suggestions", Value(std::move(proposed)));
  o.insert_or_assign("word", Value(written));
  return Value(std::move(o));
}

std::optional<std::uint64_t> arg_u64(const Value& args, std::string_view key) {
  const Value* v = json_object_get(args, key);
  if (v && v->kind() == json::Kind::U64) return v->as_u64();
  return std::nullopt;
}

// The exception with its tildes dropped, lowercased: entries of one plain
// word are one exception.
std::string plain_exception_word(std::string_view entry) {
  std::string bare;
  for (char c : entry)
    if (c != '~') bare += c;
  return unicode_lower(bare);
}

void retain_other_exceptions(std::vector<std::string>& list, std::string_view plain) {
  std::erase_if(list, [&](const std::string& entry) { return plain_exception_word(entry) == plain; });
}

}  // namespace

// --- Handlers, in table order ----------------------------------------------------------

CommandResult handle_spelling_check(Engine& engine, json::Value args) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const Document& doc = *slot->document;
  const std::optional<std::uint64_t> only = arg_u64(args, "story");
  const Value* flag = json_object_get(args, "suggestions");
  const bool suggestions = !(flag && flag->is_bool()) || flag->as_bool();
  json::Array findings;
  for (const auto& [id, story] : doc.stories) {
    if (only && id != *only) continue;
    for (const MisspelledWord& word : find_misspelled_words(doc, *story, doc.userWords))
      findings.push_back(finding_json(id, *story, word, suggestions));
  }
  return Value(std::move(findings));
}

CommandResult handle_hyphenation_add_exception(Engine& engine, json::Value args) {
  const auto word = json_get_str(args, "word");
  if (!word) return Err(invalid_params_error("hyphenation.addException", "missing word"));
  const std::string entry(trim_unicode_white_space(*word));
  const std::string plain = plain_exception_word(entry);
  if (plain.empty()) return Err(invalid_params_error("hyphenation.addException", "missing word"));
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    retain_other_exceptions(doc.hyphenationExceptions, plain);
    doc.hyphenationExceptions.push_back(entry);
    return Value();
  });
}

CommandResult handle_hyphenation_remove_exception(Engine& engine, json::Value args) {
  const std::string plain = plain_exception_word(json_get_str(args, "word").value_or(""));
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    retain_other_exceptions(doc.hyphenationExceptions, plain);
    return Value();
  });
}

CommandResult handle_hyphenation_list(Engine& engine, json::Value) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  json::Array list;
  for (const std::string& entry : slot->document->hyphenationExceptions) list.push_back(Value(entry));
  return Value(std::move(list));
}

CommandResult handle_spelling_set_words(Engine& engine, json::Value args) {
  const Value* words = json_object_get(args, "words");
  if (!words || !words->is_array()) return Err(invalid_params_error("spelling.setWords", "`words` required"));
  std::vector<std::string> list;
  for (const Value& element : words->as_array()) {
    if (!element.is_string()) continue;
    std::string word = unicode_lower(trim_unicode_white_space(element.as_string()));
    if (!word.empty()) list.push_back(std::move(word));
  }
  std::sort(list.begin(), list.end());
  list.erase(std::unique(list.begin(), list.end()), list.end());
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    doc.userWords = list;
    json::Object out;
    out.insert_or_assign("words", Value(static_cast<std::uint64_t>(list.size())));
    return Value(std::move(out));
  });
}

CommandResult handle_spelling_words(Engine& engine, json::Value) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  json::Array list;
  for (const std::string& word : slot->document->userWords) list.push_back(Value(word));
  return Value(std::move(list));
}

CommandResult handle_spelling_add_word(Engine& engine, json::Value args) {
  const auto word = json_get_str(args, "word");
  if (!word) return Err(invalid_params_error("spelling.addWord", "missing word"));
  const std::string lowered = unicode_lower(*word);
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    if (!in_user_words(doc.userWords, lowered)) doc.userWords.push_back(lowered);
    return Value();
  });
}

CommandResult handle_spelling_change(Engine& engine, json::Value args) {
  const std::optional<std::uint64_t> id = arg_u64(args, "story");
  if (!id) return Err(invalid_params_error("spelling.change", "missing story"));
  const std::uint64_t start = arg_u64(args, "start").value_or(0);
  const std::uint64_t end = arg_u64(args, "end").value_or(0);
  const std::string to(json_get_str(args, "to").value_or(""));
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    Story* story = story_by_id_mut(doc, *id);
    if (!story) return Err(command_error_from_doc_error(DocError::no_such_story(*id)));
    const std::uint64_t from = std::min<std::uint64_t>(start, story->text.size());
    // An end before the start deletes nothing.
    const std::uint64_t to_end = std::max(from, std::min<std::uint64_t>(end, story->text.size()));
    story_replace_text(*story, from, to_end, to);
    return Value();
  });
}

// --- Routines offered to other families --------------------------------------------------

const SpellDictionary* spell_dictionary_for_language(std::string_view language) {
  std::optional<std::string_view> tag = language_to_bcp47(language);
  // Every "English…" name is checked as English, even one with no tag.
  if (language.size() >= 7 && language.substr(0, 7) == "English" &&
      (!tag || primary_language_subtag(*tag) != "en"))
    tag = "en-US";
  if (!tag) return nullptr;
  return spell_dictionary_for_tag(*tag);
}

std::vector<MisspelledWord> find_misspelled_words(const Document& doc, const Story& story,
                                                  const std::vector<std::string>& user_words) {
  std::vector<MisspelledWord> found;
  const std::vector<LanguageRange> ranges = language_ranges(doc, story);
  const std::string_view text = story.text;
  std::size_t range = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    const utf8::Decoded first = utf8::decode(text, at);
    if (!is_alphabetic(first.cp)) {
      at += first.size;
      continue;
    }
    const std::size_t start = at;
    std::size_t chars = 0;
    bool all_upper = true;
    while (at < text.size()) {
      const utf8::Decoded d = utf8::decode(text, at);
      if (is_alphabetic(d.cp)) {
        all_upper = all_upper && is_uppercase(d.cp);
        ++chars;
        at += d.size;
        continue;
      }
      // An apostrophe belongs to the word only with a letter after it.
      if (is_apostrophe(d.cp) && at + d.size < text.size() &&
          is_alphabetic(utf8::decode(text, at + d.size).cp)) {
        all_upper = false;
        ++chars;
        at += d.size;
        continue;
      }
      break;
    }
    const std::size_t end = at;
    if (all_upper && chars < 6) continue;  // an abbreviation: NASA, HTML
    while (range < ranges.size() && ranges[range].end <= start) ++range;
    const SpellDictionary* dictionary =
        range < ranges.size() && ranges[range].start <= start ? ranges[range].dictionary : nullptr;
    if (!dictionary) continue;  // a language we cannot check
    const std::string_view word = text.substr(start, end - start);
    if (word.size() <= 1) continue;
    if (in_user_words(user_words, unicode_lower(word))) continue;
    if (dictionary->knows(word)) continue;
    found.push_back({start, end, dictionary});
  }
  return found;
}

std::vector<std::string> spelling_suggestions(const SpellDictionary& dictionary, std::string_view word) {
  constexpr std::size_t kMaxSuggestions = 6;
  std::vector<std::string> chars;
  for (std::size_t at = 0; at < word.size();) {
    const std::size_t n = utf8::decode(word, at).size;
    chars.emplace_back(word.substr(at, n));
    at += n;
  }
  std::vector<std::string> kept;
  auto join = [](const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& p : parts) out += p;
    return out;
  };
  // True once enough are found.
  auto try_suggestion = [&](std::string candidate) {
    if (candidate != word && std::find(kept.begin(), kept.end(), candidate) == kept.end() &&
        dictionary.knows(candidate))
      kept.push_back(std::move(candidate));
    return kept.size() >= kMaxSuggestions;
  };
  const std::size_t n = chars.size();
  for (std::size_t i = 0; i + 1 < n; ++i) {
    std::vector<std::string> swapped = chars;
    std::swap(swapped[i], swapped[i + 1]);
    if (try_suggestion(join(swapped))) return kept;
  }
  for (std::size_t i = 0; i < n; ++i)
    for (char c = 'a'; c <= 'z'; ++c) {
      std::vector<std::string> changed = chars;
      changed[i] = std::string(1, c);
      if (try_suggestion(join(changed))) return kept;
    }
  for (std::size_t i = 0; i < n; ++i) {
    std::vector<std::string> shorter = chars;
    shorter.erase(shorter.begin() + static_cast<std::ptrdiff_t>(i));
    if (try_suggestion(join(shorter))) return kept;
  }
  for (std::size_t i = 0; i <= n; ++i)
    for (char c = 'a'; c <= 'z'; ++c) {
      std::vector<std::string> longer = chars;
      longer.insert(longer.begin() + static_cast<std::ptrdiff_t>(i), std::string(1, c));
      if (try_suggestion(join(longer))) return kept;
    }
  return kept;
}

// --- The family's table ------------------------------------------------------------------

std::vector<CommandSpec> register_spelling_commands() {
  return {
      {"Cmd+I", "spelling.check", "Check Spelling\u2026", kSpellingMenu,
       "{story?, suggestions?: true} \u2192 [{story, start, end, word, suggestions}]", require_document,
       handle_spelling_check, false, false},
      {std::nullopt, "hyphenation.addException", "Add Hyphenation Exception", kUserDictionaryMenu,
       "{word: \"ex~am~ple\" (breaks only at ~) or a word with no ~ (never hyphenated)}", require_document,
       handle_hyphenation_add_exception, true, true},
      {std::nullopt,
       "hyphenation.removeException",
       "Remove Hyphenation Exception",
       {},
       "{word} (with or without ~)",
       require_document,
       handle_hyphenation_remove_exception,
       true,
       true},
      {std::nullopt,
       "hyphenation.list",
       "Hyphenation Exceptions",
       {},
       "{} \u2192 [word]",
       require_document,
       handle_hyphenation_list,
       false,
       false},
      {std::nullopt,
       "spelling.setWords",
       "User Dictionary",
       {},
       "{words: [word]} \u2014 replace the document's user dictionary",
       require_document,
       handle_spelling_set_words,
       true,
       true},
      {std::nullopt,
       "spelling.words",
       "User Dictionary Words",
       {},
       "{} \u2192 [word]",
       require_document,
       handle_spelling_words,
       false,
       false},
      {std::nullopt, "spelling.addWord", "Add to Dictionary", kSpellingMenu, "{word}", require_document,
       handle_spelling_add_word, true, true},
      {std::nullopt,
       "spelling.change",
       "Change",
       {},
       "{story, start, end, to}",
       require_document,
       handle_spelling_change,
       true,
       true},
  };
}

}  // namespace pm
