#pragma once
// One story as HTML blocks, one per paragraph: paragraph and character
// styles as classes (or the elements their export tags name), a run's own
// overrides as inline declarations. Tables, notes, anchored objects and
// other layout-only markers are left out.

#include <string>

#include "base/id.h"
#include "epub/markup.h"

namespace pm {

struct Document;

// The class maps of the paragraph and the character styles, as the
// stylesheet builds them.
struct StyleClasses {
  ClassMap paragraph;
  ClassMap character;
};
StyleClasses style_classes(const Document& doc);

// Empty when the document has no story of that id.
std::string story_markup(const Document& doc, Id story);
std::string story_markup(const Document& doc, Id story, const StyleClasses& classes);

}  // namespace pm
