// Image books: the natural order of names, the import one page per image,
// the inserted table of contents and the image references.

#include <gtest/gtest.h>

#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_pages.h"
#include "engine/autoflow.h"
#include "engine/cmd/kestrova/kestrova.h"
#include "engine/kestrova/image_table.h"
#include "engine/kestrova/natural_order.h"
#include "engine/kestrova/template_builders.h"
#include "geom/shapes.h"
#include "images/pixmap.h"
#include "kestrova_fixtures.h"

namespace pm {
namespace {

using json::Value;
using test::obj;

std::string import_png(std::uint32_t w, std::uint32_t h) {
  Pixmap p;
  p.width = w;
  p.height = h;
  p.pixels.resize(std::size_t{w} * h * 4);
  const auto bytes = encode_png(p);
  return std::string(bytes.begin(), bytes.end());
}

TEST(KestrovaNaturalOrder, Names) {
  const std::vector<std::pair<std::string, std::string>> before = {
      {"img2", "img10"},
      {"img10", "img10a"},
      {"img9", "img9.png"},
      {"01.jpg", "1.jpg"},
      {"1.jpg", "2.jpg"},
      {"9", "a"},
      {"", "a"},
      {"Photo 3", "photo 12"},
      {"zebra", "été"},
      {std::string(21, '9'), "1" + std::string(24, '0')},
  };
  for (const auto& [a, b] : before) {
    EXPECT_TRUE(natural_less(a, b)) << a << " < " << b;
    EXPECT_FALSE(natural_less(b, a)) << b << " < " << a;
  }
  EXPECT_FALSE(natural_less("Été", "été"));
  EXPECT_FALSE(natural_less("été", "Été"));
  const std::vector<std::pair<std::string, std::string>> titles = {
      {"07_Le_port.jpg", "Le port"}, {"2023photo.png", "photo"}, {"_vue.png", "vue"},
      {"IMG_0412.JPG", "IMG 0412"},  {"012.jpg", "012"},         {"01_.png", "01_"}};
  for (const auto& [name, title] : titles) EXPECT_EQ(title_from_file_name(name), title) << name;
}

class KestrovaImages : public test::KestrovaTest {};

TEST_F(KestrovaImages, FolderListingAndImport) {
  std::filesystem::create_directories(dir_ / "pics/b.png");
  write("pics/a.PNG", import_png(40, 30));
  write("pics/.hidden.png", import_png(4, 4));
  write("pics/notes.txt", "text");
  write("pics/10.jpg", import_png(30, 40));  // a PNG under another name still reads
  write("pics/2.jpg", import_png(30, 40));
  std::filesystem::create_symlink(dir_ / "pics/2.jpg", dir_ / "pics/link.png");
  auto listed = list_folder_images(path("pics"));
  ASSERT_TRUE(listed.has_value());
  EXPECT_EQ(*listed, (std::vector<std::string>{path("pics/2.jpg"), path("pics/10.jpg"), path("pics/a.PNG")}));

  open_template("vierge", obj({{"layout", Value(false)}}));
  const std::uint64_t revision = engine_.active_slot()->revision;
  write("x.png", "not a picture");
  EXPECT_EQ(
      error("kestrova.importImages", obj({{"paths", Value(json::Array{Value(path("x.png"))})}})),
      "invalid parameters for `kestrova.importImages`: " + path("x.png") + ": unsupported or corrupt image");
  json::Array many;
  for (int i = 0; i < 2001; ++i) many.push_back(Value(path("missing.png")));
  EXPECT_EQ(error("kestrova.importImages", obj({{"paths", Value(many)}})),
            "invalid parameters for `kestrova.importImages`: too many images (2000 at most at once)");
  EXPECT_EQ(engine_.active_slot()->revision, revision);
  EXPECT_TRUE(engine_.active_slot()->undo.empty());

  Value result = ok("kestrova.importImages", obj({{"folder", Value(path("pics"))}, {"titles", Value(true)}}));
  EXPECT_EQ(result["pages"].as_u64(), 3u);
  EXPECT_EQ(result["first"].as_u64(), 0u);
  EXPECT_EQ(result["lowResolution"].as_u64(), 3u);
  EXPECT_EQ(document_page_count(doc()), 3u);
  EXPECT_EQ(doc().layers.front().name, "Images importées et table illustrée");
  EXPECT_EQ(engine_.active_slot()->selection.items.size(), 3u);
  ok("edit.undo");
  EXPECT_EQ(document_page_count(doc()), 1u);
  EXPECT_NE(doc().layers.front().name, "Images importées et table illustrée");
}

// Images take the empty pages from the starting one on, then new pages
// before the first page that is not empty; the pages that held something
// keep it, further on.
TEST_F(KestrovaImages, ImportTakesEmptyPagesThenInsertsBeforeTheFullOnes) {
  write("a.png", import_png(30, 20));
  json::Array four;
  for (int i = 0; i < 4; ++i) four.push_back(Value(path("a.png")));
  struct Case {
    Value args;
    std::vector<std::size_t> images, boxes;  // pages, after the import
    std::size_t pages;
  };
  const Case cases[] = {
      {obj({{"where", Value("after")}, {"page", Value(std::uint64_t{0})}}), {1, 2, 3, 4}, {0, 5, 6}, 7},
      {obj({{"where", Value("after")}, {"page", Value(std::uint64_t{0})}, {"reuse", Value(false)}}),
       {1, 2, 3, 4},
       {0, 7, 8},
       9},
      {obj({}), {5, 6, 7, 8}, {0, 3, 4}, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(json::to_compact(c.args));
    // Five facing pages; the second and third are empty.
    Document start = test::sample_document(5, 0);
    std::vector<Id> boxes;
    for (const std::size_t page : {0, 3, 4}) {
      const auto at = locate_page(start, page);
      ASSERT_TRUE(at);
      const double x = start.spreads[at->first]->pages[at->second].x;
      Item box = new_item(issue_id(start), start.layers.front().id, Shape::Rectangle,
                          rect_path({x + 100, 100, x + 200, 200}));
      boxes.push_back(*insert_item(start, SpreadList::Doc, at->first, std::move(box)));
    }
    engine_ = engine_new();
    add_document(engine_, doc_slot_new(std::move(start)));
    Value args = c.args;
    args["paths"] = Value(four);
    ok("kestrova.importImages", args);
    EXPECT_EQ(document_page_count(doc()), c.pages);
    std::vector<std::size_t> images, kept;
    for (const Id frame : engine_.active_slot()->selection.items)
      images.push_back(*item_page_index(doc(), frame));
    for (const Id box : boxes) kept.push_back(*item_page_index(doc(), box));
    EXPECT_EQ(images, c.images);
    EXPECT_EQ(kept, c.boxes);
  }
}

TEST_F(KestrovaImages, TableOfContentsAndReferences) {
  add_document(engine_, doc_slot_new(test::sample_document()));
  EXPECT_EQ(
      error("kestrova.insertToc"),
      "invalid parameters for `kestrova.insertToc`: the document has no Heading 1 or Heading 2 paragraph "
      "style (Titre 1, Titre 2)");
  open_template("dossier", obj({{"lang", Value("")}}));
  Value toc = ok("kestrova.insertToc", obj({{"page", Value(std::uint64_t{1})}}));
  EXPECT_TRUE(toc.find("story") != nullptr);
  EXPECT_EQ(
      error("kestrova.updateImageToc"),
      "invalid parameters for `kestrova.updateImageToc`: the document has no image table (Import Images › "
      "Create an image table)");
  Value refs = ok("kestrova.imageReferences");
  EXPECT_EQ(refs["table"].as_string(), "Page\tFichier\tLégende\n");
  EXPECT_EQ(error("kestrova.updateImageReferences", obj({{"text", Value("a\n")}})),
            "invalid parameters for `kestrova.updateImageReferences`: expected 0 lines, received 1; document "
            "unchanged");
  EXPECT_EQ(error("kestrova.updateImageReferences", obj({{"text", Value(std::string(9u << 20, 'x'))}})),
            "invalid parameters for `kestrova.updateImageReferences`: reference text is too large");
}

}  // namespace
}  // namespace pm

namespace pm {
namespace {

using json::Value;
using test::obj;

class KestrovaImageTable : public test::KestrovaTest {
 protected:
  // An A4 page with 36 pt margins and an image table of `count` images,
  // the first named `first` when given.
  void image_book(int count, std::string first = {}) {
    const double m = 36 / kMmToPt;
    open_template("vierge", obj({{"layout", Value(false)},
                                 {"margins", Value(json::Array{Value(m), Value(m), Value(m), Value(m)})}}));
    json::Array paths;
    for (int i = 1; i <= count; ++i) {
      const std::string name = i == 1 && !first.empty() ? first : "p" + std::to_string(i) + ".png";
      write(name, import_png(30, 20));
      paths.push_back(Value(path(name)));
    }
    result_ = ok("kestrova.importImages", obj({{"paths", Value(paths)}, {"imageToc", Value(true)}}));
  }
  Value refs() { return ok("kestrova.imageReferences"); }
  Value result_;
};

TEST_F(KestrovaImageTable, BuildsRenumbersAndKeepsCaptions) {
  image_book(25);
  EXPECT_EQ(result_["imageTocEntries"].as_u64(), 25u);
  EXPECT_EQ(result_["imageTocPages"].as_u64(), 3u);
  EXPECT_EQ(document_page_count(doc()), 28u);
  const auto rows = collect_image_table_rows(doc());
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[10].page, 25u);
  EXPECT_EQ(rows[11].page, 26u);
  EXPECT_EQ(rows[24].page, 27u);

  Value listed = refs();
  EXPECT_EQ(listed["entries"].as_u64(), 25u);
  const std::string text = listed["text"].as_string();
  EXPECT_EQ(text.substr(0, 14), "1 · p1.png\n2 ");
  // A caption typed for the second image survives the deletion of the first page.
  ok("kestrova.updateImageReferences", obj({{"text", Value("2\tp2.png\tLe port\n")}}));
  EXPECT_EQ(story_by_id(doc(), collect_image_table_rows(doc())[1].story)->text, "2 · Le port");
  ok("layout.pages.delete", obj({{"pages", Value(json::Array{Value(std::uint64_t{0})})}}));
  const auto after = collect_image_table_rows(doc());
  ASSERT_EQ(after.size(), 24u);
  EXPECT_EQ(story_by_id(doc(), after[0].story)->text, "1 · Le port");
  EXPECT_EQ(story_by_id(doc(), after[1].story)->text, "2 · p3.png");
  EXPECT_EQ(ok("kestrova.updateImageToc")["entries"].as_u64(), 24u);
}

TEST_F(KestrovaImageTable, ReferencesRoundTrip) {
  image_book(3);
  Value listed = refs();
  const std::string text = listed["text"].as_string(), table = listed["table"].as_string();
  EXPECT_EQ(table, "Page\tFichier\tLégende\n1\tp1.png\tp1.png\n2\tp2.png\tp2.png\n3\tp3.png\tp3.png\n");
  const std::uint64_t revision = engine_.active_slot()->revision;
  EXPECT_EQ(error("kestrova.updateImageReferences", obj({{"text", Value(text + "extra\n")}})),
            "invalid parameters for `kestrova.updateImageReferences`: expected 3 lines, received 4; document "
            "unchanged");
  EXPECT_EQ(engine_.active_slot()->revision, revision);
  EXPECT_EQ(ok("kestrova.updateImageReferences", obj({{"text", Value(text)}}))["entries"].as_u64(), 3u);
  EXPECT_EQ(refs()["text"].as_string(), text);
  Value by_file = ok("kestrova.updateImageReferences",
                     obj({{"text", Value("Page\tFichier\tLégende  \n\tp3.png\tTrois\n\tnone.png\tx\n")}}));
  EXPECT_EQ(by_file["entries"].as_u64(), 1u);
  EXPECT_EQ(by_file["unknown"], Value(json::Array{Value("none.png")}));
  EXPECT_EQ(refs()["text"].as_string(), "1 · p1.png\n2 · p2.png\n3 · Trois\n");

  // Through a spreadsheet and back.
  if (std::system("command -v soffice > /dev/null 2>&1") != 0) GTEST_SKIP() << "soffice is not installed";
  write("refs.tsv", refs()["table"].as_string());
  const std::string profile = "-env:UserInstallation=file://" + path("lo-profile");
  const std::string to_xlsx =
      "cd '" + path("") + "' && soffice " + profile +
      " --headless --infilter=CSV:9,34,76 --convert-to xlsx refs.tsv > /dev/null 2>&1";
  ASSERT_EQ(std::system(to_xlsx.c_str()), 0);
  std::filesystem::remove(dir_ / "refs.tsv");
  const std::string back =
      "cd '" + path("") + "' && soffice " + profile +
      " --headless --convert-to 'tsv:Text - txt - csv (StarCalc):9,34,76' refs.xlsx > /dev/null "
      "2>&1";
  ASSERT_EQ(std::system(back.c_str()), 0);
  std::ifstream in(dir_ / "refs.tsv", std::ios::binary);
  std::string sheet((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(sheet.empty());
  Value updated = ok("kestrova.updateImageReferences", obj({{"text", Value(sheet)}}));
  EXPECT_EQ(updated["entries"].as_u64(), 3u);
  EXPECT_EQ(updated["unknown"], Value(json::Array{}));
  EXPECT_EQ(refs()["text"].as_string(), "1 · p1.png\n2 · p2.png\n3 · Trois\n");
}

TEST_F(KestrovaImageTable, CellsASpreadsheetWouldRunAsFormulasAreQuotedAndComeBack) {
  image_book(4, "=cmd|' C calc'!A0.png");
  ok("kestrova.updateImageReferences",
     obj({{"text", Value("1 · -5 °C\n2 · @home\n3 · +33 1\n4 · 'quoted\n")}}));
  const std::string listed = refs()["text"].as_string();
  EXPECT_EQ(refs()["table"].as_string(),
            "Page\tFichier\tLégende\n1\t'=cmd|' C calc'!A0.png\t'-5 °C\n2\tp2.png\t'@home\n"
            "3\tp3.png\t'+33 1\n4\tp4.png\t'quoted\n");
  // Read back, the apostrophes put in go again and nothing else changes.
  Value updated = ok("kestrova.updateImageReferences", obj({{"text", refs()["table"]}}));
  EXPECT_EQ(updated["entries"].as_u64(), 4u);
  EXPECT_EQ(updated["unknown"], Value(json::Array{}));
  EXPECT_EQ(refs()["text"].as_string(), listed);
}

}  // namespace
}  // namespace pm
