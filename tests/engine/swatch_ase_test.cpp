// Loading and saving swatch exchange (ASE) files through the commands.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "color/ase.h"
#include "engine/args.h"
#include "engine/cmd/style/color_rows.h"
#include "engine_fixtures.h"
#include "support/corpus.h"
#include "support/peak_meter.h"
#include "text_fixtures.h"

namespace pm {
namespace {

using test::run;

using test::PeakMeter;

std::span<const CommandSpec> rows() {
  static const std::vector<CommandSpec> r = color_style_rows();
  return r;
}

const Document& ase_doc_of(const Engine& e) { return *e.active_slot()->document; }

std::string b64_arg(std::string_view bytes) { return R"({"base64": ")" + base64_encode(bytes) + "\"}"; }

std::string be32(std::uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}

TEST(SwatchLoad, HugeBlockCountEndsEarlyWithoutAllocating) {
  Engine e = test::engine_with(rows());
  // 12 header bytes claiming 4,294,967,295 blocks, then 8 bytes.
  std::string bytes = "ASEF" + be32(0x00010000) + be32(0xFFFFFFFF) + std::string(8, '\0');
  ASSERT_EQ(bytes.size(), 20u);
  const std::string args = b64_arg(bytes);
  const std::uint64_t rev = e.active_slot()->revision;
  std::string got;
  std::int64_t peak = 0;
  {
    PeakMeter meter;
    got = run(e, "swatch.load", args);
    peak = meter.peak();
  }
  EXPECT_EQ(got, "invalid parameters for `swatch.load`: the file ends early");
  EXPECT_LT(peak, 1 << 20);
  EXPECT_EQ(e.active_slot()->revision, rev);
}

TEST(SwatchLoad, Refusals) {
  Engine e = test::engine_with(rows());
  const std::string missing = (std::filesystem::temp_directory_path() / "pm-no-such-dir" / "x.ase").string();
  struct Case {
    std::string args;
    std::string want;
  };
  const Case cases[] = {
      {"{}", "give `path` or `base64`"},
      {R"({"path": 3, "base64": null})", "give `path` or `base64`"},
      {b64_arg("ASE"), "the file ends early"},
      {b64_arg("PK\x03\x04 and more"), "not a swatch exchange file"},
      // Base64 wins over a path that cannot be read.
      {R"({"base64": "QVNF", "path": ")" + missing + "\"}", "the file ends early"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(run(e, "swatch.load", c.args), "invalid parameters for `swatch.load`: " + c.want) << c.args;
  const std::string unreadable = run(e, "swatch.load", R"({"path": ")" + missing + "\"}");
  EXPECT_EQ(unreadable.rfind("invalid parameters for `swatch.load`: " + missing + ": ", 0), 0u) << unreadable;
}

std::vector<Swatch> user_swatches() {
  return {
      Swatch{"Spot Teal", SwatchColor{Cmyk{0.9f, 0, 0.4f, 0.1f}, ColorType::Spot}, false, true, false},
      new_color_swatch("Process Plum", Rgb{0.4f, 0.1f, 0.35f}),
      Swatch{"Spot Grey", SwatchColor{Gray{0.3f}, ColorType::Spot}, false, true, false},
      Swatch{"Caf\xC3\xA9 \xF0\x9F\x8E\xA8", SwatchColor{Rgb{0.5f, 0.25f, 0}, ColorType::Process}, false,
             true, false},
  };
}

TEST(SwatchSaveLoad, RoundTripKeepsNamesAndSpotOrProcess) {
  Document doc = test::sample_document();
  for (const Swatch& s : user_swatches()) doc.swatches.push_back(s);
  doc.swatches.push_back(Swatch{"Hidden", SwatchColor{Rgb{1, 0, 0}, ColorType::Process}, false, false, true});
  doc.swatches.push_back(Swatch{"Tint", SwatchTint{"Spot Teal", 0.5f}, false, true, false});
  Engine from = test::engine_with(rows(), std::move(doc));
  const std::string saved = run(from, "swatch.save");
  ASSERT_EQ(saved.rfind(R"({"base64":")", 0), 0u) << saved;
  const std::string b64 = saved.substr(11, saved.size() - 13);

  Engine to = test::engine_with(rows());
  const std::size_t before = ase_doc_of(to).swatches.size();
  EXPECT_EQ(run(to, "swatch.load", R"({"base64": ")" + b64 + "\"}"), R"({"added":4,"replaced":0})");
  const std::vector<Swatch> got(ase_doc_of(to).swatches.begin() + static_cast<std::ptrdiff_t>(before),
                                ase_doc_of(to).swatches.end());
  EXPECT_EQ(got, user_swatches());

  // Through a file, choosing by name in list order; other kinds are left out.
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "pm-swatch-save-test.ase";
  const std::string wrote =
      run(from, "swatch.save",
          R"({"path": ")" + path.string() +
              R"(", "names": ["Spot Grey", "Tint", 4, "Hidden", "Spot Teal", "Spot Grey"]})");
  EXPECT_EQ(wrote, R"({"bytes":)" + std::to_string(std::filesystem::file_size(path)) + R"(,"path":")" +
                       path.string() + "\"}");
  Engine third = test::engine_with(rows());
  EXPECT_EQ(run(third, "swatch.load", R"({"path": ")" + path.string() + "\"}"),
            R"({"added":2,"replaced":0})");
  EXPECT_EQ(ase_doc_of(third).swatches[before].name, "Spot Teal");
  EXPECT_EQ(ase_doc_of(third).swatches[before + 1].name, "Spot Grey");
  std::filesystem::remove(path);

  // A new document has no colour to save: "[Black]" is locked.
  Engine fresh = test::engine_with(rows());
  EXPECT_EQ(run(fresh, "swatch.save"),
            R"({"base64":")" + base64_encode(std::string("ASEF\0\1\0\0\0\0\0\0", 12)) + "\"}");
}

TEST(SwatchLoad, ExistingNamesAreKeptUnlessReplaced) {
  Document doc = test::sample_document();
  doc.swatches.push_back(Swatch{"Red", SwatchColor{Rgb{0.9f, 0, 0}, ColorType::Process}, false, false, true});
  Engine e = test::engine_with(rows(), std::move(doc));
  std::vector<Swatch> file{
      Swatch{"Red", SwatchColor{Rgb{1, 0, 0}, ColorType::Spot}, false, true, false},
      Swatch{"[Black]", SwatchColor{Rgb{0, 0, 0}, ColorType::Process}, false, true, false},
      Swatch{"New", SwatchColor{Gray{0.5f}, ColorType::Process}, false, true, false},
      Swatch{"New", SwatchColor{Gray{0.75f}, ColorType::Process}, false, true, false},
  };
  const std::vector<std::uint8_t> bytes = write_ase_swatches(file);
  const std::string text(bytes.begin(), bytes.end());
  const std::size_t red_at = ase_doc_of(e).swatches.size() - 1;

  EXPECT_EQ(run(e, "swatch.load", b64_arg(text)), R"({"added":1,"replaced":0})");
  EXPECT_EQ(std::get<SwatchColor>(ase_doc_of(e).swatches[red_at].value).color, Color(Rgb{0.9f, 0, 0}));
  EXPECT_EQ(std::get<SwatchColor>(ase_doc_of(e).swatches.back().value).color, Color(Gray{0.5f}));

  std::string args = b64_arg(text);
  args.insert(1, R"("replace": true, )");
  EXPECT_EQ(run(e, "swatch.load", args), R"({"added":0,"replaced":3})");
  const Swatch& red = ase_doc_of(e).swatches[red_at];
  EXPECT_EQ(red.name, "Red");
  EXPECT_EQ(red.value, (SwatchValue{SwatchColor{Rgb{1, 0, 0}, ColorType::Spot}}));
  EXPECT_FALSE(red.hidden);
  EXPECT_FALSE(red.named);  // keeps its own flag
  EXPECT_EQ(std::get<SwatchColor>(ase_doc_of(e).swatches.back().value).color, Color(Gray{0.75f}));
  for (const Swatch& s : ase_doc_of(e).swatches)
    if (s.name == "[Black]") {
      EXPECT_EQ(std::get<SwatchColor>(s.value).color, Color(Cmyk{0, 0, 0, 1}));
    }
}

// The expected decodes beside the corpus files hold the raw file values.
Swatch expected_swatch(const json::Value& s) {
  const std::string& mode = s.find("data")->find("mode")->as_string();
  const json::Array& v = s.find("data")->find("values")->as_array();
  auto f = [&](std::size_t i) { return static_cast<float>(v[i].as_f64()); };
  Color c;
  if (mode == "RGB") {
    c = Rgb{f(0), f(1), f(2)};
  } else if (mode == "CMYK") {
    c = Cmyk{f(0), f(1), f(2), f(3)};
  } else if (mode == "Gray") {
    c = Gray{1 - f(0)};
  } else {
    const Rgb3 rgb = lab_to_srgb(f(0) * 100, f(1), f(2));
    c = Rgb{rgb[0], rgb[1], rgb[2]};
  }
  const ColorType t = s.find("type")->as_string() == "Spot" ? ColorType::Spot : ColorType::Process;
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

TEST(SwatchLoad, CorpusFilesLoadWithTheirNamesTypesAndValues) {
  PM_REQUIRE_CORPUS(corpus);
  const std::filesystem::path dir = corpus / "ase";
  for (const char* name : {"empty_white_folder", "sampler", "solarized"}) {
    std::vector<Swatch> want;
    collect(test::parse(test::read_file(dir / (std::string(name) + ".json"))), want);
    Engine e = test::engine_with(rows());
    const std::size_t before = ase_doc_of(e).swatches.size();
    const std::string path = (dir / (std::string(name) + ".ase")).string();
    EXPECT_EQ(run(e, "swatch.load", R"({"path": ")" + path + "\"}"),
              R"({"added":)" + std::to_string(want.size()) + R"(,"replaced":0})")
        << name;
    const std::vector<Swatch> got(ase_doc_of(e).swatches.begin() + static_cast<std::ptrdiff_t>(before),
                                  ase_doc_of(e).swatches.end());
    EXPECT_EQ(got, want) << name;
  }
  // Files without an expected decode: every colour entry, groups flattened.
  for (const auto& [file, count] : {std::pair{"ADG3-CMYK.ase", 61}, std::pair{"palette_complex.ase", -1},
                                    std::pair{"unsupported_version.ase", -1}}) {
    Engine e = test::engine_with(rows());
    const std::size_t before = ase_doc_of(e).swatches.size();
    const std::string bytes = test::read_file(dir / file);
    auto direct = read_ase_swatches({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    ASSERT_TRUE(direct.has_value()) << file;
    if (count >= 0) {
      EXPECT_EQ(direct->size(), static_cast<std::size_t>(count)) << file;
    }
    EXPECT_EQ(run(e, "swatch.load", b64_arg(bytes)),
              R"({"added":)" + std::to_string(direct->size()) + R"(,"replaced":0})")
        << file;
    EXPECT_EQ(ase_doc_of(e).swatches.size(), before + direct->size()) << file;
  }
}

}  // namespace
}  // namespace pm
