// Each bound our IDML, RTF, tagged-text and plain-text readers hold, taken
// from their constants, against what our writer of that format writes at
// it and one past it: the reader takes back whatever the writer wrote, and
// what only a command could make past a bound (a longer paragraph, a
// longer name) is refused with nothing changed.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "base/json/value.h"
#include "base/strings.h"
#include "base/zip.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_new.h"
#include "doc/story_marks.h"
#include "doc/text/outside_text.h"
#include "doc/text/story_ops.h"
#include "engine/command_error.h"
#include "engine/engine.h"
#include "engine/registry.h"
#include "engine/runner.h"
#include "engine_fixtures.h"
#include "idml/export/idml_export.h"
#include "idml/import/idml_import.h"
#include "outside_fixtures.h"
#include "textimport/dispatch.h"
#include "textimport/export/text_export.h"
#include "textimport/imported_text.h"
#include "textimport/rtf/rtf_import.h"
#include "textimport/tagged/tagged_text.h"

namespace pm {
namespace reader_bounds {

using json::Value;
using test::obj;

enum class Format { Idml, Rtf, Tagged, Plain };

const char* format_name(Format f) {
  return f == Format::Idml ? "IDML" : f == Format::Rtf ? "RTF" : f == Format::Tagged ? "tagged" : "plain";
}

// A one-page document whose one text frame holds `text`.
Document document_holding(std::string_view text, Id* story) {
  NewDocumentOptions options;
  options.pages = 1;
  Document doc = document_new(options);
  auto made =
      new_text_frame(doc, SpreadList::Doc, 0, {36, 36, 400, 400}, std::nullopt, text, para_format_default());
  EXPECT_TRUE(made);
  *story = made ? made->second : 0;
  return doc;
}

std::uint64_t paragraphs_of(std::string_view text) { return std::count(text.begin(), text.end(), '\n') + 1; }

// What our writer of `format` writes of the story.
std::string written(Format format, const Document& doc, Id story) {
  Result<std::string> out = format == Format::Idml     ? export_idml(share(doc), false)
                            : format == Format::Rtf    ? export_rtf(doc, *doc.stories.at(story))
                            : format == Format::Tagged ? export_tagged_text(doc, *doc.stories.at(story))
                                                       : export_plain_text(doc, *doc.stories.at(story));
  EXPECT_TRUE(out) << format_name(format) << ": " << (out ? "" : out.error().message);
  return out ? std::move(*out) : std::string();
}

// The paragraphs our reader of `format` makes of `bytes` (the longest
// story's, for a package), or its refusal.
std::string read_back(Format format, const std::string& bytes) {
  if (format == Format::Idml) {
    auto doc = import_idml(bytes, nullptr);
    if (!doc) return cat("refused: ", doc.error().text());
    std::uint64_t most = 0;
    for (const auto& [id, story] : doc->stories) most = std::max(most, paragraphs_of(story->text));
    return cat(most, " paragraphs");
  }
  auto text = open_text_file(format == Format::Rtf ? "story.rtf" : "story.txt", bytes);
  if (!text) return cat("refused: ", text.error().text());
  return cat(paragraphs_of(text->story.text), " paragraphs");
}

// The inflated bytes of a package's parts, as its reader counts them.
std::uint64_t part_bytes(const std::string& package) {
  auto zip = zip::Reader::borrow(package);
  EXPECT_TRUE(zip);
  std::uint64_t n = 0;
  for (std::size_t i = 0; zip && i < zip->names().size(); ++i) n += zip->read_at(i).value_or("").size();
  return n;
}

std::string repeated(std::string_view unit, std::size_t n) {
  std::string out;
  out.reserve(unit.size() * n);
  for (std::size_t i = 0; i < n; ++i) out += unit;
  return out;
}

// The paragraph count: our writer's paragraphs at each reader's floor and
// one past it are read back, and the bytes each kind of paragraph takes in
// what our writer writes are never below what the reader allows one
// paragraph, so that a story of any length our writer writes is read back;
// a file of the reader's own smallest paragraphs past the floor is refused.
TEST(ReaderBounds, ParagraphCountsOurWritersWriteAreReadBack) {
  struct Bound {
    Format format;
    std::uint64_t floor, bytes_per_paragraph;
    std::vector<std::string> shapes;  // one paragraph each; the first is the writer's smallest
    std::string hostile_unit;         // the reader's smallest paragraph
    std::string hostile_head, hostile_tail;
  };
  const std::string column_break = marker_text(kMarkColumnBreak);
  const Bound bounds[] = {
      {Format::Idml,
       kIdmlMaxParagraphs,
       kIdmlBytesPerParagraph,
       {"\r", "\n", "p\n", column_break},
       "",
       "",
       ""},
      {Format::Rtf,
       kMaxImportedParagraphs,
       kRtfBytesPerParagraph,
       {"\n", "p\n", "\r\n"},
       "\\par",
       "{\\rtf1 ",
       "}"},
      {Format::Tagged,
       kMaxImportedParagraphs,
       kTaggedBytesPerParagraph,
       {"\n", "p\n", "\r\n"},
       "\n",
       "<ASCII-WIN>\nx",
       ""},
      {Format::Plain, kMaxImportedParagraphs, 1, {"\n"}, "", "", ""},
  };
  for (const Bound& b : bounds) {
    SCOPED_TRACE(format_name(b.format));
    // Each kind of paragraph, in the bytes it adds to what the writer
    // writes (the parts inflated, for a package).
    for (const std::string& shape : b.shapes) {
      SCOPED_TRACE(json::to_compact(Value(shape)));
      const auto size = [&](std::size_t n) {
        Id story = 0;
        const Document doc = document_holding(repeated(shape, n), &story);
        const std::string out = written(b.format, doc, story);
        return b.format == Format::Idml ? part_bytes(out) : std::uint64_t{out.size()};
      };
      constexpr std::size_t kStep = 2'000;
      EXPECT_GE(size(2 * kStep) - size(kStep), kStep * b.bytes_per_paragraph);
    }
    // One past the floor, of the writer's smallest paragraph (at the floor
    // a reader takes any file).
    {
      const std::uint64_t paragraphs = b.floor + 1;
      Id story = 0;
      // A letter first: the tagged reader takes the line ends before the
      // first text for the header's.
      const Document doc = document_holding("p" + repeated(b.shapes.front(), paragraphs - 1), &story);
      EXPECT_EQ(read_back(b.format, written(b.format, doc, story)), cat(paragraphs, " paragraphs"));
    }
    if (!b.hostile_unit.empty()) {
      const std::string file = b.hostile_head + repeated(b.hostile_unit, b.floor + 1) + b.hostile_tail;
      EXPECT_LT(file.size() / b.bytes_per_paragraph, b.floor);
      EXPECT_EQ(read_back(b.format, file), cat("refused: can't read the file: the file makes more than ",
                                               b.floor, " paragraphs; one import takes at most ", b.floor));
    }
  }
  // A package of bare "<Br/>" past the floor: more paragraphs than its
  // bytes allow.
  Id story = 0;
  const Document doc = document_holding("a\rb", &story);
  const std::string package = written(Format::Idml, doc, story);
  auto zip = zip::Reader::borrow(package);
  ASSERT_TRUE(zip);
  zip::Writer rebuilt;
  for (std::size_t i = 0; i < zip->names().size(); ++i) {
    std::string part = *zip->read_at(i);
    const std::size_t br = part.find("<Br/>");
    if (zip->names()[i].starts_with("Stories/") && br != std::string::npos)
      part.replace(br, 5, repeated("<Br/>", kIdmlMaxParagraphs));
    ASSERT_TRUE(rebuilt.add(zip->names()[i], part, i == 0 ? zip::Method::Store : zip::Method::Deflate));
  }
  const std::string hostile = *rebuilt.finish();
  EXPECT_EQ(read_back(Format::Idml, hostile),
            cat("refused: invalid IDML document: the package makes ", kIdmlMaxParagraphs + 1,
                " paragraphs; one import takes at most ", kIdmlMaxParagraphs));
}

// The paragraph's length: a paragraph at the bound is written by each
// writer and read back; one past it is refused at the edit.
TEST(ReaderBounds, AParagraphAtTheBoundIsReadBackAndOnePastItIsRefusedAtTheEdit) {
  test::OutsideFixture f = test::outside_fixture();
  const auto set_text = [&](const std::string& text) {
    return run_command(f.engine, "story.setText", obj({{"story", Value(f.story)}, {"text", text}}));
  };
  ASSERT_TRUE(set_text("x\n" + std::string(kMaxOutsideParagraphBytes, 'a')));
  const Shared<Document> at_bound = f.engine.active_slot()->document;
  for (Format format : {Format::Idml, Format::Rtf, Format::Tagged, Format::Plain}) {
    SCOPED_TRACE(format_name(format));
    EXPECT_EQ(read_back(format, written(format, *at_bound, f.story)), "2 paragraphs");
  }
  const CommandResult past = set_text("x\n" + std::string(kMaxOutsideParagraphBytes + 1, 'a'));
  ASSERT_FALSE(past);
  EXPECT_NE(fmt_command_error(past.error()).find(cat("at most ", kMaxOutsideParagraphBytes)),
            std::string::npos);
  EXPECT_TRUE(same(f.engine.active_slot()->document, at_bound));
}

// The markup's length (kIdmlMaxMarkup): every name a record takes and a
// hyperlink's address, of kMaxRecordTextBytes of "&" (each written
// "&amp;"), is written and reopens; one byte more is refused at the edit,
// nothing changed. A longer name a stored document already holds still
// finds its record.
TEST(ReaderBounds, ARecordsTextAtTheBoundReopensAndOnePastItIsRefused) {
  static const std::string kSite = "https://example.com/";
  struct Row {
    const char* what;
    const char* command;
    std::function<Value(const std::string&)> args;
    std::function<bool(const Document&, const std::string&)> holds;
    // The warning of a reader that takes no such record back ("" where
    // the writer writes none); none where it is read back.
    const char* left_out = nullptr;
    // Written at the bound and opened again (a few kinds: every name is one
    // attribute alike, and a long one costs a second to write and read).
    bool reopened = false;
  };
  const auto named = [](const char* key) {
    return [key](const std::string& text) { return obj({{key, text}}); };
  };
  const Row rows[] = {
      {"a swatch's name", "swatch.create",
       [](const std::string& t) {
         return obj({{"name", t}, {"color", "red"}});
       },
       [](const Document& d, const std::string& t) {
         return std::any_of(d.swatches.begin(), d.swatches.end(),
                            [&](const Swatch& s) { return s.name == t; });
       },
       nullptr, true},
      {"a paragraph style's name", "style.paragraph.create", named("name"),
       [](const Document& d, const std::string& t) {
         return std::any_of(d.styles->paragraph.begin(), d.styles->paragraph.end(),
                            [&](const ParagraphStyle& s) { return s.name == t; });
       },
       nullptr, true},
      {"a character style's name", "style.character.create", named("name"),
       [](const Document& d, const std::string& t) {
         return std::any_of(d.styles->character.begin(), d.styles->character.end(),
                            [&](const CharacterStyle& s) { return s.name == t; });
       }},
      {"a condition's name", "condition.new", named("name"),
       [](const Document& d, const std::string& t) {
         return std::any_of(d.conditions.begin(), d.conditions.end(),
                            [&](const Condition& c) { return c.name == t; });
       },
       nullptr, true},
      {"a text variable's name", "variables.define",
       [](const std::string& t) {
         return obj({{"name", t}, {"text", "v"}});
       },
       [](const Document& d, const std::string& t) {
         return std::any_of(d.textVariables.begin(), d.textVariables.end(),
                            [&](const TextVariable& v) { return v.name == t; });
       }},
      {"a bookmark's name", "bookmark.add", named("name"),
       [](const Document& d, const std::string& t) {
         return std::any_of(d.bookmarks.begin(), d.bookmarks.end(),
                            [&](const Bookmark& b) { return b.name == t; });
       },
       ""},
      {"a cross-reference format's name", "xref.defineFormat",
       [](const std::string& t) {
         return obj({{"name", t}, {"definition", "<pageNum />"}});
       },
       [](const Document& d, const std::string& t) {
         return std::any_of(d.xrefFormats.begin(), d.xrefFormats.end(),
                            [&](const XrefFormat& x) { return x.name == t; });
       }},
      {"a layer's name", "layer.new", named("name"),
       [](const Document& d, const std::string& t) {
         return std::any_of(d.layers.begin(), d.layers.end(), [&](const Layer& l) { return l.name == t; });
       }},
      {"a hyperlink's name", "hyperlink.create",
       [](const std::string& t) {
         return obj({{"url", "https://example.com/"}, {"name", t}});
       },
       [](const Document& d, const std::string& t) {
         return std::any_of(d.hyperlinks.begin(), d.hyperlinks.end(),
                            [&](const Hyperlink& h) { return h.name == t; });
       },
       "IDML import left out 1 URL hyperlink(s)"},
      {"a hyperlink's address", "hyperlink.create",
       [](const std::string& t) {
         return obj({{"url", kSite + t}});
       },
       [](const Document& d, const std::string& t) {
         return std::any_of(d.hyperlinks.begin(), d.hyperlinks.end(), [&](const Hyperlink& h) {
           const auto* url = std::get_if<DestUrl>(&h.dest);
           return url && url->value == kSite + t;
         });
       },
       "IDML import left out 1 URL hyperlink(s)", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    for (const bool past : {false, true}) {
      test::OutsideFixture f = test::outside_fixture();
      // An address holds the site before the text.
      const std::size_t site = std::string_view(row.what).ends_with("address") ? kSite.size() : 0;
      const std::string text(kMaxRecordTextBytes + (past ? 1 : 0) - site, '&');
      f.engine.active_slot()->selection.text->anchor = 0;  // "find", a hyperlink's source
      const Shared<Document> was = f.engine.active_slot()->document;
      const CommandResult made = run_command(f.engine, row.command, row.args(text));
      if (past) {
        ASSERT_FALSE(made);
        EXPECT_NE(fmt_command_error(made.error()).find(cat("holds at most ", kMaxRecordTextBytes, " bytes")),
                  std::string::npos)
            << fmt_command_error(made.error());
        EXPECT_TRUE(same(f.engine.active_slot()->document, was));
        continue;
      }
      ASSERT_TRUE(made) << fmt_command_error(made.error());
      const Document& doc = *f.engine.active_slot()->document;
      ASSERT_TRUE(row.holds(doc, text));
      if (!row.reopened) continue;
      auto package = export_idml(f.engine.active_slot()->document, false);
      ASSERT_TRUE(package) << package.error().message;
      std::vector<std::string> warnings;
      auto back = import_idml(*package, nullptr, &warnings);
      ASSERT_TRUE(back) << back.error().text();
      // Our IDML takes no hyperlink back, and says so, and writes no
      // bookmark: the package opens all the same.
      if (!row.left_out) {
        EXPECT_TRUE(row.holds(*back, text));
      } else if (*row.left_out) {
        EXPECT_NE(std::find(warnings.begin(), warnings.end(), row.left_out), warnings.end());
      }
    }
  }
  // A document that already holds a longer name (a stored project read so)
  // takes edits of that record and of others; only a new long text is
  // refused.
  test::OutsideFixture f = test::outside_fixture();
  ASSERT_TRUE(run_command(f.engine, "swatch.create", obj({{"name", "S"}, {"color", "red"}})));
  const std::string longer(kMaxRecordTextBytes + 1, 'n');
  {
    DocSlot& slot = *f.engine.active_slot();
    Document doc = *slot.document;
    for (Swatch& s : doc.swatches)
      if (s.name == "S") s.name = longer;
    slot.document = share(std::move(doc));
  }
  EXPECT_TRUE(run_command(f.engine, "swatch.create", obj({{"name", "T"}, {"color", "blue"}})));
  EXPECT_TRUE(run_command(f.engine, "object.fill",
                          obj({{"swatch", longer}, {"ids", Value(json::Array{Value(f.frame)})}})));
  EXPECT_TRUE(run_command(f.engine, "condition.new", obj({{"name", "C"}})));
  EXPECT_FALSE(run_command(f.engine, "condition.new", obj({{"name", longer + "x"}})));
}

}  // namespace reader_bounds
}  // namespace pm
