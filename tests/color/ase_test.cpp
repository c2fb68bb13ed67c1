#include "color/ase.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "base/json/value.h"
#include "support/corpus.h"

namespace pm {
namespace {

std::vector<std::uint8_t> bytes_of(const std::string& s) { return {s.begin(), s.end()}; }

struct Bytes {
  std::vector<std::uint8_t> b;
  Bytes& text(std::string_view s) {
    b.insert(b.end(), s.begin(), s.end());
    return *this;
  }
  Bytes& u16(std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    b.push_back(static_cast<std::uint8_t>(v));
    return *this;
  }
  Bytes& u32(std::uint32_t v) {
    return u16(static_cast<std::uint16_t>(v >> 16)).u16(static_cast<std::uint16_t>(v));
  }
  Bytes& f32(float f) { return u32(std::bit_cast<std::uint32_t>(f)); }
  Bytes& header(std::uint32_t blocks) { return text("ASEF").u16(1).u16(0).u32(blocks); }
};

// One colour entry block named "A".
Bytes& entry(Bytes& out, std::string_view model, std::initializer_list<float> values,
             std::optional<int> type) {
  Bytes content;
  content.u16(2).u16('A').u16(0).text(model);
  for (float v : values) content.f32(v);
  if (type) content.u16(static_cast<std::uint16_t>(*type));
  out.u16(1).u32(static_cast<std::uint32_t>(content.b.size()));
  out.b.insert(out.b.end(), content.b.begin(), content.b.end());
  return out;
}

TEST(Ase, WriteThenReadGivesTheSameSwatches) {
  std::vector<Swatch> in{
      new_color_swatch("Ink Plum", Rgb{0.4f, 0.1f, 0.35f}),
      Swatch{"Sp\xC3\xA9"
             "cial \xF0\x9F\x8E\xA8",
             SwatchColor{Cmyk{0.1f, 1, 0.25f, 0}, ColorType::Spot}, false, true, false},
      new_color_swatch("Grey", Gray{0.25f}),
      new_color_swatch("", Rgb{1, 1, 1}),
  };
  std::vector<Swatch> all = default_swatches();  // locked: left out
  all.insert(all.end(), in.begin(), in.end());
  all.push_back(Swatch{"Hidden", SwatchColor{Rgb{1, 0, 0}, ColorType::Process}, false, false, true});
  all.push_back(Swatch{"Tint", SwatchTint{"Grey", 0.5f}, false, true, false});
  auto back = read_ase_swatches(write_ase_swatches(all));
  ASSERT_TRUE(back.has_value()) << back.error().message;
  EXPECT_EQ(*back, in);
}

TEST(Ase, ExactBytesOfOneEntry) {
  std::vector<Swatch> one{Swatch{"A", SwatchColor{Gray{0.25f}, ColorType::Spot}, false, true, false}};
  Bytes want;
  want.header(1);
  entry(want, "Gray", {0.75f}, 1);
  EXPECT_EQ(write_ase_swatches(one), want.b);
}

TEST(Ase, EntryForms) {
  struct Case {
    const char* model;
    std::initializer_list<float> values;
    std::optional<int> type;
    std::optional<SwatchColor> want;
  };
  const Case cases[] = {
      {"CMYK", {0.1f, 0.2f, 0.3f, 0.4f}, 2, SwatchColor{Cmyk{0.1f, 0.2f, 0.3f, 0.4f}, ColorType::Process}},
      {"RGB ", {2.0f, -1.0f, 0.5f}, 1, SwatchColor{Rgb{2, -1, 0.5f}, ColorType::Spot}},
      {"Gray", {0.75f}, std::nullopt, SwatchColor{Gray{0.25f}, ColorType::Process}},
      {"Gray", {0.75f}, 0, SwatchColor{Gray{0.25f}, ColorType::Process}},
      {"Gray", {0.75f}, 7, SwatchColor{Gray{0.25f}, ColorType::Process}},
      {"LAB ", {1.0f, 0.0f, 0.0f}, 1, SwatchColor{Rgb{1, 1, 1}, ColorType::Spot}},
      // clang-format off
      {"HSB ", {0.1f, 0.2f, 0.3f}, 2, std::nullopt},  // another model is skipped
  };
  // clang-format on
  for (const Case& c : cases) {
    Bytes b;
    b.header(2);
    entry(b, c.model, c.values, c.type);
    b.u16(0xC002).u32(0);  // a group end, skipped
    auto got = read_ase_swatches(b.b);
    ASSERT_TRUE(got.has_value()) << c.model << ": " << got.error().message;
    if (!c.want) {
      EXPECT_TRUE(got->empty()) << c.model;
      continue;
    }
    ASSERT_EQ(got->size(), 1u) << c.model;
    EXPECT_EQ((*got)[0], (Swatch{"A", *c.want, false, true, false})) << c.model;
  }
}

TEST(Ase, HostileBytesGiveAClearError) {
  const std::string early = "the file ends early";
  const std::string not_finite = "the colour of \"A\" is not a finite number";
  auto build = [](auto&& f) {
    Bytes b;
    f(b);
    return b.b;
  };
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::string want;
  };
  Bytes good;
  good.header(1);
  entry(good, "RGB ", {1, 0, 0}, 2);
  const std::vector<Case> cases{
      {"empty", {}, early},
      {"three bytes", bytes_of("ASE"), early},
      {"wrong magic", bytes_of("PK\x03\x04 and more bytes"), "not a swatch exchange file"},
      {"no block count", build([](Bytes& b) { b.text("ASEF").u16(1).u16(0).u16(0); }), early},
      {"more blocks than bytes", build([](Bytes& b) { b.header(0xFFFFFFFF); }), early},
      {"block header cut", build([](Bytes& b) { b.header(1).u16(1).u16(0); }), early},
      // clang-format off
      {"block length past the end", build([](Bytes& b) { b.header(1).u16(1).u32(0x80000000u).u16(1).u16(0); }),
       early},
      {"name longer than its block",
       build([](Bytes& b) { b.header(1).u16(1).u32(6).u16(0xFFFF).u16('A').u16('B'); }), early},
      {"values cut", build([](Bytes& b) { b.header(1).u16(1).u32(14).u16(1).u16(0).text("CMYK").f32(1).u16(0); }),
       early},
      // A value no document can hold would make the document unsavable.
      // clang-format on
      {"NaN in RGB", build([](Bytes& b) {
         entry(b.header(1), "RGB ", {0, NAN, 0}, 2);
       }),
       not_finite},
      // clang-format off
      {"infinity in CMYK", build([](Bytes& b) { entry(b.header(1), "CMYK", {0, 0, 0, -INFINITY}, 2); }),
       not_finite},
      {"NaN in Gray", build([](Bytes& b) { entry(b.header(1), "Gray", {NAN}, std::nullopt); }), not_finite},
      {"NaN in LAB", build([](Bytes& b) { entry(b.header(1), "LAB ", {0.5f, NAN, 0}, 2); }), not_finite},
      {"LAB lightness past the float range",
       build([](Bytes& b) { entry(b.header(1), "LAB ", {3e38f, 0, 0}, 2); }), not_finite},
  };
  // clang-format on
  for (const Case& c : cases) {
    auto r = read_ase_swatches(c.bytes);
    ASSERT_FALSE(r.has_value()) << c.what;
    EXPECT_EQ(r.error().message, c.want) << c.what;
  }
  // Cutting a good file anywhere before its end fails; nothing partial.
  for (std::size_t n = 0; n < good.b.size(); ++n) {
    auto r = read_ase_swatches(std::span(good.b).first(n));
    EXPECT_FALSE(r.has_value()) << n;
  }
  // Bytes after the counted blocks are ignored.
  std::vector<std::uint8_t> extra = good.b;
  extra.push_back(0xFF);
  EXPECT_TRUE(read_ase_swatches(extra).has_value());
}

// The expected decodes give raw file values; turn them into what we keep.
Swatch expected_swatch(const json::Value& s) {
  const std::string& mode = s.find("data")->find("mode")->as_string();
  const json::Array& v = s.find("data")->find("values")->as_array();
  auto f = [&](std::size_t i) { return static_cast<float>(v[i].as_f64()); };
  Color c;
  if (mode == "RGB")
    c = Rgb{f(0), f(1), f(2)};
  else if (mode == "CMYK")
    c = Cmyk{f(0), f(1), f(2), f(3)};
  else if (mode == "Gray")
    c = Gray{1 - f(0)};
  else {
    Rgb3 rgb = lab_to_srgb(f(0) * 100, f(1), f(2));
    c = Rgb{rgb[0], rgb[1], rgb[2]};
  }
  ColorType t = s.find("type")->as_string() == "Spot" ? ColorType::Spot : ColorType::Process;
  return Swatch{s.find("name")->as_string(), SwatchColor{c, t}, false, true, false};
}

void collect(const json::Value& v, std::vector<Swatch>& out) {
  for (const json::Value& e : v.as_array()) {
    if (const json::Value* inner = e.find("swatches"))
      collect(*inner, out);
    else
      out.push_back(expected_swatch(e));
  }
}

TEST(Ase, CorpusFilesDecode) {
  PM_REQUIRE_CORPUS(corpus);
  const std::filesystem::path dir = corpus / "ase";
  for (const char* name : {"empty_white_folder", "sampler", "solarized"}) {
    auto decoded = json::parse(test::read_file(dir / (std::string(name) + ".json")));
    ASSERT_TRUE(decoded.has_value()) << name;
    std::vector<Swatch> want;
    collect(*decoded, want);
    auto got = read_ase_swatches(bytes_of(test::read_file(dir / (std::string(name) + ".ase"))));
    ASSERT_TRUE(got.has_value()) << name << ": " << got.error().message;
    EXPECT_EQ(*got, want) << name;
  }
  struct Count {
    const char* file;
    std::size_t swatches;
  };
  for (const Count& c :
       {Count{"palette_complex.ase", 0}, Count{"ADG3-CMYK.ase", 61}, Count{"unsupported_version.ase", 0}}) {
    auto got = read_ase_swatches(bytes_of(test::read_file(dir / c.file)));
    ASSERT_TRUE(got.has_value()) << c.file << ": " << got.error().message;
    if (c.swatches) {
      EXPECT_EQ(got->size(), c.swatches) << c.file;
    }
    EXPECT_FALSE(got->empty()) << c.file;
  }
}

}  // namespace
}  // namespace pm
