// What Place keeps of a picture file: the picture, up to the end its format
// marks; bytes after that end are left out and the answer says so, on
// every way a picture is placed (a path, Base64 bytes, the loaded cursor, a
// table cell). And a TIFF whose array of bytes ends at the file's last byte
// is read within the file on each of them and through an IDML link.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/base64.h"
#include "base/strings.h"
#include "base/utf8.h"
#include "engine/registry.h"
#include "idml_link_fixtures.h"
#include "kestrova_fixtures.h"
#include "support/corpus.h"
#include "support/picture_files.h"
#include "text_fixtures.h"

namespace pm {
namespace {

namespace pic = test::pictures;
using json::Value;
using test::obj;

constexpr std::string_view kTailSaid = ": the picture ends before its file does; ";

std::vector<std::string> place_warnings(const Value& reply) {
  std::vector<std::string> out;
  if (const Value* w = reply.find("warnings"); w && w->is_array())
    for (const Value& v : w->as_array()) out.push_back(v.as_string());
  return out;
}

// Bytes no picture format reads as its own (a fixed sequence, for repeats).
std::string tail_junk(std::size_t n) {
  std::string s;
  std::uint32_t x = 2463534242u;
  for (std::size_t i = 0; i < n; ++i) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    s.push_back(static_cast<char>(x & 0xFF));
  }
  return s;
}

class PlaceTail : public test::KestrovaTest {
 protected:
  void SetUp() override {
    KestrovaTest::SetUp();
    text_ = test::text_document("Hello");
    add_document(engine_, doc_slot_new(text_.doc));
  }
  // Each way of placing `bytes` (written as `name`): its answer, or its
  // error's words.
  struct Answer {
    std::string way;
    bool placed = false;
    std::vector<std::string> warnings;
    std::string error;
  };
  std::vector<Answer> place_every_way(const std::string& name, const std::string& bytes) {
    write(name, bytes);
    std::vector<Answer> out;
    const auto note = [&](std::string way, const CommandResult& r) {
      Answer a;
      a.way = std::move(way);
      a.placed = r.has_value();
      if (r)
        a.warnings = place_warnings(*r);
      else
        a.error = fmt_command_error(r.error());
      out.push_back(std::move(a));
    };
    note("file.place", run("file.place", obj({{"path", Value(path(name))}})));
    note("file.place base64",
         run("file.place", obj({{"base64", Value(base64_encode(bytes))}, {"name", Value(name)}})));
    note("place.load", run("place.load", obj({{"path", Value(path(name))}})));
    // A table at the story's end, its first cell the caret's.
    DocSlot& slot = *engine_.active_slot();
    const std::size_t end = slot.document->stories.at(text_.story)->text.size();
    slot.selection = Selection{};
    slot.selection.text = TextSelection{text_.frame, text_ref_story(text_.story), end, end};
    ok("table.insert", obj({{"rows", Value(1)}, {"cols", Value(1)}, {"width", Value(108)}}));
    note("table.placeGraphic", run("table.placeGraphic", obj({{"path", Value(path(name))}})));
    return out;
  }
  test::TextDoc text_;
};

// A sound picture followed by other bytes: kept to its end, the rest named
// with its count; alone, or a text picture closed by a line end, nothing
// said.
TEST_F(PlaceTail, BytesAfterAPicturesEndAreLeftOutAndSaidByEveryPlace) {
  const std::string png = pic::png(20, 20),
                    svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"></svg>";
  struct Case {
    std::string name, bytes;
    std::size_t kept;
    bool said;
  };
  const Case cases[] = {
      {"junk.png", png + tail_junk(4096), png.size(), true},
      {"zeros.png", png + std::string(8, '\0'), png.size(), true},
      {"whole.png", png, png.size(), false},
      {"junk.jpg", pic::jpeg(8, 8) + tail_junk(100), pic::jpeg(8, 8).size(), true},
      {"junk.gif", pic::gif(5, 5) + tail_junk(100), pic::gif(5, 5).size(), true},
      {"line-end.svg", svg + "\n", svg.size(), false},
  };
  for (const Case& c : cases) {
    for (const Answer& a : place_every_way(c.name, c.bytes)) {
      ASSERT_TRUE(a.placed) << c.name << " by " << a.way << ": " << a.error;
      bool named = false;
      for (const std::string& w : a.warnings)
        named = named || (w.find(c.name + std::string(kTailSaid)) != std::string::npos &&
                          w.find(cat(c.bytes.size() - c.kept, " byte(s) after its first ", c.kept)) !=
                              std::string::npos);
      EXPECT_EQ(named, c.said) << c.name << " by " << a.way << ": " << a.warnings.size() << " warning(s)";
      if (!c.said) {
        EXPECT_TRUE(a.warnings.empty()) << c.name << " by " << a.way << ": " << a.warnings.front();
      }
    }
    for (const auto& [id, asset] : doc().assets) {
      if (asset->name == c.name) {
        EXPECT_EQ(asset->bytes->size(), c.kept) << c.name;
      }
    }
  }
}

// The other ways a file's picture comes in (a relink, the links of an IDML
// package, the pictures of an older project) keep the picture and name the
// bytes after its end as Place does; a picture that fills its file is
// named by none.
TEST_F(PlaceTail, RelinksAndOpensNameTheBytesAfterAPicturesEnd) {
  const std::string png = pic::png(20, 20);
  const struct {
    std::string name, bytes;
    bool said;
  } cases[] = {
      {"junk.png", png + tail_junk(300), true},
      {"whole.png", png, false},
  };
  std::filesystem::create_directories(dir_ / "Links");
  write("Links/first.png", pic::png(8, 8));
  const Value placed = ok("file.place", obj({{"path", Value(path("Links/first.png"))}}));
  (void)placed;
  const Id asset = doc().assets.begin()->first;
  for (const auto& c : cases) {
    write("Links/" + c.name, c.bytes);
    const std::string said = cat(c.name, kTailSaid, c.bytes.size() - png.size(), " byte(s) after its first ",
                                 png.size(), " were left out");
    const auto names = [&](const Value& reply) {
      for (const std::string& w : place_warnings(reply))
        if (w.ends_with(said)) return true;
      return false;
    };
    const Value relinked =
        ok("links.relink", obj({{"asset", Value(asset)}, {"path", Value(path("Links/" + c.name))}}));
    EXPECT_EQ(names(relinked), c.said) << "links.relink " << c.name;
    EXPECT_EQ(doc().assets.at(asset)->bytes->size(), png.size()) << c.name;
    write("doc.idml", test::idml_linking({"Links/" + c.name}));
    EXPECT_EQ(names(ok("file.open", obj({{"path", Value(path("doc.idml"))}}))), c.said) << "IDML " << c.name;
    write("Links/book.kvbe", R"({"format":"kvbe-1","pages":["p"],"frames":[)"
                             R"({"page":"p","kind":"image","image":")" +
                                 c.name + R"("}]})");
    EXPECT_EQ(names(ok("file.open", obj({{"path", Value(path("Links/book.kvbe"))}}))), c.said)
        << "older project " << c.name;
    engine_.active = 0;
  }
}

// The directory array of bytes that ends at the file's last byte was read
// four bytes a value, three past the file: now each path keeps the whole
// 80-byte picture, nothing said, and the IDML open links it.
TEST_F(PlaceTail, ATiffWhoseByteArrayEndsAtTheFilesLastByteIsReadWithinItOnEveryPath) {
  const std::string tiff = test::read_file("tests/data/images/fuzz/tiff-subifd-bytes-to-the-last-byte.tif");
  ASSERT_EQ(tiff.size(), 80u);
  for (const Answer& a : place_every_way("bytes.tif", tiff)) {
    // Kept or refused as undrawable (it names no bits per sample), never
    // read past its bytes.
    if (!a.placed) {
      EXPECT_NE(a.error.find("bytes.tif: the picture was refused"), std::string::npos) << a.error;
    }
    EXPECT_TRUE(a.warnings.empty()) << a.way << ": " << (a.warnings.empty() ? "" : a.warnings.front());
  }
  for (const auto& [id, asset] : doc().assets) EXPECT_LE(asset->bytes->size(), 80u) << asset->name;
  std::filesystem::create_directories(dir_ / "Links");
  write("Links/bytes.tif", tiff);
  write("doc.idml", test::idml_linking({"Links/bytes.tif"}));
  const Value opened = ok("file.open", obj({{"path", Value(path("doc.idml"))}}));
  for (const std::string& w : place_warnings(opened)) EXPECT_EQ(w.find("bytes.tif"), std::string::npos) << w;
}

}  // namespace
}  // namespace pm
