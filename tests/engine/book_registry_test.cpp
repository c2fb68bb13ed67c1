// The registry rows of the book, caption and tracked-change commands:
// ids in registry order, titles, menus, help texts, availability and flags.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/registry.h"
#include "engine_fixtures.h"

namespace pm {
namespace {

struct BookRegistryRow {
  std::string_view id, title, menu, available;
  bool changes_state, edits_document;
  std::string_view help;
};

constexpr BookRegistryRow kBookRegistryRows[] = {
    {"book.new", "New Book", "File > New", "always", true, false, "{path} — an empty book file (.pmbook)"},
    {"book.open", "Open Book", "", "always", true, false, "{path} → {documents}"},
    {"book.close", "Close Book", "", "book", true, false, "{}"},
    {"book.add", "Add Document", "", "book", true, false, "{path, at?: index}"},
    {"book.remove", "Remove Document", "", "book", true, false, "{index}"},
    {"book.styleSource", "Style Source", "", "book", true, false, "{index}"},
    {"book.list", "Book", "", "book", false, false,
     "{} → {path, styleSource, documents: [{path, pages, firstPage}]}"},
    {"book.paginate", "Update Numbering", "", "book", true, false,
     "{} — each document starts numbering where the previous one ended (files are saved)"},
    {"book.syncStyles", "Synchronize Book", "", "book", true, false,
     "{} — paragraph and character styles and swatches of the style source go into every document (by "
     "name), with the numbered lists, composite fonts, conditions and other named looks a member lacks; → "
     "{synced, warnings?: same-named records a member kept}"},
    {"book.exportPdf", "Export Book to PDF…", "", "book", true, false,
     "{path?} — every document in order as one PDF → {path, bytes, pages} (no path: {base64, …})"},
    {"object.caption", "Generate Static Caption", "Object > Captions", "selection", true, true,
     "{text?: template (default \"{name}\"; variables {name} {path} {altText} {label} {ppi} {dimensions} "
     "{format}), position?: below|above|left|right, offset? (pt, 0), height? (pt, 24), style?: paragraph "
     "style, "
     "live?: bool (kept current as the source changes), ids?} → {ids}"},
    {"changes.track", "Track Changes", "Type > Track Changes", "document", true, true,
     "{on?: bool (default: toggle)}"},
    {"changes.list", "Changes", "", "document", false, false,
     "{} → [{story, start, end, kind: inserted|deleted, text}]"},
    {"changes.accept", "Accept Change", "", "document", true, true,
     "{story, start} — the change at that position"},
    {"changes.reject", "Reject Change", "", "document", true, true,
     "{story, start} — the change at that position"},
    {"changes.acceptAll", "Accept All Changes", "Type > Track Changes", "document", true, true,
     "{story?} — deleted text goes, added text stays"},
    {"changes.rejectAll", "Reject All Changes", "Type > Track Changes", "document", true, true,
     "{story?} — added text goes, deleted text comes back"},
};

std::string book_registry_menu(const CommandSpec& spec) {
  std::string out;
  for (std::string_view part : spec.menu) {
    if (!out.empty()) out += " > ";
    out += part;
  }
  return out;
}

TEST(BookRegistry, RowsAreExactAndStandWhereTheRegistryPutsThem) {
  const auto registry = command_registry();
  // The book family follows "path.split" and the buttons follow it; the
  // caption entry comes before the colour settings; the changes family
  // comes before the conditions.
  const auto at = [&](std::string_view id) {
    const CommandSpec* spec = find_command(id);
    EXPECT_NE(spec, nullptr) << id;
    return spec ? static_cast<std::size_t>(spec - registry.data()) : 0;
  };
  const std::size_t book = at("book.new");
  EXPECT_EQ(registry[book - 1].id, "path.split");
  for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(registry[book + i].id, kBookRegistryRows[i].id);
  EXPECT_EQ(registry[book + 10].id, "button.set");
  const std::size_t caption = at("object.caption");
  EXPECT_EQ(registry[caption - 1].id, "button.list");
  EXPECT_EQ(registry[caption].id, kBookRegistryRows[10].id);
  EXPECT_EQ(registry[caption + 1].id, "color.settings");
  const std::size_t changes = at("changes.track");
  EXPECT_EQ(registry[changes - 1].id, "color.convert");
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(registry[changes + i].id, kBookRegistryRows[11 + i].id);
  EXPECT_EQ(registry[changes + 6].id, "condition.list");

  Engine none = engine_new();
  Engine open = test::engine_with(command_registry());
  Engine selected = test::engine_with(command_registry());
  selected.active_slot()->selection.items = test::item_ids(*selected.active_slot()->document);
  Engine with_book = test::engine_with(command_registry());
  with_book.book = Book{};
  for (const BookRegistryRow& row : kBookRegistryRows) {
    const CommandSpec* spec = find_command(row.id);
    ASSERT_NE(spec, nullptr) << row.id;
    EXPECT_EQ(spec->title, row.title) << row.id;
    EXPECT_EQ(book_registry_menu(*spec), row.menu) << row.id;
    EXPECT_FALSE(spec->shortcut) << row.id;
    EXPECT_EQ(spec->help, row.help) << row.id;
    EXPECT_EQ(spec->changes_state, row.changes_state) << row.id;
    EXPECT_EQ(spec->edits_document, row.edits_document) << row.id;
    if (row.available == "always") {
      EXPECT_TRUE(spec->available(none).has_value()) << row.id;
    } else if (row.available == "book") {
      EXPECT_EQ(spec->available(open).error().message, "no book open") << row.id;
      EXPECT_TRUE(spec->available(with_book).has_value()) << row.id;
    } else if (row.available == "document") {
      EXPECT_EQ(spec->available(none).error().message, "no document open") << row.id;
      EXPECT_TRUE(spec->available(open).has_value()) << row.id;
    } else {
      EXPECT_EQ(spec->available(none).error().message, "no document open") << row.id;
      EXPECT_EQ(spec->available(open).error().message, "nothing selected") << row.id;
      EXPECT_TRUE(spec->available(selected).has_value()) << row.id;
    }
  }
}

}  // namespace
}  // namespace pm
