#pragma once
// The printable templates as cards: a thumbnail of the first page as the
// template would be created, its name, its size and page count. Thumbnails
// are built and rendered once per template and interface language and kept
// in the toolkit's memory.

#include <cstdint>
#include <string>

#include "engine/kestrova/templates.h"

namespace pm {

struct UiApp;

struct TemplateCardClicks {
  bool clicked = false;
  bool double_clicked = false;
};

// The card `width` × `height` points at the layout cursor.
TemplateCardClicks template_card(UiApp& app, const PrintableTemplate& t, bool selected, float width,
                                 float height);

// "148.5 × 105 mm · 16 pages" (a decimal comma and "pages" translated in French).
std::string template_card_details(const PrintableTemplate& t, bool french);

// How many template thumbnails were rendered since the program started.
std::uint64_t template_thumbnails_rendered();

}  // namespace pm
