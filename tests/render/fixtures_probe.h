#pragma once
// A page with one item for each effect, for comparing render routes.

#include "render/render_fixtures.h"

namespace pm::test {

inline Document effects_fixture() {
  Document doc = probe_doc(1, 200, 200);
  auto with = [&](Rect r, std::string fill, auto&& set) {
    Item it = rect_item(doc, r, std::move(fill));
    set(it.effects);
    add_item(doc, std::move(it));
  };
  with({20, 20, 60, 60}, "Blue", [](Effects& e) {
    e.dropShadow.on = true;
    e.dropShadow.color = "Ink";
    e.dropShadow.distance = 6;
    e.dropShadow.size = 4;
  });
  with({100, 20, 160, 60}, "Red", [](Effects& e) {
    e.outerGlow.on = true;
    e.outerGlow.color = "Green";
    e.innerShadow.on = true;
    e.innerShadow.color = "Ink";
  });
  with({20, 100, 80, 160}, "Green", [](Effects& e) {
    e.feather = 8;
    e.satin.on = true;
    e.satin.color = "Ink";
  });
  with({110, 100, 170, 160}, "Blue", [](Effects& e) {
    e.innerGlow.on = true;
    e.innerGlow.color = "Red";
    e.bevel.on = true;
    e.bevel.highlight = "Green";
    e.bevel.shadow = "Ink";
    e.gradientFeather.on = true;
    e.directionalFeather.on = true;
    e.directionalFeather.widths = {10, 0, 0, 0};
  });
  return doc;
}

}  // namespace pm::test
