#pragma once
// Documents for the project-file tests: a small one, and a rich one touching
// most record kinds.

#include <algorithm>
#include <string>

#include "color/swatch.h"
#include "doc/item.h"
#include "doc/layer.h"
#include "doc/section.h"
#include "doc/spread.h"
#include "doc/story.h"
#include "doc/styles.h"
#include "format/project.h"

namespace pm::test {

// A spread with one text frame (item 2) showing story 3, and asset 5 (a PNG).
inline Document sample() {
  Document d;
  d.title = "Zine";
  Spread spread;
  spread.id = 1;
  Item frame = new_item(2, std::nullopt, Shape::Rectangle, PathData{});
  frame.content = TextFrame{3, {}};
  spread.items.push_back(share(frame));
  d.spreads.push_back(share(spread));
  Story s;
  s.id = 3;
  s.text = "Hello";
  s.paras.push_back(ParaFormat{});
  s.chars.push_back(CharRun{5, CharFormat{}});
  s.frames = {2};
  d.stories.emplace(3, share(s));
  Asset a;
  a.id = 5;
  a.name = "dot.png";
  a.mime = "image/png";
  a.bytes = share(Bytes{0x89, 'P', 'N', 'G'});
  d.assets.emplace(5, share(a));
  d.nextId = 5;
  return d;
}

inline Story plain_story(Id id, std::string text) {
  Story s;
  s.id = id;
  s.paras.assign(1 + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')), ParaFormat{});
  s.chars.push_back(CharRun{text.size(), CharFormat{}});
  s.text = std::move(text);
  return s;
}

// A fuller document: two spreads, two layers, sections, swatches, a style,
// a rectangle with fill, stroke and effects, a group, two placed images, and
// a story with a footnote and a table anchored in it.
inline Document rich() {
  Document d = sample();
  d.settings.facingPages = false;
  d.settings.pageWidth = 420.5;
  d.layers = {Layer{}, Layer{}};
  d.layers[0].id = 6;
  d.layers[0].name = "Layer 1";
  d.layers[1].id = 7;
  d.layers[1].name = "Art";
  d.layers[1].locked = true;
  d.swatches = default_swatches();
  d.swatches.push_back(new_color_swatch("Ocean", Cmyk{1, 0.2f, 0, 0.1f}));
  d.sections.push_back(Section{});
  d.sections.back().prefix = "A-";
  ParagraphStyle body;
  body.name = "Body";
  body.basedOn = "[Basic Paragraph]";
  body.para.spaceAfter = 6.0;
  make_mut(d.styles).paragraph.push_back(body);

  Spread second;
  second.id = 8;
  Page page;
  page.id = 9;
  page.width = 420.5;
  page.height = 595;
  second.pages.push_back(page);
  Item rect = new_item(10, 7, Shape::Rectangle, PathData{});
  rect.fill = fill_with_swatch("Ocean");
  rect.stroke = default_stroke();
  rect.opacity = 0.5f;
  rect.blend = BlendMode::Multiply;
  Item photo = new_item(11, 6, Shape::Rectangle, PathData{});
  Graphic g;
  g.asset = 12;
  g.size = {640, 480};
  photo.content = g;
  Item inner = new_item(13, 6, Shape::Oval, PathData{});
  Item group = new_item(14, 6, Shape::Group, PathData{});
  group.content = Group{{share(inner), share(photo)}};
  second.items = {share(rect), share(group)};
  d.spreads.push_back(share(second));

  Asset jpeg;
  jpeg.id = 12;
  jpeg.name = "photo.jpg";
  jpeg.mime = "image/jpeg";
  jpeg.pixels = std::pair<std::uint32_t, std::uint32_t>{640, 480};
  jpeg.bytes = share(Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10});
  d.assets.emplace(12, share(jpeg));

  // Story 3 gets a footnote marker and a table paragraph.
  Story& s = make_mut(d.stories.at(3));
  s.text = "Hello\xEE\x80\x8A\n\xEE\x80\x89";
  s.paras = {ParaFormat{}, ParaFormat{}};
  s.paras.mut()[1].table = 15;
  s.chars = {CharRun{5, CharFormat{}}, CharRun{s.text.size() - 5, CharFormat{"[None]", {}}}};
  s.chars.mut()[1].format.over.size = 14.0;
  Footnote note;
  note.id = 16;
  note.text = plain_story(0, "A note.");
  s.notes.push_back(share(note));
  Table t;
  t.id = 15;
  t.rows.assign(2, Row{});
  t.rows[0].kind = RowKind::Header;
  t.columns.assign(2, Column{72});
  t.cells.assign(4, Cell{});
  for (Cell& c : t.cells.mut()) c.text = plain_story(0, "x");
  t.cells.mut()[2].colSpan = 2;
  s.tables.emplace(15, share(t));
  d.nextId = 16;
  return d;
}

}  // namespace pm::test
