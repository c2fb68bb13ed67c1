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
#include "format/project_fixtures.h"
#include "support/mutate.h"

namespace pm {
namespace {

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
  auto file = write_project(test::rich());
  ASSERT_TRUE(file.has_value()) << file.error().message();
  ASSERT_TRUE(read_project(*file).has_value());
  std::size_t opened = 0;
  test::for_each_mutant(*file, 0x9F1, [&](std::string_view m, std::size_t i) { check(m, i, opened); });
  EXPECT_GT(opened, 0u);
}

TEST(ProjectMutation, DamagedDocumentText) {
  const Document d = test::rich();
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
