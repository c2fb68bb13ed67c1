// A composite font is set in its entries' families: the checks for missing
// fonts (the warnings at open and Preflight) look for those, and name the
// composite font itself never, as the PDF uses the entries' fonts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doc/edit/style_ops.h"
#include "engine/cmd/output/preflight.h"
#include "engine/missing_fonts.h"
#include "engine/runner.h"
#include "fonts/catalogue.h"
#include "output_docs.h"

namespace pm {
namespace {

TEST(CompositeFontMissing, TheChecksLookForTheEntriesFamilies) {
  const std::string here = compiled_in_default_face()->family;
  struct Case {
    const char* name;
    std::vector<std::string> entries;  // the base entry's family first
    std::vector<std::string> warned;   // at open
    std::vector<std::string> preflight;
  };
  const Case cases[] = {
      {"every entry's family is here", {here, here}, {}, {}},
      {"one entry's family is missing",
       {here, "No Such Family 0x52"},
       {"font `No Such Family 0x52` is missing; its text is set in "},
       {"Missing font: No Such Family 0x52"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Document doc = test::sample_document(1, 0);
    CompositeFont mixed;
    mixed.name = "Mixed";
    for (std::size_t i = 0; i < c.entries.size(); ++i) {
      CompositeFontEntry entry;
      entry.name = i == 0 ? "Base" : "Kana";
      entry.characters = i == 0 ? "" : "\xE3\x81\x82";  // あ
      entry.family = c.entries[i];
      entry.style = "Book";
      mixed.entries.push_back(entry);
    }
    styles_mut(doc).compositeFonts.push_back(mixed);
    test::add_text(doc, 0, {100, 100, 300, 160}, "Mixed \xE3\x81\x82", "Mixed");
    Engine engine = engine_new();
    add_document(engine, doc_slot_new(std::move(doc)));

    std::vector<std::string> warned = missing_font_warnings(*engine.active_slot()->document, *engine.cache);
    // The face set instead depends on the machine's fonts.
    for (std::string& w : warned)
      if (const std::size_t at = w.find(" set in "); at != std::string::npos) w.resize(at + 8);
    EXPECT_EQ(warned, c.warned);
    std::vector<std::string> preflight;
    for (const PreflightIssue& issue : run_preflight_checks(engine, 150))
      if (issue.kind == "missingFont") preflight.push_back(issue.message);
    EXPECT_EQ(preflight, c.preflight);
  }
}

}  // namespace
}  // namespace pm
