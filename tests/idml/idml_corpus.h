#pragma once
// The IDML packages of the corpus and their XML parts, for the tests that
// read real files.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/zip.h"
#include "support/corpus.h"

namespace pm::test {

// Every ".idml" file below the corpus's idml folder, in name order.
inline std::vector<std::filesystem::path> idml_corpus_packages(const std::filesystem::path& corpus) {
  std::vector<std::filesystem::path> out;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus / "idml"))
    if (entry.is_regular_file() && entry.path().extension() == ".idml") out.push_back(entry.path());
  std::sort(out.begin(), out.end());
  return out;
}

struct IdmlCorpusPart {
  std::string package;  // file name of the package
  std::string name;     // entry name in the package
  std::string bytes;
};

// The ".xml" entries of every corpus package.
inline std::vector<IdmlCorpusPart> idml_corpus_parts(const std::filesystem::path& corpus) {
  std::vector<IdmlCorpusPart> out;
  for (const auto& path : idml_corpus_packages(corpus)) {
    auto zip = zip::Reader::open(read_file(path));
    if (!zip) continue;
    for (const std::string& name : zip->names()) {
      if (!name.ends_with(".xml")) continue;
      auto bytes = zip->read(name);
      if (bytes) out.push_back({path.filename().string(), name, std::move(*bytes)});
    }
  }
  return out;
}

}  // namespace pm::test
