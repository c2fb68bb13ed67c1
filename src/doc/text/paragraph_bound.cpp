#include "doc/text/paragraph_bound.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "base/strings.h"
#include "doc/document.h"
#include "doc/story_marks.h"
#include "doc/text/outside_text.h"
#include "doc/text/text_diff.h"
#include "doc/text/variable_values.h"

namespace pm {

namespace {

// The variable a marker starting at text[at] (a byte 0xEE) stands for.
std::optional<std::size_t> variable_at(std::string_view text, std::size_t at) {
  if (at + 2 >= text.size()) return std::nullopt;
  const auto b1 = static_cast<unsigned char>(text[at + 1]), b2 = static_cast<unsigned char>(text[at + 2]);
  if (b1 < 0x84 || b1 > 0x87 || (b2 & 0xC0) != 0x80) return std::nullopt;
  return std::size_t((b1 - 0x84) << 6 | (b2 & 0x3F));
}

// The last line feed of text[0, before), or npos. Searched from the end a
// block at a time with memchr (the fast search: a byte loop back over a
// long paragraph cost more than the rest of the edit), then byte by byte in
// the block that holds it.
std::size_t last_line_feed_before(std::string_view text, std::size_t before) {
  constexpr std::size_t kBlock = 1024;
  while (before > 0) {
    const std::size_t from = before > kBlock ? before - kBlock : 0;
    if (std::memchr(text.data() + from, '\n', before - from)) return text.rfind('\n', before - 1);
    before = from;
  }
  return std::string_view::npos;
}

// The longest of the whole paragraphs of text[from, to): from the start of
// the one that holds `from` to the end of the one that holds `to`.
std::uint64_t longest_around(std::string_view text, std::size_t from, std::size_t to,
                             const VariableLengths* variables) {
  const std::size_t start = from == 0 ? std::string_view::npos : last_line_feed_before(text, from);
  const std::size_t first = start == std::string_view::npos ? 0 : start + 1;
  const std::size_t end = std::min(text.find('\n', to), text.size());
  const std::string_view around = text.substr(first, end - first);
  // Without a variable's marker the text is written as it stands, and its
  // paragraphs end only at the line feeds of text[from, to): those alone
  // are looked for.
  if (!variables || !has_variable_marker(around)) {
    const std::string_view changed = text.substr(0, to);
    std::uint64_t longest = 0;
    std::size_t begin = first;
    for (std::size_t at = changed.find('\n', from); at != std::string_view::npos;
         at = changed.find('\n', at + 1)) {
      longest = std::max<std::uint64_t>(longest, at - begin);
      begin = at + 1;
    }
    return std::max<std::uint64_t>(longest, end - begin);
  }
  std::uint64_t longest = 0;
  for (std::size_t at = 0; at <= around.size();) {
    const std::size_t stop = std::min(around.find('\n', at), around.size());
    longest = std::max(longest, written_paragraph_bytes(around.substr(at, stop - at), variables));
    at = stop + 1;
  }
  return longest;
}

std::optional<std::uint64_t> made_in_text(std::string_view now, std::string_view was,
                                          const VariableLengths* now_variables,
                                          const VariableLengths* was_variables) {
  if (now == was) return std::nullopt;
  const auto [front, back] = shared_ends(was, now);
  const std::uint64_t longest = longest_around(now, front, now.size() - back, now_variables);
  // Within the bound nothing is made, whatever stood there: the old text
  // is measured only past it.
  if (longest <= kMaxOutsideParagraphBytes ||
      longest <= longest_around(was, front, was.size() - back, was_variables))
    return std::nullopt;
  return longest;
}

// Every text of the story that holds paragraphs: its own, its notes' and
// its cells', depth first; a stack, not recursion, as cells hold tables of
// their own.
template <class Fn>
std::optional<std::uint64_t> first_in_texts(const Story& story, Fn fn) {
  std::vector<const Story*> pending{&story};
  while (!pending.empty()) {
    const Story& s = *pending.back();
    pending.pop_back();
    if (auto found = fn(std::string_view(s.text))) return found;
    for (const auto& [id, table] : s.tables)
      for (const Cell& cell : table->cells) pending.push_back(&cell.text);
    for (const auto* notes : {&s.notes, &s.endnotes})
      for (const Shared<Footnote>& note : *notes) pending.push_back(&note->text);
  }
  return std::nullopt;
}

}  // namespace

VariableLengths::VariableLengths(const Document& doc) : doc_(doc), shown_(doc.textVariables.size()) {}

std::uint64_t VariableLengths::shown(std::size_t index) const {
  if (index >= shown_.size()) return 0;  // no variable: nothing is written
  if (!shown_[index]) shown_[index] = text_variable_shown(doc_, index).size();
  return *shown_[index];
}

std::uint64_t written_paragraph_bytes(std::string_view paragraph, const VariableLengths* variables) {
  std::uint64_t bytes = paragraph.size();
  if (!variables) return bytes;
  for (std::size_t at = paragraph.find('\xEE'); at != std::string_view::npos;
       at = paragraph.find('\xEE', at + 1))
    if (const std::optional<std::size_t> index = variable_at(paragraph, at)) {
      bytes = bytes - 3 + variables->shown(*index);
      at += 2;
    }
  return bytes;
}

TouchedParagraphs touched_paragraphs(std::string_view now, std::string_view was,
                                     const VariableLengths* now_variables,
                                     const VariableLengths* was_variables) {
  if (now == was) return {};
  const auto [front, back] = shared_ends(was, now);
  return {longest_around(now, front, now.size() - back, now_variables),
          longest_around(was, front, was.size() - back, was_variables)};
}

std::optional<std::uint64_t> too_long_paragraph_made(const Story& now, const Story* was,
                                                     const VariableLengths* now_variables,
                                                     const VariableLengths* was_variables) {
  // A stack, not recursion: cells hold tables and notes of their own.
  std::vector<std::pair<const Story*, const Story*>> pending{{&now, was}};
  while (!pending.empty()) {
    const auto [story, old] = pending.back();
    pending.pop_back();
    if (story == old) continue;
    if (auto made = made_in_text(story->text, old ? std::string_view(old->text) : std::string_view(),
                                 now_variables, was_variables))
      return made;
    // Notes and tables the edit did not share with the old story, each
    // beside the old one of its id.
    for (const auto notes : {&Story::notes, &Story::endnotes}) {
      std::unordered_map<Id, const Footnote*> then;
      if (old)
        for (const Shared<Footnote>& note : (*old).*notes) then.emplace(note->id, note.get());
      for (const Shared<Footnote>& note : (*story).*notes) {
        const auto found = then.find(note->id);
        if (found != then.end() && found->second == note.get()) continue;
        pending.emplace_back(&note->text, found == then.end() ? nullptr : &found->second->text);
      }
    }
    for (const auto& [id, table] : story->tables) {
      const Table* then = nullptr;
      if (old)
        if (const auto found = old->tables.find(id); found != old->tables.end()) then = found->second.get();
      if (then == table.get()) continue;
      for (std::size_t i = 0; i < table->cells.size(); ++i)
        pending.emplace_back(&table->cells[i].text,
                             then && i < then->cells.size() ? &then->cells[i].text : nullptr);
    }
  }
  return std::nullopt;
}

std::optional<std::uint64_t> too_long_paragraph_of_variables(const Document& now, const Document& was) {
  if (now.textVariables == was.textVariables) return std::nullopt;
  const VariableLengths now_lengths(now), was_lengths(was);
  // Only a variable redefined in its place reaches the paragraphs that
  // show it; one added shows nowhere yet, and one deleted became text.
  std::vector<bool> grown(now.textVariables.size(), false);
  bool any = false;
  for (std::size_t j = 0; j < std::min(now.textVariables.size(), was.textVariables.size()); ++j)
    if (now.textVariables[j].name == was.textVariables[j].name &&
        !(now.textVariables[j] == was.textVariables[j]) && now_lengths.shown(j) > was_lengths.shown(j)) {
      grown[j] = true;
      any = true;
    }
  if (!any) return std::nullopt;
  const auto in_text = [&](std::string_view text) -> std::optional<std::uint64_t> {
    for (std::size_t at = text.find('\xEE'); at != std::string_view::npos; at = text.find('\xEE', at + 1)) {
      const std::optional<std::size_t> index = variable_at(text, at);
      if (!index || *index >= grown.size() || !grown[*index]) continue;
      const std::size_t start = at == 0 ? std::string_view::npos : text.rfind('\n', at - 1);
      const std::size_t first = start == std::string_view::npos ? 0 : start + 1;
      const std::size_t end = std::min(text.find('\n', at), text.size());
      const std::string_view paragraph = text.substr(first, end - first);
      const std::uint64_t written = written_paragraph_bytes(paragraph, &now_lengths);
      if (written > kMaxOutsideParagraphBytes && written > written_paragraph_bytes(paragraph, &was_lengths))
        return written;
      if (end == text.size()) break;
      at = end;
    }
    return std::nullopt;
  };
  for (const auto& [id, story] : now.stories)
    if (auto found = first_in_texts(*story, in_text)) return found;
  return std::nullopt;
}

std::string too_long_written_paragraph_text(std::uint64_t bytes) {
  return too_long_paragraph_text("the text, each text variable written as its text,", bytes);
}

void WrittenParagraphs::enter(Kind kind, std::uint64_t id, std::uint64_t row, std::uint64_t column) {
  frames_.push_back(Frame{kind, id, row, column});
}

void WrittenParagraphs::leave() {
  if (!frames_.empty()) frames_.pop_back();
}

void WrittenParagraphs::name_fault() {
  const Frame& judged = top();
  std::string where;
  for (auto f = frames_.rbegin(); f != frames_.rend(); ++f) {
    if (!where.empty()) where += ", in ";
    const std::uint64_t n = f->index + 1;
    switch (f->kind) {
      case Kind::Story:
        where += cat("paragraph ", n, " of story ", f->id);
        break;
      case Kind::Footnote:
        where += cat("paragraph ", n, " of footnote ", f->id);
        break;
      case Kind::Cell:
        where +=
            cat("paragraph ", n, " of the cell in row ", f->row, ", column ", f->column, " of table ", f->id);
        break;
      case Kind::TableRows:
        where += cat("row ", n, " of table ", f->id);
        break;
      case Kind::XrefText:
        where += cat("the text of cross-reference ", f->id);
        break;
    }
  }
  static constexpr std::string_view kGrowths[] = {"a text variable's text", "a cross-reference's text",
                                                  "a table's cells joined", "the footnote separator"};
  std::vector<std::string_view> with;
  for (unsigned k = 0; k < std::size(kGrowths); ++k)
    if (judged.grown & (1u << k)) with.push_back(kGrowths[k]);
  std::string what;
  for (std::size_t k = 0; k < with.size(); ++k)
    what += cat(k == 0 ? "" : k + 1 == with.size() ? " and " : ", ", with[k]);
  if (frames_.size() > 1) where += ',';
  fault_ = cat(where, " would be written ", judged.bytes, " bytes long, ",
               with.empty() ? std::string("as the story holds it") : cat("with ", what, " in it"),
               "; a paragraph its reader takes holds at most ", kMaxOutsideParagraphBytes, " bytes");
}

}  // namespace pm
