#pragma once
// "prefs.json": the engine's preferences record in the settings-file form.

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "engine/prefs.h"

namespace pm {

// The whole file's text; a missing key takes its default (the twelve
// built-in autocorrect entries come only with an absent "autocorrectList").
Result<Prefs> read_prefs(std::string_view bytes);
// Appends the file text: all 21 keys in order, two-space indentation.
void write_prefs(const Prefs& prefs, std::string& out);
// The keys the file keeps its values under (the record mapping's).
std::vector<std::string> prefs_keys();

}  // namespace pm
