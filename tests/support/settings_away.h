#pragma once
// The document's settings set away from their defaults, for the walks that
// export every setting and expect it back or named. The grids, the lists,
// the primary story and the advanced type are each walk's own.

#include "doc/settings.h"

namespace pm::test {

inline void set_settings_away_from_defaults(DocSettings& s) {
  s.intent = Intent::Web;
  s.pageWidth = 500;
  s.pageHeight = 700;
  s.facingPages = false;
  s.rightToLeftBinding = true;
  s.primaryTextFrame = true;
  s.bleed = {1, 2, 3, 4};
  s.slug = {5, 6, 7, 8};
  s.horizontalUnits = Unit::Millimeters;
  s.verticalUnits = Unit::Inches;
  s.pasteboard = {100, 90};
  s.marginColor = {1, 2, 3};
  s.columnColor = {4, 5, 6};
  s.bleedColor = {7, 8, 9};
  s.slugColor = {10, 11, 12};
  s.keyboardIncrement = 2;
  s.chapterNumber = 3;
  s.globalLight = 90;
  s.blendSpace = BlendSpace::Rgb;
  s.overprintBlack = false;
  s.trackChanges = true;
  s.glyphFallback = false;
}

}  // namespace pm::test
