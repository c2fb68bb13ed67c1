#include "engine/spell_dictionaries.h"

#include <algorithm>
#include <filesystem>
#include <hunspell.hxx>
#include <map>
#include <set>
#include <system_error>
#include <vector>

#include "base/utf8.h"
#include "platform/regular_file.h"

namespace pm {

namespace {

namespace fs = std::filesystem;

// Where Debian's hunspell-* and myspell-* packages put their files.
constexpr std::string_view kDictionaryFolders[] = {"/usr/share/hunspell", "/usr/share/myspell",
                                                   "/usr/share/myspell/dicts", "/usr/local/share/hunspell"};

struct Installed {
  // File stem ("en_US") to the folder holding both its .aff and .dic.
  std::map<std::string, fs::path> files;
};

Installed scan_installed() {
  Installed found;
  for (std::string_view folder : kDictionaryFolders) {
    std::error_code ec;
    const fs::path dir = path_from_utf8(folder);
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
      const fs::path& p = it->path();
      if (p.extension() != ".aff") continue;
      fs::path dic = p;
      dic.replace_extension(".dic");
      if (!fs::exists(dic, ec)) continue;
      found.files.emplace(utf8_from_path(p.stem()), dir);  // the first folder wins
    }
  }
  return found;
}

// The file stems to try for a tag, most specific first.
std::vector<std::string> candidate_stems(std::string_view tag, const Installed& installed) {
  std::string language, region;
  std::size_t at = 0;
  for (std::size_t part = 0; at <= tag.size(); ++part) {
    const std::size_t dash = std::min(tag.find('-', at), tag.size());
    const std::string_view piece = tag.substr(at, dash - at);
    if (part == 0) {
      for (char c : piece) language += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    } else if (piece.size() == 2 || (piece.size() == 3 && piece[0] >= '0' && piece[0] <= '9')) {
      for (char c : piece) region += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
      break;
    }
    at = dash + 1;
  }
  std::vector<std::string> stems;
  if (language.empty()) return stems;
  if (!region.empty()) stems.push_back(language + "_" + region);
  stems.push_back(language);
  // US English first among several English ones, as the program's default.
  if (language == "en") stems.push_back("en_US");
  for (const auto& [stem, dir] : installed.files)
    if (stem.size() > language.size() && stem.compare(0, language.size(), language) == 0 &&
        (stem[language.size()] == '_' || stem[language.size()] == '-'))
      stems.push_back(stem);
  return stems;
}

struct Registry {
  std::mutex mutex;
  Installed installed;
  bool scanned = false;
  std::map<std::string, SpellDictionary*, std::less<>> by_stem;
  std::map<std::string, const SpellDictionary*, std::less<>> by_tag;
};

Registry& registry() {
  static Registry* r = new Registry;  // never freed: see the process-wide tables
  return *r;
}

}  // namespace

SpellDictionary::SpellDictionary(std::string name, std::unique_ptr<Hunspell> speller)
    : name_(std::move(name)), speller_(std::move(speller)) {}

SpellDictionary::~SpellDictionary() = default;

bool SpellDictionary::knows(std::string_view word) const {
  std::lock_guard lock(mutex_);
  return speller_->spell(std::string(word));
}

const SpellDictionary* spell_dictionary_for_tag(std::string_view tag) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  if (auto it = r.by_tag.find(tag); it != r.by_tag.end()) return it->second;
  if (!r.scanned) {
    r.installed = scan_installed();
    r.scanned = true;
  }
  const SpellDictionary* chosen = nullptr;
  for (const std::string& stem : candidate_stems(tag, r.installed)) {
    if (auto open = r.by_stem.find(stem); open != r.by_stem.end()) {
      chosen = open->second;
      break;
    }
    const auto file = r.installed.files.find(stem);
    if (file == r.installed.files.end()) continue;
    const fs::path aff_path = file->second / path_from_utf8(stem + ".aff");
    const fs::path dic_path = file->second / path_from_utf8(stem + ".dic");
    // The library opens them itself: a pipe or a device there would block it.
    if (!platform::check_regular_file(aff_path, platform::kLargeFileLimit) ||
        !platform::check_regular_file(dic_path, platform::kLargeFileLimit))
      continue;
    const std::string aff = utf8_from_path(aff_path);
    const std::string dic = utf8_from_path(dic_path);
    auto dictionary = new SpellDictionary(stem, std::make_unique<Hunspell>(aff.c_str(), dic.c_str()));
    r.by_stem.emplace(stem, dictionary);
    chosen = dictionary;
    break;
  }
  r.by_tag.emplace(std::string(tag), chosen);
  return chosen;
}

}  // namespace pm
