// The image table's captions as text: listed for a text editor or a
// spreadsheet and put back, by position or by file name; and the table's
// update on demand.

#include <algorithm>
#include <charconv>
#include <deque>
#include <map>

#include "base/strings.h"
#include "doc/edit/doc_items.h"
#include "doc/text/story_edit.h"
#include "doc/text/variable_values.h"
#include "engine/args.h"
#include "engine/cmd/kestrova/kestrova.h"
#include "engine/edit.h"
#include "engine/engine.h"
#include "engine/kestrova/image_table.h"
#include "engine/legacy_project/legacy_html.h"

namespace pm {

namespace {

using json::Value;

constexpr std::string_view kImageReferences = "kestrova.imageReferences";
constexpr std::string_view kUpdateReferences = "kestrova.updateImageReferences";
constexpr std::string_view kTableHeader = "Page\tFichier\tLégende";
constexpr std::size_t kMaxReferenceText = std::size_t{8} << 20;

struct ReferenceKey {
  std::uint64_t generation = 0, index = 0;
  Id story = 0;
};

std::optional<std::uint64_t> reference_number(std::string_view field) {
  if (field.starts_with('+')) field.remove_prefix(1);
  if (field.empty() || field.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  std::uint64_t v = 0;
  const auto r = std::from_chars(field.data(), field.data() + field.size(), v);
  if (r.ec != std::errc() || r.ptr != field.data() + field.size()) return std::nullopt;
  return v;
}

void labelled_captions(const Item& item, std::vector<ReferenceKey>& out) {
  if (const auto* tf = std::get_if<TextFrame>(&item.content);
      tf && item.label.starts_with(kImageReferencePrefix)) {
    const std::string_view rest = std::string_view(item.label).substr(kImageReferencePrefix.size());
    const std::size_t colon = rest.find(':');
    if (colon != std::string_view::npos) {
      const std::string_view second = rest.substr(colon + 1);
      const auto g = reference_number(rest.substr(0, colon));
      const auto i = reference_number(second.substr(0, second.find(':')));
      if (g && i) out.push_back({*g, *i, tf->story});
    }
  }
  if (const auto* group = std::get_if<Group>(&item.content))
    for (const auto& member : group->items) labelled_captions(*member, out);
}

std::vector<Id> collect_reference_stories(const Document& doc) {
  std::vector<ReferenceKey> keys;
  std::uint64_t unlabelled = 0;
  for (const auto& spread : doc.spreads)
    for (const auto& item : spread->items) {
      if (item->label.starts_with(kImageTableRowPrefix))
        if (const auto* group = std::get_if<Group>(&item->content))
          for (const auto& member : group->items)
            if (const auto* tf = std::get_if<TextFrame>(&member->content);
                tf && !member->label.starts_with(kImageReferencePrefix))
              keys.push_back({0, unlabelled++, tf->story});
      labelled_captions(*item, keys);
    }
  std::stable_sort(keys.begin(), keys.end(), [](const ReferenceKey& a, const ReferenceKey& b) {
    return a.generation != b.generation ? a.generation < b.generation : a.index < b.index;
  });
  std::vector<Id> out;
  for (const ReferenceKey& k : keys) out.push_back(k.story);
  return out;
}

std::string spaces_for(std::string text, char from) {
  for (char& c : text)
    if (c == from || (from == '\n' && c == '\r')) c = ' ';
  return text;
}

std::vector<std::string> reference_lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t nl = text.find('\n', at);
    std::string_view line = text.substr(at, (nl == std::string_view::npos ? text.size() : nl) - at);
    if (nl != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    lines.emplace_back(line);
    if (nl == std::string_view::npos) break;
    at = nl + 1;
  }
  return lines;
}

// A table cell a spreadsheet would take as a formula (or whose first
// character it would drop) starts with an apostrophe, which it shows as text.
bool spreadsheet_would_evaluate(std::string_view cell) {
  return !cell.empty() && std::string_view("=+-@\t\r").find(cell.front()) != std::string_view::npos;
}

std::string spreadsheet_cell(std::string cell) {
  return spreadsheet_would_evaluate(cell) ? "'" + cell : cell;
}

// A cell read back from the table: the apostrophe put before it goes again.
std::string_view from_spreadsheet_cell(std::string_view cell) {
  if (cell.size() > 1 && cell.front() == '\'' && spreadsheet_would_evaluate(cell.substr(1)))
    cell.remove_prefix(1);
  return cell;
}

// The whole text replaced in the format of its first character.
void replace_story_text(Story& story, std::string_view text) {
  story_replace_text(story, 0, story.text.size(), text);
}

}  // namespace

CommandResult handle_kestrova_image_references(Engine& engine, Value) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const Document& doc = *slot->document;
  std::map<Id, std::string> files;
  for (const ExistingRow& row : collect_image_table_rows(doc)) {
    auto asset = doc.assets.find(row.asset);
    files[row.story] = asset == doc.assets.end() ? std::string() : asset->second->name;
  }
  std::string text, table = cat(kTableHeader, "\n");
  std::uint64_t entries = 0;
  for (Id story_id : collect_reference_stories(doc)) {
    auto story = story_by_id(doc, story_id);
    if (!story) return Err(invalid_params_error(kImageReferences, "missing reference story"));
    const std::string line = spaces_for(story->text, '\n');
    text += line + "\n";
    const bool prefixed = has_page_label(line);
    const std::string page = prefixed ? line.substr(0, line.find(kPageLabelSeparator)) : std::string();
    const std::string caption = spaces_for(std::string(prefixed ? strip_page_label(line) : line), '\t');
    table += cat(spreadsheet_cell(page), "\t", spreadsheet_cell(files[story_id]), "\t",
                 spreadsheet_cell(caption), "\n");
    ++entries;
  }
  json::Object out;
  out.insert_or_assign("text", Value(text));
  out.insert_or_assign("table", Value(table));
  out.insert_or_assign("entries", Value(entries));
  return Value(std::move(out));
}

CommandResult handle_kestrova_update_image_references(Engine& engine, Value args) {
  const auto text = json_get_str(args, "text");
  if (!text) return Err(invalid_params_error(kUpdateReferences, "missing text"));
  if (text->size() > kMaxReferenceText)
    return Err(invalid_params_error(kUpdateReferences, "reference text is too large"));
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const std::vector<std::string> lines = reference_lines(*text);
  const bool table = std::any_of(lines.begin(), lines.end(),
                                 [](const std::string& l) { return l.find('\t') != std::string::npos; });
  if (!table) {
    const std::vector<Id> refs = collect_reference_stories(*slot->document);
    if (refs.empty() || refs.size() != lines.size())
      return Err(invalid_params_error_owned(
          kUpdateReferences,
          cat("expected ", refs.size(), " lines, received ", lines.size(), "; document unchanged")));
    return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
      for (std::size_t i = 0; i < refs.size(); ++i) {
        Story* story = story_by_id_mut(doc, refs[i]);
        if (!story) return Err(invalid_params_error(kUpdateReferences, "missing reference story"));
        replace_story_text(*story, lines[i]);
      }
      json::Object out;
      out.insert_or_assign("entries", Value(static_cast<std::uint64_t>(refs.size())));
      return Value(std::move(out));
    });
  }
  std::map<std::string, std::deque<std::string>> queues;
  for (const std::string& line : lines) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    const std::size_t second = line.find('\t', tab + 1);
    const std::string file(from_spreadsheet_cell(legacy_trim_white_space(std::string_view(line).substr(
        tab + 1, second == std::string::npos ? std::string::npos : second - tab - 1))));
    if (file.empty()) continue;
    if (std::string_view(line).substr(0, line.find_last_not_of(" \t") + 1) == kTableHeader) continue;
    const std::string caption =
        second == std::string::npos ? std::string() : spaces_for(line.substr(second + 1), '\t');
    queues[file].emplace_back(from_spreadsheet_cell(legacy_trim_white_space(caption)));
  }
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    std::uint64_t entries = 0;
    for (const ExistingRow& row : collect_image_table_rows(doc)) {
      auto asset = doc.assets.find(row.asset);
      if (asset == doc.assets.end()) continue;
      auto q = queues.find(asset->second->name);
      if (q == queues.end() || q->second.empty()) continue;
      Story* story = story_by_id_mut(doc, row.story);
      if (!story) return Err(invalid_params_error(kUpdateReferences, "missing reference story"));
      const std::string prefix = has_page_label(story->text)
                                     ? story->text.substr(0, story->text.find(kPageLabelSeparator))
                                     : section_page_label(doc, row.page);
      replace_story_text(*story, cat(prefix, kPageLabelSeparator, q->second.front()));
      q->second.pop_front();
      ++entries;
    }
    json::Array unknown;
    for (const auto& [name, rest] : queues)
      if (!rest.empty()) unknown.push_back(Value(name));
    json::Object out;
    out.insert_or_assign("entries", Value(entries));
    out.insert_or_assign("unknown", Value(std::move(unknown)));
    return Value(std::move(out));
  });
}

CommandResult handle_kestrova_update_image_toc(Engine& engine, Value) {
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    const ImageTableRefresh refreshed = PM_TRY(refresh_image_table(doc));
    if (!refreshed.changed)
      return Err(
          invalid_params_error("kestrova.updateImageToc",
                               "the document has no image table (Import Images › Create an image table)"));
    json::Object out;
    out.insert_or_assign("entries", Value(refreshed.entries));
    out.insert_or_assign("pages", Value(refreshed.pages));
    return Value(std::move(out));
  });
}

}  // namespace pm
