#include "engine/cmd/spelling/spelling.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

#include "base/strings.h"
#include "base/utf8.h"
#include "doc/edit/doc_items.h"
#include "doc/text/language.h"
#include "doc/text/resolve.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_ops.h"
#include "doc/text/text_unicode.h"
#include "engine/args.h"
#include "engine/availability.h"
#include "engine/edit.h"
#include "engine/engine.h"
#include "engine/spell_check.h"
#include "engine/spell_dictionaries.h"

namespace pm {

namespace {

using json::Value;

constexpr std::string_view kSpellingMenu[] = {"Edit", "Spelling"};
constexpr std::string_view kUserDictionaryMenu[] = {"Edit", "Spelling", "User Dictionary"};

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
