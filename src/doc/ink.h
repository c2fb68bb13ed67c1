#pragma once
// The ink manager: which spot inks print as process colour, and ink aliases.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json/mapping.h"

namespace pm {

struct InkManager {
  bool allToProcess = false;
  std::vector<std::string> toProcess;
  // An ink's name, then the name of the ink it prints as; aliases may chain.
  std::vector<std::pair<std::string, std::string>> aliases;

  bool empty() const { return !allToProcess && toProcess.empty() && aliases.empty(); }
  friend bool operator==(const InkManager&, const InkManager&) = default;

  static constexpr std::string_view type_name = "InkManager";
  template <class V>
  static void fields(V& v) {
    v("allToProcess", &InkManager::allToProcess);
    v("toProcess", &InkManager::toProcess);
    v("aliases", &InkManager::aliases);
  }
};

}  // namespace pm

PM_JSON_EXTERN_RECORD(pm::InkManager)
