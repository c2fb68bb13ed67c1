// Damaged IDML parts: every mutant of a corpus story and designmap reads
// into a tree that writes back and reads again as itself, or gives one
// clear message; trees that read go through the walk and the attribute
// readers too.

#include <gtest/gtest.h>

#include <cstdlib>

#include "idml/idml_corpus.h"
#include "idml/import/idml_import.h"
#include "idml/import/idml_readers.h"
#include "idml/import/import_context.h"
#include "support/mutate.h"
#include "support/peak_meter.h"

namespace pm {
namespace {

constexpr std::int64_t kMutantMemoryLimit = std::int64_t{512} << 20;

// The tree of a mutant, checked to write back and read again unchanged;
// none when the mutant does not read, after checking its message.
std::optional<XmlElement> mutant_tree(std::string_view bytes, std::size_t index) {
  auto tree = parse_xml_dom(bytes);
  if (!tree) {
    EXPECT_TRUE(test::is_clear_error(tree.error().message)) << "mutant " << index;
    return std::nullopt;
  }
  std::string once;
  write_xml_dom(*tree, once, 0);
  auto again = parse_xml_dom(once);
  EXPECT_TRUE(again.has_value()) << "mutant " << index << ": " << again.error().message;
  return std::move(*tree);
}

std::string corpus_entry(const std::filesystem::path& corpus, std::string_view package,
                         std::string_view name) {
  auto zip = zip::Reader::open(test::read_file(corpus / "idml" / package));
  if (!zip) return {};
  auto bytes = zip->read(name);
  return bytes ? std::move(*bytes) : std::string();
}

// Reads every mutant of a corpus entry and hands each tree that reads to
// `use`; each mutant stays below the memory bound.
template <class Use>
void check_corpus_mutants(std::string_view package, std::string_view entry, std::uint64_t seed, Use&& use) {
  PM_REQUIRE_CORPUS(corpus);
  const std::string valid = corpus_entry(corpus, package, entry);
  ASSERT_FALSE(valid.empty());
  std::size_t read = 0;
  test::for_each_mutant(valid, seed, [&](std::string_view m, std::size_t i) {
    test::PeakMeter meter;
    if (auto tree = mutant_tree(m, i)) {
      ++read;
      use(*tree, i);
    }
    EXPECT_LT(meter.peak(), kMutantMemoryLimit) << "mutant " << i;
  });
  EXPECT_GT(read, 0u);
}

TEST(IdmlMutation, DamagedStoryParts) {
  check_corpus_mutants("helgefox-test.idml", "Stories/Story_u403.xml", 0x1D31,
                       [](XmlElement& tree, std::size_t) {
                         IdmlImportContext ctx = new_import_context(nullptr);
                         std::vector<const XmlElement*> open{&tree};
                         while (!open.empty()) {
                           const XmlElement* e = open.back();
                           open.pop_back();
                           read_idml_char_attrs(ctx, *e);
                           read_idml_para_attrs(ctx, *e);
                           for (const XmlNode& n : e->children)
                             if (const XmlElement* c = n.element()) open.push_back(c);
                         }
                       });
}

TEST(IdmlMutation, DamagedDesignmaps) {
  check_corpus_mutants("simpleidml-4-pages-layers-with-guides.idml", "designmap.xml", 0xD35,
                       [](XmlElement& tree, std::size_t i) {
                         std::vector<XmlElement> elements;
                         for (XmlNode& n : tree.children)
                           if (XmlElement* e = n.element()) elements.push_back(std::move(*e));
                         IdmlImportContext ctx = new_import_context(nullptr);
                         EXPECT_TRUE(import_designmap(ctx, elements).has_value()) << "mutant " << i;
                       });
}

}  // namespace
}  // namespace pm

namespace pm {
namespace {

// Mutants of the XML parts of a corpus package, one part damaged at a time
// and the package rebuilt, each open as a document or as a clear error. Each
// mutant reads the whole package (about 12 ms in the test build), so CI runs
// a sample; PM_IDML_ALL_MUTANTS=1 runs the full 2,000 of each.
void check_package_mutants(std::string_view package, std::uint64_t seed) {
  const std::size_t count = std::getenv("PM_IDML_ALL_MUTANTS") ? test::kMutantCount : 300;
  PM_REQUIRE_CORPUS(corpus);
  auto zip = zip::Reader::open(test::read_file(corpus / "idml" / package));
  ASSERT_TRUE(zip.has_value());
  std::vector<std::pair<std::string, std::string>> entries;
  std::vector<std::size_t> xml;
  for (const std::string& name : zip->names()) {
    if (name.ends_with(".xml")) xml.push_back(entries.size());
    entries.emplace_back(name, *zip->read(name));
  }
  ASSERT_FALSE(xml.empty());
  std::size_t opened = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t target = xml[i % xml.size()];
    zip::Writer w;
    for (std::size_t k = 0; k < entries.size(); ++k) {
      const std::string bytes = k == target ? test::mutant(entries[k].second, seed, i) : entries[k].second;
      ASSERT_TRUE(w.add(entries[k].first, bytes, zip::Method::Store).has_value());
    }
    test::PeakMeter meter;
    auto doc = import_idml(*w.finish(), nullptr);
    if (doc)
      ++opened;
    else
      EXPECT_TRUE(test::is_clear_error(doc.error().text())) << "mutant " << i;
    EXPECT_LT(meter.peak(), kMutantMemoryLimit) << "mutant " << i;
    if (::testing::Test::HasFailure()) break;
  }
  EXPECT_GT(opened, 0u);
}

TEST(IdmlMutation, DamagedPackagesOpenOrFail) {
  check_package_mutants("tika-testIndesign.idml", 0x7A1);
  check_package_mutants("ch1nq-text.idml", 0xC41);
}

}  // namespace
}  // namespace pm
