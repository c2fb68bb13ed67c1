// Damaged project files: each mutant, of the archive's bytes or of the
// document text inside it, opens to a document that saves and reopens
// unchanged, or gives a clear error.

#include <gtest/gtest.h>

#include <algorithm>

#include "base/json/mapping.h"
#include "base/zip.h"
#include "color/swatch.h"
#include "doc/edit/validate.h"
#include "doc/item.h"
#include "doc/layer.h"
#include "doc/section.h"
#include "doc/spread.h"
#include "doc/story.h"
#include "doc/styles.h"
#include "format/project.h"
#include "support/mutate.h"

namespace pm {
namespace {

Story plain_story(Id id, std::string text) {
  Story s;
  s.id = id;
  s.paras.assign(1 + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')), ParaFormat{});
  s.chars.push_back(CharRun{text.size(), CharFormat{}});
  s.text = std::move(text);
  return s;
}

// Two spreads, two layers, a section, swatches, a paragraph style, a stroked
// rectangle, a group holding a placed image, a text frame whose story has a
// footnote and a table, and two assets.
Document sample() {
  Document d;
  d.title = "Zine";
  d.settings.facingPages = false;
  d.settings.pageWidth = 420.5;
  d.layers = {Layer{}, Layer{}};
  d.layers[0].id = 6;
  d.layers[0].name = "Layer 1";
  d.layers[1].id = 7;
  d.layers[1].name = "Art";
  d.swatches = default_swatches();
  d.swatches.push_back(new_color_swatch("Ocean", Cmyk{1, 0.2f, 0, 0.1f}));
  d.sections.push_back(Section{});
  d.sections.back().prefix = "A-";
  ParagraphStyle body;
  body.name = "Body";
  body.basedOn = "[Basic Paragraph]";
  body.para.spaceAfter = 6.0;
  make_mut(d.styles).paragraph.push_back(body);

  Spread first;
  first.id = 1;
  Item frame = new_item(2, 6, Shape::Rectangle, PathData{});
  frame.content = TextFrame{3, {}};
  first.items.push_back(share(frame));
  d.spreads.push_back(share(first));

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
  Item photo = new_item(11, 6, Shape::Rectangle, PathData{});
  Graphic g;
  g.asset = 12;
  g.size = {640, 480};
  photo.content = g;
  Item group = new_item(14, 6, Shape::Group, PathData{});
  group.content = Group{{share(new_item(13, 6, Shape::Oval, PathData{})), share(photo)}};
  second.items = {share(rect), share(group)};
  d.spreads.push_back(share(second));

  Story s = plain_story(3, "Caf\xC3\xA9\xEE\x80\x8A\n\xEE\x80\x89");
  s.paras[1].table = 15;
  s.chars = {CharRun{5, CharFormat{}}, CharRun{s.text.size() - 5, CharFormat{"[None]", {}}}};
  s.chars[1].format.over.size = 14.0;
  s.frames = {2};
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
  for (Cell& c : t.cells) c.text = plain_story(0, "x");
  t.cells[2].colSpan = 2;
  s.tables.emplace(15, share(t));
  d.stories.emplace(3, share(s));

  Asset png;
  png.id = 5;
  png.name = "dot.png";
  png.mime = "image/png";
  png.bytes = share(Bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A});
  d.assets.emplace(5, share(png));
  Asset jpeg;
  jpeg.id = 12;
  jpeg.name = "photo.jpg";
  jpeg.mime = "image/jpeg";
  jpeg.pixels = std::pair<std::uint32_t, std::uint32_t>{640, 480};
  jpeg.bytes = share(Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10});
  d.assets.emplace(12, share(jpeg));
  d.nextId = 16;
  return d;
}

// Opening gives a document that validates, saves, and reopens as itself; or
// one clear error.
void check(std::string_view file, std::size_t index, std::size_t& opened) {
  auto doc = read_project(file);
  if (!doc) {
    EXPECT_TRUE(test::is_clear_error(doc.error().message())) << "mutant " << index;
    return;
  }
  ++opened;
  auto valid = validate_document(*doc);
  ASSERT_TRUE(valid.has_value()) << "mutant " << index << ": " << valid.error().message;
  auto saved = write_project(*doc);
  ASSERT_TRUE(saved.has_value()) << "mutant " << index << ": " << saved.error().message();
  auto again = read_project(*saved);
  ASSERT_TRUE(again.has_value()) << "mutant " << index << ": " << again.error().message();
  EXPECT_TRUE(*again == *doc) << "mutant " << index;
}

// The entries of a project file, to write again with another document text.
using Entries = std::vector<std::pair<std::string, std::string>>;

Entries entries_of(const std::string& file) {
  auto in = zip::Reader::borrow(file);
  EXPECT_TRUE(in.has_value());
  Entries out;
  for (const std::string& name : in->names()) out.emplace_back(name, *in->read(name));
  return out;
}

std::string with_document_text(const Entries& entries, std::string_view document) {
  zip::Writer out;
  for (const auto& [name, bytes] : entries) {
    const std::string_view content = name == "document.json" ? document : std::string_view(bytes);
    EXPECT_TRUE(out.add(name, content, zip::Method::Store).has_value());
  }
  return *out.finish();
}

TEST(ProjectMutation, DamagedArchiveBytes) {
  auto file = write_project(sample());
  ASSERT_TRUE(file.has_value()) << file.error().message();
  ASSERT_TRUE(read_project(*file).has_value());
  std::size_t opened = 0;
  test::for_each_mutant(*file, 0x9F1, [&](std::string_view m, std::size_t i) { check(m, i, opened); });
  EXPECT_GT(opened, 0u);
}

TEST(ProjectMutation, DamagedDocumentText) {
  const Document d = sample();
  auto file = write_project(d);
  ASSERT_TRUE(file.has_value()) << file.error().message();
  const Entries entries = entries_of(*file);
  // The compact form: the same records in fewer bytes to read per mutant.
  const std::string text = json::to_text(d, json::JsonWriter::Style::Compact);
  ASSERT_TRUE(read_project(with_document_text(entries, text)).has_value());
  std::size_t opened = 0;
  test::for_each_mutant(text, 0x9F2, [&](std::string_view m, std::size_t i) {
    check(with_document_text(entries, m), i, opened);
  });
  EXPECT_GT(opened, 20u);
}

}  // namespace
}  // namespace pm
