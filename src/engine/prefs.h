#pragma once
// The application preferences that belong to no document, their defaults
// and their JSON form (the contents of "prefs.json").

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json/mapping.h"
#include "base/result.h"

namespace pm {

using AutocorrectPair = std::pair<std::string, std::string>;  // (typed, replacement)

// The twelve built-in replacements, "teh" → "the" first.
std::vector<AutocorrectPair> default_autocorrect_list();

struct Prefs {
  bool showHiddenCharacters = false;
  bool typographersQuotes = true;
  std::uint32_t polygonSides = 6;
  double starInset = 0.0;  // a fraction, 0 to 1
  bool scaleStrokes = true;
  bool dimensionsIncludeStroke = true;
  bool transformationsAreTotals = true;
  bool absolutePageNumbers = false;
  bool highlightHj = false;
  bool highlightKeeps = false;
  bool highlightCustomTracking = false;
  bool highlightSubstitutedFonts = true;
  bool richBlackOutput = false;
  std::vector<std::string> favoriteFonts;
  bool showFontNamesInEnglish = false;
  bool smartTextReflow = true;
  bool autocorrect = false;
  std::vector<AutocorrectPair> autocorrectList = default_autocorrect_list();
  bool showAddedText = true;
  bool showNoteAnchors = true;
  double recoveryMinutes = 0.5;

  friend bool operator==(const Prefs&, const Prefs&) = default;

  static constexpr std::string_view type_name = "Prefs";
  template <class V>
  static void fields(V& v) {
    v("showHiddenCharacters", &Prefs::showHiddenCharacters);
    v("typographersQuotes", &Prefs::typographersQuotes);
    v("polygonSides", &Prefs::polygonSides);
    v("starInset", &Prefs::starInset);
    v("scaleStrokes", &Prefs::scaleStrokes);
    v("dimensionsIncludeStroke", &Prefs::dimensionsIncludeStroke);
    v("transformationsAreTotals", &Prefs::transformationsAreTotals);
    v("absolutePageNumbers", &Prefs::absolutePageNumbers);
    v("highlightHj", &Prefs::highlightHj);
    v("highlightKeeps", &Prefs::highlightKeeps);
    v("highlightCustomTracking", &Prefs::highlightCustomTracking);
    v("highlightSubstitutedFonts", &Prefs::highlightSubstitutedFonts);
    v("richBlackOutput", &Prefs::richBlackOutput);
    v("favoriteFonts", &Prefs::favoriteFonts);
    v("showFontNamesInEnglish", &Prefs::showFontNamesInEnglish);
    v("smartTextReflow", &Prefs::smartTextReflow);
    v("autocorrect", &Prefs::autocorrect);
    v("autocorrectList", &Prefs::autocorrectList);
    v("showAddedText", &Prefs::showAddedText);
    v("showNoteAnchors", &Prefs::showNoteAnchors);
    v("recoveryMinutes", &Prefs::recoveryMinutes);
  }
};

Prefs prefs_default();

// The value form (every key; a non-finite float as null).
json::Value prefs_to_json(const Prefs& prefs);
// The file form: the keys in declared order, indented by two spaces.
std::string prefs_to_text(const Prefs& prefs);

// Reads the object or array form; missing keys keep their defaults, unknown
// keys are skipped. A float that is not finite is refused.
Result<Prefs> prefs_from_json(json::Value value);
// Reads the text of "prefs.json". A key of the record that occurs twice
// fails with "duplicate field `{key}`" (the JSON value tree would silently
// keep the last one).
Result<Prefs> prefs_from_text(std::string_view text);

// The record with the members of `changes` (an object) applied to its JSON
// form and read back by the rules above; the reading error when that fails.
Result<Prefs> prefs_with_changes(const Prefs& prefs, const json::Value& changes);

// The polygon settings as new shapes use them, whatever the file said:
// 3 to 100 sides, an inset from 0 to 1 (0 when not finite).
std::uint32_t prefs_polygon_sides(const Prefs& prefs);
double prefs_star_inset(const Prefs& prefs);

}  // namespace pm

PM_JSON_EXTERN_RECORD(pm::Prefs)
