// The illustrated image table's commands. This version builds no image
// table, so every document has none: the references are empty and the
// table update says so.

#include <map>
#include <set>

#include "base/strings.h"
#include "engine/args.h"
#include "engine/cmd/kestrova/kestrova.h"
#include "engine/engine.h"

namespace pm {

namespace {

using json::Value;

constexpr std::string_view kUpdateReferences = "kestrova.updateImageReferences";
constexpr std::size_t kMaxReferenceText = std::size_t{8} << 20;

std::vector<std::string> reference_lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t nl = text.find('\n', at);
    if (nl == std::string_view::npos) nl = text.size();
    std::string_view line = text.substr(at, nl - at);
    if (line.ends_with('\r') && nl < text.size()) line.remove_suffix(1);
    lines.emplace_back(line);
    at = nl + 1;
  }
  return lines;
}

}  // namespace

CommandResult handle_kestrova_image_references(Engine& engine, Value) {
  if (!engine.active_slot()) return Err(CommandError::no_active_document());
  json::Object out;
  out.insert_or_assign("text", Value(""));
  out.insert_or_assign("table", Value("Page\tFichier\tLégende\n"));
  out.insert_or_assign("entries", Value(std::uint64_t{0}));
  return Value(std::move(out));
}

CommandResult handle_kestrova_update_image_references(Engine& engine, Value args) {
  const auto text = json_get_str(args, "text");
  if (!text) return Err(invalid_params_error(kUpdateReferences, "missing text"));
  if (text->size() > kMaxReferenceText)
    return Err(invalid_params_error(kUpdateReferences, "reference text is too large"));
  if (!engine.active_slot()) return Err(CommandError::no_active_document());
  const std::vector<std::string> lines = reference_lines(*text);
  const bool table = std::any_of(lines.begin(), lines.end(),
                                 [](const std::string& l) { return l.find('\t') != std::string::npos; });
  if (!table)
    return Err(invalid_params_error_owned(
        kUpdateReferences, cat("expected 0 lines, received ", lines.size(), "; document unchanged")));
  // Every file named in the table is unknown: no row shows it.
  std::set<std::string> unknown;
  for (const std::string& line : lines) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    if (std::string_view(line).substr(0, line.find_last_not_of(" \t") + 1) == "Page\tFichier\tLégende")
      continue;
    const std::size_t second = line.find('\t', tab + 1);
    std::string file =
        line.substr(tab + 1, second == std::string::npos ? std::string::npos : second - tab - 1);
    file.erase(0, file.find_first_not_of(" \t"));
    file.erase(file.find_last_not_of(" \t") + 1);
    if (!file.empty()) unknown.insert(file);
  }
  json::Array names;
  for (const std::string& n : unknown) names.push_back(Value(n));
  json::Object out;
  out.insert_or_assign("entries", Value(std::uint64_t{0}));
  out.insert_or_assign("unknown", Value(std::move(names)));
  return Value(std::move(out));
}

CommandResult handle_kestrova_update_image_toc(Engine& engine, Value) {
  if (!engine.active_slot()) return Err(CommandError::no_active_document());
  return Err(invalid_params_error("kestrova.updateImageToc",
                                  "the document has no image table (Import Images › Create an image table)"));
}

}  // namespace pm
