#include "base/zip.h"

#include <gtest/gtest.h>

#include "support/zip_headers.h"

namespace pm::zip {
namespace {

std::string sample_archive() {
  Writer w;
  EXPECT_TRUE(w.add("mimetype", "application/vnd.pressmere+zip", Method::Store).has_value());
  EXPECT_TRUE(w.add("doc.json", std::string(5000, 'x'), Method::Deflate).has_value());
  EXPECT_TRUE(w.add("assets/1.bin", "", Method::Deflate).has_value());
  auto bytes = w.finish();
  EXPECT_TRUE(bytes.has_value());
  return *bytes;
}

TEST(Zip, WritesStoredEntryFirstAndReadsBack) {
  std::string bytes = sample_archive();
  // "mimetype" stored first: its data sits right after a 30-byte local header
  // and the 8-byte name, with no extra field.
  EXPECT_EQ(bytes.substr(30, 8), "mimetype");
  EXPECT_EQ(bytes.substr(38, 29), "application/vnd.pressmere+zip");
  EXPECT_EQ(sample_archive(), bytes);  // fixed timestamps: identical runs

  auto r = Reader::open(bytes);
  ASSERT_TRUE(r.has_value()) << r.error().message;
  EXPECT_EQ(r->names(), (std::vector<std::string>{"mimetype", "doc.json", "assets/1.bin"}));
  EXPECT_EQ(*r->read("doc.json"), std::string(5000, 'x'));
  EXPECT_EQ(*r->read("assets/1.bin"), "");
  EXPECT_FALSE(r->read("DOC.json").has_value());
  // A text, deflated or stored, read into memory not cleared first.
  for (const char* name : {"doc.json", "mimetype", "assets/1.bin"}) {
    auto text = r->read_text(name);
    ASSERT_TRUE(text.has_value()) << name;
    EXPECT_EQ(text->view(), *r->read(name)) << name;
    EXPECT_TRUE(text->has_room(Reader::kTextRoom)) << name;
  }
  EXPECT_FALSE(r->read_text("DOC.json").has_value());

  // Borrowed bytes read the same.
  auto borrowed = Reader::borrow(bytes);
  ASSERT_TRUE(borrowed.has_value()) << borrowed.error().message;
  EXPECT_EQ(borrowed->names(), r->names());
  EXPECT_EQ(*borrowed->read("doc.json"), std::string(5000, 'x'));
}

// An entry deflated piece by piece makes the bytes of the whole text given
// at once, whatever the pieces, for texts empty, short and longer than
// zlib's window and buffers.
TEST(Zip, AnEntryDeflatedAsItComesIsTheWholeTextsEntry) {
  std::string long_text;
  for (int i = 0; long_text.size() < 3'000'000; ++i)
    long_text += "{\"len\": " + std::to_string(i * 7919 % 100003) + ", \"style\": \"[None]\"},\n";
  for (const std::string& text : {std::string(), std::string("{}"), std::string(70000, 'q'), long_text}) {
    auto archive = [&](std::size_t piece) {
      Writer w;
      EXPECT_TRUE(w.add("mimetype", "application/vnd.pressmere+zip", Method::Store).has_value());
      if (piece == 0) {
        EXPECT_TRUE(w.add("doc.json", text, Method::Deflate).has_value());
      } else {
        DeflatedEntry entry;
        for (std::size_t at = 0; at < text.size(); at += piece)
          entry.write(std::string_view(text).substr(at, piece));
        EXPECT_TRUE(w.add_deflated("doc.json", std::move(entry)).has_value());
      }
      EXPECT_TRUE(w.add("assets/1.bin", "1234", Method::Store).has_value());
      auto bytes = w.finish();
      EXPECT_TRUE(bytes.has_value());
      return bytes ? *bytes : std::string();
    };
    const std::string whole = archive(0);
    for (std::size_t piece : {std::size_t{1} << 20, std::size_t{65536}, std::size_t{999}, std::size_t{1}}) {
      if (piece == 1 && text.size() > 100000) continue;
      EXPECT_EQ(archive(piece), whole) << text.size() << " bytes in pieces of " << piece;
    }
    auto r = Reader::open(whole);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(*r->read("doc.json"), text);
  }
}

TEST(Zip, HostileArchives) {
  std::string bytes = sample_archive();
  EXPECT_FALSE(Reader::open("PK not an archive").has_value());
  EXPECT_FALSE(Reader::open(bytes.substr(0, bytes.size() / 2)).has_value());  // truncated

  // Damaged compressed data: the entry cannot be read whole.
  std::string damaged = bytes;
  std::size_t at = damaged.find("doc.json") + 8 + 10;
  for (std::size_t i = 0; i < 6; ++i) damaged[at + i] = static_cast<char>(0xFF);
  auto r = Reader::open(damaged);
  if (r) {
    EXPECT_FALSE(r->read("doc.json").has_value());
  }

  // Entries that expand beyond the limits are refused before inflating.
  Writer w;
  ASSERT_TRUE(w.add("bomb", std::string(20u << 20, '\0'), Method::Deflate, 9).has_value());
  ASSERT_TRUE(w.add("bomb2", std::string(20u << 20, '\0'), Method::Deflate, 9).has_value());
  auto bomb = Reader::open(*w.finish(), Limits{.max_entry = 30u << 20, .max_total = 30u << 20});
  ASSERT_TRUE(bomb.has_value());
  EXPECT_TRUE(bomb->read("bomb").has_value());
  EXPECT_EQ(bomb->read("bomb2").error().message, "archive expands beyond the size limit");
  auto small_limit = Reader::open(bytes, Limits{.max_entry = 100});
  ASSERT_TRUE(small_limit.has_value());
  EXPECT_EQ(small_limit->read("doc.json").error().message, "entry doc.json is too large");
}

TEST(Zip, RepeatedNamesAreRefusedUnlessAllowed) {
  // The writer replaces an entry of a name it has: write "a.txt" and "b.txt",
  // then name the second "a.txt" in its local header and the directory.
  Writer w;
  ASSERT_TRUE(w.add("a.txt", "first", Method::Store).has_value());
  ASSERT_TRUE(w.add("b.txt", "second", Method::Deflate).has_value());
  std::string bytes = *w.finish();
  for (std::size_t at = 0; (at = bytes.find("b.txt", at)) != std::string::npos;)
    bytes.replace(at, 5, "a.txt");

  auto refused = Reader::open(bytes);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message, "File already exists");
  auto both = Reader::open(bytes, Limits{.duplicate_names = true});
  ASSERT_TRUE(both.has_value()) << both.error().message;
  EXPECT_EQ(both->names(), (std::vector<std::string>{"a.txt", "a.txt"}));
  EXPECT_EQ(*both->read_at(0), "first");
  EXPECT_EQ(*both->read_at(1), "second");
  // Other damage is still refused with repeats allowed.
  EXPECT_FALSE(Reader::open(bytes.substr(0, bytes.size() - 10), Limits{.duplicate_names = true}).has_value());
}

TEST(Zip, DamageAndFalseSizesAreNamed) {
  Writer w;
  ASSERT_TRUE(w.add("stored.png", std::string(3000, 's'), Method::Store).has_value());
  ASSERT_TRUE(w.add("packed.json", std::string(5000, 'p'), Method::Deflate).has_value());
  const std::string good = *w.finish();
  std::string stored_bit = good;  // one flipped bit: the checksum no longer matches
  stored_bit[test::entry_data(good, "stored.png") + 100] ^= 0x04;
  std::string packed_bad = good;  // a reserved block type: does not inflate
  packed_bad[test::entry_data(good, "packed.json")] = static_cast<char>(0xFF);
  using test::claiming;

  struct Case {
    const char* what;
    std::string zip;
    std::string name;
    std::string want;
  } cases[] = {
      {"flipped bit", stored_bit, "stored.png", "stored.png is damaged"},
      {"bad deflate data", packed_bad, "packed.json", "packed.json is damaged"},
      {"wrong checksum", test::with_crc(good, "packed.json", 0x12345678), "packed.json",
       "packed.json is damaged"},
      // clang-format off
      {"stored, claims 1 GiB", claiming(good, "stored.png", 1u << 30), "stored.png",
       "stored.png is damaged: it does not hold the 1073741824 bytes its header claims"},
      {"deflated, claims 1 GiB", claiming(good, "packed.json", 1u << 30), "packed.json",
       "packed.json is damaged: it does not hold the 1073741824 bytes its header claims"},
      {"deflated, claims less", claiming(good, "packed.json", 4000), "packed.json",
       "packed.json is damaged: it does not hold the 4000 bytes its header claims"},
      {"claims beyond the limit", claiming(good, "packed.json", 0xFFFFFFF0u), "packed.json",
       "entry packed.json is too large"},
  };
  // clang-format on
  for (const Case& c : cases) {
    auto r = Reader::open(c.zip);
    ASSERT_TRUE(r.has_value()) << c.what << ": " << r.error().message;
    auto got = r->read(c.name);
    ASSERT_FALSE(got.has_value()) << c.what;
    EXPECT_EQ(got.error().message, c.want) << c.what;
    EXPECT_EQ(r->read_bytes(c.name).error().message, c.want) << c.what;
    EXPECT_EQ(r->read_text(c.name).error().message, c.want) << c.what;
  }
  // The undamaged entry of each archive still reads.
  auto r = Reader::open(stored_bit);
  EXPECT_EQ(*r->read("packed.json"), std::string(5000, 'p'));
  auto bytes = Reader::open(good)->read_bytes("stored.png");
  EXPECT_EQ(*bytes, std::vector<std::uint8_t>(3000, 's'));
}

TEST(Zip, RawDeflateRoundTripAndLimits) {
  std::string text(100000, 'a');
  std::string packed = deflate_raw(text);
  EXPECT_LT(packed.size(), 1000u);
  EXPECT_EQ(*inflate_raw(packed, 1u << 20), text);
  EXPECT_EQ(inflate_raw(packed, 1000).error().message, "data expands beyond the size limit");
  EXPECT_EQ(inflate_raw(packed.substr(0, packed.size() / 2), 1u << 20).error().message,
            "unexpected end of data");
  EXPECT_FALSE(inflate_raw("\xFF\xFF\xFF", 100).has_value());
}

}  // namespace
}  // namespace pm::zip
