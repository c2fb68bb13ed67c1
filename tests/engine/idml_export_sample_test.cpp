// The IDML export of the sample magazine: pictures, threaded stories,
// styles and swatches of a real layout, judged part by part.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "base/zip.h"
#include "engine/cmd/file/sample_doc.h"
#include "idml/export/idml_export.h"
#include "idml/xml_tree.h"

namespace pm {
namespace {

void sample_collect_selfs(const XmlElement& e, std::vector<std::string>& out) {
  if (auto self = find_xml_attribute(e, "Self")) out.emplace_back(*self);
  for (const XmlNode& n : e.children)
    if (const XmlElement* c = n.element()) sample_collect_selfs(*c, out);
}

TEST(IdmlExportSample, EveryPartReadsBackAndNoSelfRepeats) {
  auto doc = build_sample_document();
  ASSERT_TRUE(doc) << doc.error().message;
  const Shared<Document> shared = share(std::move(*doc));
  auto bytes = export_idml(shared, true);
  ASSERT_TRUE(bytes) << bytes.error().message;
  auto again = export_idml(shared, true);
  ASSERT_TRUE(again);
  EXPECT_EQ(*bytes, *again);
  auto zip = zip::Reader::open(*bytes);
  ASSERT_TRUE(zip);
  std::vector<std::string> selfs;
  std::size_t stories = 0, images = 0;
  const char* dump = std::getenv("PM_IDML_DUMP");  // a folder to write the parts into, for outside checks
  for (const std::string& name : zip->names()) {
    auto text = zip->read(name);
    ASSERT_TRUE(text) << name;
    if (dump) {
      const auto path = std::filesystem::path(dump) / name;
      std::filesystem::create_directories(path.parent_path());
      std::ofstream(path, std::ios::binary) << *text;
    }
    if (name == "mimetype") continue;
    auto tree = parse_xml_dom(*text);
    ASSERT_TRUE(tree) << name << ": " << tree.error().message;
    sample_collect_selfs(*tree, selfs);
    stories += name.starts_with("Stories/");
    images += text->find("StoredState=\"Embedded\"") != std::string::npos;
  }
  if (dump) std::ofstream(std::filesystem::path(dump) / "sample.idml", std::ios::binary) << *bytes;
  EXPECT_EQ(stories, shared->stories.size());
  EXPECT_GT(images, 0u);
  std::set<std::string> seen;
  for (const std::string& s : selfs) EXPECT_TRUE(seen.insert(s).second) << "repeated Self " << s;
}

}  // namespace
}  // namespace pm
