#include "ui/i18n/translate.h"

#include <atomic>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/json/literal.h"
#include "base/strings.h"
#include "base/utf8.h"
#include "platform/dirs.h"
#include "platform/regular_file.h"
#include "ui/state/ui_state.h"

namespace pm {

namespace {

using TextMap = std::unordered_map<std::string_view, std::string_view>;

constexpr std::string_view kEllipsis = "…";
constexpr std::string_view kArrow = " ▾";
constexpr std::string_view kRecoveryPrefix = "Unsaved documents recovered from the last session: ";
constexpr std::string_view kRecoveryPrefixFr =
    "Documents non enregistrés récupérés de la session précédente : ";
constexpr std::string_view kVersionPrefix = "Version ";

// Words that follow a count, with their French plural.
constexpr TranslationPair kCountWords[] = {
    {"errors", "erreurs"},          {"error", "erreur"},          {"pages", "pages"},
    {"images", "images"},           {"items", "éléments"},        {"words", "mots"},
    {"characters", "caractères"},   {"lines", "lignes"},          {"paragraphs", "paragraphes"},
    {"warnings", "avertissements"}, {"warning", "avertissement"},
};

std::atomic<bool> g_french{false};
thread_local int g_verbatim_depth = 0;

// Built once and never freed: detached threads may still translate at exit.
const TextMap& translation_map() {
  static const TextMap* map = [] {
    auto* m = new TextMap;
    auto table = translation_table();
    m->reserve(table.size());
    for (const auto& pair : table)
      if (!pair.en.empty()) (*m)[pair.en] = pair.fr;
    return m;
  }();
  return *map;
}

const std::unordered_set<std::string_view>& french_texts() {
  static const auto* set = [] {
    auto* s = new std::unordered_set<std::string_view>;
    for (const auto& pair : translation_table()) s->insert(pair.fr);
    return s;
  }();
  return *set;
}

// An empty text is never a key: it would translate every empty label.
std::optional<std::string_view> look_up(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const TextMap& map = translation_map();
  auto it = map.find(text);
  if (it == map.end()) return std::nullopt;
  return it->second;
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

std::string_view trim_end_white_space(std::string_view s) {
  while (!s.empty()) {
    std::size_t start = utf8::prev_char(s, s.size());
    if (!is_white_space(utf8::decode(s, start).cp)) break;
    s.remove_suffix(s.size() - start);
  }
  return s;
}

std::string_view trim_start_white_space(std::string_view s) {
  while (!s.empty()) {
    auto d = utf8::decode(s, 0);
    if (!is_white_space(d.cp)) break;
    s.remove_prefix(d.size);
  }
  return s;
}

std::optional<std::string_view> composed(std::string_view a, std::string_view b) {
  std::string text;
  text.reserve(a.size() + b.size());
  text.append(a).append(b);
  return intern_composed_translation(std::move(text));
}

// "3 errors" → "3 erreurs", "1 pages" → "1 page".
std::optional<std::string_view> translate_count(std::string_view text) {
  std::size_t run = 0;
  while (run < text.size() &&
         ((text[run] >= '0' && text[run] <= '9') || text[run] == ' ' || text[run] == ',' || text[run] == '.'))
    ++run;
  if (run == 0 || run == text.size()) return std::nullopt;
  std::string_view number = trim_end_white_space(text.substr(0, run));
  if (number.empty()) return std::nullopt;
  std::string_view word = trim_start_white_space(text.substr(run));
  for (const auto& [en, fr] : kCountWords) {
    if (word != en) continue;
    std::string_view french = fr;
    if ((number == "0" || number == "1") && french.ends_with('s')) french.remove_suffix(1);
    std::string out;
    out.append(number).append(" ").append(french);
    return intern_composed_translation(std::move(out));
  }
  return std::nullopt;
}

// The system's own words for the common file failures, as the I/O layer
// passes them on ("/x/a.pdf: Permission denied"), each with our message,
// which the table translates. The system's words stay after it as a detail.
struct SystemError {
  std::string system;
  std::string_view ours;
};

const std::vector<SystemError>& system_errors() {
  static const auto* list = [] {
    constexpr std::pair<std::errc, std::string_view> kOurs[] = {
        {std::errc::permission_denied, "access denied"},
        {std::errc::operation_not_permitted, "access denied"},
        {std::errc::no_such_file_or_directory, "file or folder not found"},
        {std::errc::no_space_on_device, "no space left on the disk"},
        {std::errc::read_only_file_system, "the disk is read-only"},
        {std::errc::file_exists, "a file of that name already exists"},
        {std::errc::is_a_directory, "this is a folder, not a file"},
    };
    auto* l = new std::vector<SystemError>;
    for (const auto& [code, ours] : kOurs)
      l->push_back(SystemError{std::make_error_code(code).message(), ours});
    return l;
  }();
  return *list;
}

// "{where}: {system's words}" or the words alone, in French: "{where} :
// {our message} ({system's words})".
std::optional<std::string_view> translate_system_error(std::string_view text) {
  for (const SystemError& e : system_errors()) {
    if (!text.ends_with(e.system)) continue;
    std::string_view where = text.substr(0, text.size() - e.system.size());
    if (!where.empty() && !where.ends_with(": ")) continue;
    const std::optional<std::string_view> ours = look_up(e.ours);
    if (!ours) return std::nullopt;
    where = trim_end_white_space(where);
    if (!where.empty()) where.remove_suffix(1);  // the colon, spaced below
    return intern_composed_translation(cat(where, where.empty() ? "" : " : ", *ours, " (", e.system, ")"));
  }
  return std::nullopt;
}

// A text with counts in it: "{}" for each run of digits, and the counts.
struct CountedText {
  std::string pattern;
  std::vector<std::string> counts;
};

CountedText counted_text(std::string_view text) {
  CountedText out;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] < '0' || text[i] > '9') {
      out.pattern += text[i++];
      continue;
    }
    const std::size_t start = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    out.counts.emplace_back(text.substr(start, i - start));
    out.pattern += "{}";
  }
  return out;
}

// The French form with the counts put back, when the table has the pattern.
std::optional<std::string> counted_translation(const CountedText& counted) {
  const std::optional<std::string_view> fr = look_up(counted.pattern);
  if (!fr) return std::nullopt;
  std::string out(*fr);
  std::size_t at = 0;
  for (const std::string& count : counted.counts) {
    at = out.find("{}", at);
    if (at == std::string::npos) break;
    out.replace(at, 2, count);
    at += count.size();
  }
  return out;
}

// The command runner's error forms ("command `x` is not available right
// now: no document open"): the frame in French, the id as it is, the
// reason translated when the table has it.
struct ErrorForm {
  std::string_view head, middle, head_fr, middle_fr;
};
constexpr ErrorForm kErrorForms[] = {
    {"command `", "` is not available right now: ", "la commande \u00ab ",
     " \u00bb n'est pas disponible pour l'instant : "},
    {"invalid parameters for `", "`: ", "param\u00e8tres non valables pour \u00ab ", " \u00bb : "},
    {"internal error in `", "` (the document was kept as it was): ", "erreur interne dans \u00ab ",
     " \u00bb (le document a \u00e9t\u00e9 gard\u00e9 tel quel) : "},
};

std::optional<std::string_view> translate_command_error(std::string_view text) {
  if (text.starts_with("unknown command `") && text.ends_with('`') && text.size() > 18) {
    const std::string_view id = text.substr(17, text.size() - 18);
    return intern_composed_translation(cat("commande inconnue \u00ab ", id, " \u00bb"));
  }
  for (const ErrorForm& f : kErrorForms) {
    if (!text.starts_with(f.head)) continue;
    const std::size_t middle = text.find(f.middle, f.head.size());
    if (middle == std::string_view::npos) continue;
    const std::string_view id = text.substr(f.head.size(), middle - f.head.size());
    const std::string_view reason = text.substr(middle + f.middle.size());
    // A reason with counts (an import past its limits) by its pattern.
    std::optional<std::string> counted;
    const std::optional<std::string_view> known = look_up(reason);
    if (!known) counted = counted_translation(counted_text(reason));
    const std::string_view shown = known     ? *known
                                   : counted ? std::string_view(*counted)
                                             : translate_system_error(reason).value_or(reason);
    return intern_composed_translation(cat(f.head_fr, id, f.middle_fr, shown));
  }
  return std::nullopt;
}

// A file's failure whose reason has counts ("/w/a.pressmere: cannot save:
// … 5000000000 bytes …"): the path as it is, the reason by its pattern.
std::optional<std::string_view> translate_counted_file_failure(std::string_view text) {
  for (std::size_t colon = text.find(": "); colon != std::string_view::npos && colon > 0;
       colon = text.find(": ", colon + 2)) {
    const CountedText counted = counted_text(text.substr(colon + 2));
    if (counted.counts.empty()) continue;
    if (std::optional<std::string> fr = counted_translation(counted))
      return intern_composed_translation(cat(text.substr(0, colon), " : ", *fr));
  }
  return std::nullopt;
}

struct MissRecorder {
  std::optional<std::filesystem::path> path;
  std::mutex mutex;
  std::unordered_set<std::string> recorded;
  bool refused = false;
};

// The recorder's file keeps its last lines up to this size.
constexpr std::uint64_t kMissesKept = std::uint64_t{1} << 20;

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// One line as the recorder writes it (`json::append_escaped` of a text, no
// newline): quoted, with only the escapes that writes.
bool is_miss_line(std::string_view line) {
  if (line.size() < 2 || line.front() != '"' || line.back() != '"') return false;
  line = line.substr(1, line.size() - 2);
  for (std::size_t i = 0; i < line.size(); ++i) {
    const auto c = static_cast<unsigned char>(line[i]);
    if (c == '"' || c < 0x20) return false;
    if (c != '\\') continue;
    if (++i == line.size()) return false;
    switch (line[i]) {
      case '"':
      case '\\':
      case 'b':
      case 't':
      case 'n':
      case 'f':
      case 'r':
        break;
      case 'u':
        if (line.size() - i < 5 || line.substr(i + 1, 2) != "00" || !is_hex_digit(line[i + 3]) ||
            !is_hex_digit(line[i + 4]))
          return false;
        i += 4;
        break;
      default:
        return false;
    }
  }
  return true;
}

// A file is the recorder's when it holds its lines and nothing else (an
// empty one too): a document, a book or anything the user keeps at that
// name is none, and is never written over.
bool is_miss_record(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t nl = bytes.find('\n');
    if (nl == std::string_view::npos || !is_miss_line(bytes.substr(0, nl))) return false;
    bytes.remove_prefix(nl + 1);
  }
  return true;
}

MissRecorder& miss_recorder() {
  static MissRecorder* recorder = [] {
    auto* r = new MissRecorder;
    if (auto value = platform::env("KVBE_I18N_MISSES"); value && !value->empty() && utf8::is_valid(*value))
      r->path = path_from_utf8(*value);
    return r;
  }();
  return *recorder;
}

struct InternStore {
  std::mutex mutex;
  std::unordered_set<std::string> texts;  // nodes never move: views stay valid
};

InternStore& intern_store() {
  static auto* store = new InternStore;
  return *store;
}

}  // namespace

void set_french_interface(bool on) { g_french.store(on, std::memory_order_relaxed); }
bool french_interface() { return g_french.load(std::memory_order_relaxed); }

std::optional<std::string_view> intern_composed_translation(std::string composed_text) {
  InternStore& store = intern_store();
  std::lock_guard lock(store.mutex);
  if (auto it = store.texts.find(composed_text); it != store.texts.end()) return std::string_view(*it);
  if (store.texts.size() >= kInternCapacity) return std::nullopt;
  return std::string_view(*store.texts.insert(std::move(composed_text)).first);
}

std::optional<std::string_view> translate(std::string_view text) {
  if (auto hit = look_up(text)) return hit;
  if (text.empty() || text.size() > 400) return std::nullopt;

  if (text.back() == ':') {
    if (auto hit = look_up(trim_end_white_space(text.substr(0, text.size() - 1))))
      return composed(*hit, " :");
  }
  if (text.size() > 2 && text.ends_with(kEllipsis)) {
    if (auto hit = look_up(text.substr(0, text.size() - kEllipsis.size()))) return composed(*hit, kEllipsis);
  } else {
    // A menu entry's text shown without its ellipsis (a dialog title).
    std::string with(text);
    with.append(kEllipsis);
    if (auto hit = look_up(with)) {
      std::string_view fr = *hit;
      if (fr.ends_with(kEllipsis)) fr.remove_suffix(kEllipsis.size());
      return fr;
    }
  }
  if (text.size() >= kArrow.size() && text.ends_with(kArrow)) {
    if (auto hit = look_up(text.substr(0, text.size() - kArrow.size()))) return composed(*hit, kArrow);
  }
  if (text.size() > kRecoveryPrefix.size() && text.starts_with(kRecoveryPrefix))
    return composed(kRecoveryPrefixFr, text.substr(kRecoveryPrefix.size()));
  if (text.size() > kVersionPrefix.size() && text.starts_with(kVersionPrefix))
    return composed(kVersionPrefix, text.substr(kVersionPrefix.size()));
  if (auto error = translate_command_error(text)) return error;
  if (auto error = translate_system_error(text)) return error;
  if (auto failure = translate_counted_file_failure(text)) return failure;
  if (text.size() <= 80) return translate_count(text);
  return std::nullopt;
}

std::string_view localize_text(bool french, std::string_view text) {
  if (!french || text.empty()) return text;
  if (auto fr = translate(text)) return *fr;
  record_translation_miss(text);
  return text;
}

std::string localize_format(bool french, std::string_view english, std::span<const std::string> values) {
  std::string out(localize_text(french, english));
  std::size_t at = 0;
  for (const std::string& value : values) {
    at = out.find("{}", at);
    if (at == std::string::npos) break;
    out.replace(at, 2, value);
    at += value.size();
  }
  return out;
}

std::string localize_counted(bool french, std::string_view text) {
  if (!french) return std::string(text);
  const CountedText counted = counted_text(text);
  if (counted.counts.empty()) return std::string(localize_text(french, text));
  if (auto fr = counted_translation(counted)) return std::move(*fr);
  record_translation_miss(counted.pattern);
  return std::string(text);
}

namespace {

// The warnings that carry names (files, fonts, images, parts), as patterns.
constexpr std::string_view kNamedWarnings[] = {
    "linked file not found: {}",
    "linked file outside the document's folder: {}",
    "font `{}` is missing; its text is set in {}",
    "font `{}` is missing; its text was set in a fallback font",
    "image `{}` was not found (linked as `{}`) and was skipped",
    "image `{}` could not be decoded and was skipped",
    "{} of {} text frames end overset",
    "{} cell(s) in the workbook were imported as their stored values, without their number format: {}.",
    "IDML part {} skipped: not in the package",
    "IDML part {} skipped: outside the package",
    "IDML part {} skipped: a URL",
    "IDML part {} skipped: not a part",
    "IDML export left out the {} text attribute of {} style(s), paragraph(s) or run(s)",
    "IDML export left out the {} setting of {} paragraph style(s)",
    "IDML export left out the {} setting of {} character style(s)",
    "IDML export left out the {} setting of {} object style(s)",
    "IDML export left out the {} setting of {} cell style(s)",
    "IDML export left out the {} setting of {} table style(s)",
    "IDML export left out the style sheets' {}",
    "the unsaved document {} could not be recovered ({}); its copy stays in {}",
    "Record {}, field {}: missing image {}.",
    "Record {}, field {}: image {} is not a picture.",
    "Record {}, field {}: image {} is too large ({} bytes; the limit is {}).",
    // The preflight's findings.
    "Missing font: {}",
    "Missing image: {}",
    "Linked file not found: {}",
    "RGB swatch in a print document: {}",
    "Low resolution: {} is {} ppi, below {} ppi",
    // Its counts are the first hole only: the range's own digits stay.
    "{} character(s) of the ranges U+E000\u2013U+E010 and U+E100\u2013U+E1FF were replaced by U+FFFD",
    "{} character(s) of the ranges U+E000\u2013U+E010 and U+E100\u2013U+E1FF were left out",
    "Record {}, field {}: frame {} holds text, so nothing was placed in it.",
    "{} invalid UTF-8 sequence(s) were replaced by U+FFFD",
    "the name \"{}\" is brought in as \"{}\": with U+FFFD, it reads as another name of the file",
};

// The values standing for the pattern's "{}" in `text`, or none when the
// text does not have the pattern's form.
std::optional<std::vector<std::string>> pattern_values(std::string_view text, std::string_view pattern) {
  std::vector<std::string_view> literals;
  for (std::size_t at = 0;;) {
    const std::size_t hole = pattern.find("{}", at);
    literals.push_back(
        pattern.substr(at, hole == std::string_view::npos ? std::string_view::npos : hole - at));
    if (hole == std::string_view::npos) break;
    at = hole + 2;
  }
  if (!text.starts_with(literals.front())) return std::nullopt;
  std::size_t at = literals.front().size();
  std::vector<std::string> values;
  for (std::size_t i = 1; i < literals.size(); ++i) {
    const bool last = i + 1 == literals.size();
    const std::size_t next =
        last ? (text.ends_with(literals[i]) ? text.size() - literals[i].size() : std::string_view::npos)
             : text.find(literals[i], at);
    if (next == std::string_view::npos || next < at) return std::nullopt;
    values.emplace_back(text.substr(at, next - at));
    at = next + literals[i].size();
  }
  return values;
}

}  // namespace

std::string localize_warning(bool french, std::string_view text) {
  for (std::string_view pattern : kNamedWarnings)
    if (auto values = pattern_values(text, pattern)) return localize_format(french, pattern, *values);
  if (french)
    if (const std::optional<std::string_view> fr = translate(text)) return std::string(*fr);
  // A warning named after where it comes from ("b.pmd: …", "PDF: …") when
  // the whole has no French form: the name stays, the rest is translated.
  if (const std::size_t colon = text.find(": ");
      french && colon != std::string_view::npos && colon > 0 && !translate(text)) {
    const CountedText counted = counted_text(text);
    if (counted.counts.empty() || !counted_translation(counted)) {
      const std::string_view tail = text.substr(colon + 2);
      std::string said = localize_warning(french, tail);
      if (said != tail) return cat(text.substr(0, colon), " : ", said);
    }
  }
  return localize_counted(french, text);
}

std::string_view workspace_display_name(bool french, std::string_view name, bool builtin) {
  if (!builtin || !is_builtin_workspace(name)) return name;
  return localize_text(french, name);
}

VerbatimTexts::VerbatimTexts() { ++g_verbatim_depth; }
VerbatimTexts::~VerbatimTexts() { --g_verbatim_depth; }

std::optional<std::string> ui_text_hook(std::string_view text) {
  if (!french_interface() || text.empty() || g_verbatim_depth > 0) return std::nullopt;
  if (auto fr = translate(text)) return std::string(*fr);
  record_translation_miss(text);
  return std::nullopt;
}

void record_translation_miss(std::string_view text) {
  MissRecorder& recorder = miss_recorder();
  if (text.size() > 300 || !recorder.path) return;
  bool has_letter = false;
  for (char c : text) has_letter |= (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  if (!has_letter) return;
  if (french_texts().contains(text)) return;  // already French

  std::lock_guard lock(recorder.mutex);
  if (!recorder.recorded.emplace(text).second) return;
  // A file that cannot be opened is not tried again in this run: the text
  // stays in the set.
  std::string line;
  json::append_escaped(line, text);
  line.push_back('\n');
  // Written new and renamed over, only where nothing stands or the
  // recorder's own lines; a link, a pipe, a folder or any other file at that
  // name is passed over, and said once.
  if (auto added = platform::append_own_file(*recorder.path, line, kMissesKept, is_miss_record);
      !added && !recorder.refused) {
    recorder.refused = true;
    std::cerr << utf8_from_path(*recorder.path) << ": left in place, not a file of the program's ("
              << added.error().message << "); missed translations not recorded\n";
  }
}

}  // namespace pm
