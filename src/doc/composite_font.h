#pragma once
// East Asian composition resources: composite fonts, kinsoku sets and
// mojikumi tables. Every key of these records has a default, so an empty
// object or array reads as the default record.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/mapping.h"

namespace pm {

// A named set of line-breaking prohibitions; each class is a string of its
// characters.
struct Kinsoku {
  std::string name;
  std::string noStart;
  std::string noEnd;
  std::string inseparable;
  std::string hanging;

  static constexpr std::string_view type_name = "Kinsoku";
  template <class V>
  static void fields(V& v) {
    v("name", &Kinsoku::name);
    v("noStart", &Kinsoku::noStart);
    v("noEnd", &Kinsoku::noEnd);
    v("inseparable", &Kinsoku::inseparable);
    v("hanging", &Kinsoku::hanging);
  }
  friend bool operator==(const Kinsoku&, const Kinsoku&) = default;
};

// One font of a composite font and the characters it serves; an entry with
// no characters is the base entry.
struct CompositeFontEntry {
  std::string name;
  std::string characters;
  std::string family;
  std::string style = "Regular";
  double relativeSize = 1.0;
  double horizontalScale = 1.0;
  double verticalScale = 1.0;
  double baselineShift = 0.0;
  bool scaleOption = true;

  static constexpr std::string_view type_name = "CompositeFontEntry";
  template <class V>
  static void fields(V& v) {
    v("name", &CompositeFontEntry::name);
    v("characters", &CompositeFontEntry::characters);
    v("family", &CompositeFontEntry::family);
    v("style", &CompositeFontEntry::style);
    v("relativeSize", &CompositeFontEntry::relativeSize);
    v("horizontalScale", &CompositeFontEntry::horizontalScale);
    v("verticalScale", &CompositeFontEntry::verticalScale);
    v("baselineShift", &CompositeFontEntry::baselineShift);
    v("scaleOption", &CompositeFontEntry::scaleOption);
  }
  friend bool operator==(const CompositeFontEntry&, const CompositeFontEntry&) = default;
};

struct CompositeFont {
  std::string name;
  std::vector<CompositeFontEntry> entries;

  static constexpr std::string_view type_name = "CompositeFont";
  template <class V>
  static void fields(V& v) {
    v("name", &CompositeFont::name);
    v("entries", &CompositeFont::entries);
  }
  friend bool operator==(const CompositeFont&, const CompositeFont&) = default;
};

// The spacing between a character of one mojikumi class and a neighbour of
// another.
struct MojikumiAki {
  std::int16_t targetClass = 0;
  std::int16_t sideClass = 0;
  bool after = false;
  double minimum = 0.0;
  double desired = 0.0;
  double maximum = 0.0;
  std::int16_t priority = 0;
  bool doesNotFloat = false;

  static constexpr std::string_view type_name = "MojikumiAki";
  template <class V>
  static void fields(V& v) {
    v("targetClass", &MojikumiAki::targetClass);
    v("sideClass", &MojikumiAki::sideClass);
    v("after", &MojikumiAki::after);
    v("minimum", &MojikumiAki::minimum);
    v("desired", &MojikumiAki::desired);
    v("maximum", &MojikumiAki::maximum);
    v("priority", &MojikumiAki::priority);
    v("doesNotFloat", &MojikumiAki::doesNotFloat);
  }
  friend bool operator==(const MojikumiAki&, const MojikumiAki&) = default;
};

struct MojikumiTable {
  std::string name;
  std::string basedOn;  // empty: based on no table
  std::vector<MojikumiAki> overrides;

  static constexpr std::string_view type_name = "MojikumiTable";
  template <class V>
  static void fields(V& v) {
    v("name", &MojikumiTable::name);
    v("basedOn", &MojikumiTable::basedOn);
    v("overrides", &MojikumiTable::overrides);
  }
  friend bool operator==(const MojikumiTable&, const MojikumiTable&) = default;
};

// The composite font a text's font family names, with or without the
// "CompositeFont/" prefix of a peer's files; none when it names a font.
// Its text is set in its entries' families, which are what a check for
// missing fonts looks for.
const CompositeFont* find_composite_font(const std::vector<CompositeFont>& fonts, std::string_view family);

}  // namespace pm

PM_JSON_EXTERN_RECORD(pm::Kinsoku)
PM_JSON_EXTERN_RECORD(pm::CompositeFontEntry)
PM_JSON_EXTERN_RECORD(pm::CompositeFont)
PM_JSON_EXTERN_RECORD(pm::MojikumiAki)
PM_JSON_EXTERN_RECORD(pm::MojikumiTable)
