// Damaged project files: each mutant, of the archive's bytes or of the
// document text inside it, opens to a document that saves and reopens
// unchanged, or gives a clear error.

#include <gtest/gtest.h>

#include <algorithm>

#include "base/json/mapping.h"
#include "base/json/node.h"
#include "base/zip.h"
#include "color/swatch.h"
#include "doc/document_node.h"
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

// Projects are read straight from the parser's tape; the value tree reads
// the texts the tape does not take. Each damaged text gives the same
// document or the same message either way.
TEST(ProjectMutation, TapeAndTreeReadersAgree) {
  const Document d = test::rich();
  for (const auto style : {json::JsonWriter::Style::Compact, json::JsonWriter::Style::Pretty}) {
    const std::string text = json::to_text(d, style);
    std::size_t read = 0;
    test::for_each_mutant(text, 0x7A9E, [&](std::string_view m, std::size_t i) {
      const auto tape = json::parse_tape(m, false);
      if (!tape) return;
      ++read;
      auto from_tape = read_document_node(tape->root());
      auto from_tree = json::read_text<Document>(m);
      ASSERT_EQ(from_tape.has_value(), from_tree.has_value())
          << "mutant " << i << ": " << (from_tape ? from_tree.error().message : from_tape.error().message);
      if (from_tape)
        EXPECT_TRUE(*from_tape == *from_tree) << "mutant " << i;
      else
        EXPECT_EQ(from_tape.error().message, from_tree.error().message) << "mutant " << i;
    });
    EXPECT_GT(read, 50u);
    auto whole = json::parse_tape(text, false);
    ASSERT_TRUE(whole.has_value());
    auto back = read_document_node(whole->root());
    ASSERT_TRUE(back.has_value()) << back.error().message;
    EXPECT_TRUE(*back == *json::read_text<Document>(text));
  }
}

}  // namespace
}  // namespace pm
