// The export commands: option parsing, PDF and booklet files, and the
// documents they need.

#include "engine/cmd/output/output.h"

#include <gtest/gtest.h>

#include "base/json/value.h"
#include "engine/args.h"
#include "engine/runner.h"
#include "engine_fixtures.h"
#include "output_fixtures.h"

namespace pm {
namespace {

using json::Value;

Value parse(const char* text) { return *json::parse(text); }

TEST(PdfExportOptions, ReadFromArguments) {
  auto plain = parse_pdf_export_options(Value(), 4);
  ASSERT_TRUE(plain.has_value());
  EXPECT_FALSE(plain->pages.has_value());
  EXPECT_FALSE(plain->fixedTime.has_value());
  EXPECT_TRUE(plain->compressStreams);
  EXPECT_FALSE(plain->marks.crop || plain->marks.bleed || plain->marks.pageInfo);
  EXPECT_EQ(plain->standard, pdf::PdfStandard::None);

  auto full = parse_pdf_export_options(
      parse(R"({"pages": "3,1-2", "spreads": true, "bleed": true, "marks": true, "standard": "PDF/X-4",
               "compressImages": true, "tagged": true, "media": true, "title": "T", "author": "A",
               "fixedTime": 5, "compressStreams": false})"),
      4);
  ASSERT_TRUE(full.has_value()) << full.error().message;
  EXPECT_EQ(full->pages, (std::vector<std::size_t>{2, 0, 1}));
  EXPECT_TRUE(full->spreads && full->bleed && full->compressImages && full->tagged && full->media);
  EXPECT_TRUE(full->marks.crop && full->marks.bleed && full->marks.pageInfo);
  EXPECT_EQ(full->marks.weight, 0.25);
  EXPECT_EQ(full->marks.offset, 6);
  EXPECT_EQ(full->standard, pdf::PdfStandard::PdfX4);
  EXPECT_EQ(full->title, std::optional<std::string>("T"));
  EXPECT_EQ(full->author, std::optional<std::string>("A"));
  EXPECT_FALSE(full->fixedTime.has_value());  // never taken from the caller
  EXPECT_TRUE(full->compressStreams);

  auto marks = parse_pdf_export_options(
      parse(R"({"marks": {"crop": true, "pageInfo": false, "weight": 1, "offset": -3}, "pages": "all",
               "standard": "a2b", "spreads": "yes"})"),
      2);
  ASSERT_TRUE(marks.has_value());
  EXPECT_TRUE(marks->marks.crop);
  EXPECT_FALSE(marks->marks.bleed || marks->marks.pageInfo);
  EXPECT_EQ(marks->marks.weight, 1);
  EXPECT_EQ(marks->marks.offset, 6);  // a negative distance keeps the default
  EXPECT_EQ(marks->pages, (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(marks->standard, pdf::PdfStandard::PdfA2b);
  EXPECT_FALSE(marks->spreads);  // only a boolean counts

  auto number = parse_pdf_export_options(parse(R"({"pages": 2})"), 4);
  ASSERT_TRUE(number.has_value());
  EXPECT_EQ(number->pages, (std::vector<std::size_t>{1}));
}

TEST(PdfExportOptions, Errors) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"pages": "1-3,x"})", "bad page range `1-3,x`"},
      {R"({"pages": "5"})", "page 5 does not exist"},
      {R"({"pages": [1, 2]})", "bad page range `[1,2]`"},
      {R"({"standard": "PDF/X-1a"})", "unknown PDF standard `PDF/X-1a` (none, PDF/X-4 or PDF/A-2b)"},
  };
  for (const auto& [args, message] : cases) {
    auto r = parse_pdf_export_options(parse(args), 4);
    ASSERT_FALSE(r.has_value()) << args;
    EXPECT_EQ(r.error().message, message) << args;
  }
}

TEST(ExportCommands, ExportsNeedADocument) {
  Engine engine = engine_new();
  for (const char* id : {"file.exportEpub", "file.exportFixedEpub", "file.exportHtml"})
    EXPECT_EQ(fmt_command_error(run_command(engine, id, Value()).error()),
              cat("command `", id, "` is not available right now: no document open"));
}

TEST(ExportCommands, PdfToAFileOrAsBase64) {
  test::TempFolder folder;
  Engine engine = engine_new();
  add_document(engine, doc_slot_new(test::sample_document(3)));
  const std::string path = (folder / "out.pdf").string();

  auto written =
      run_command(engine, "file.exportPdf", test::obj({{"path", Value(path)}, {"pages", Value("2-3")}}));
  ASSERT_TRUE(written.has_value()) << fmt_command_error(written.error());
  EXPECT_EQ(written->find("path")->as_string(), path);
  EXPECT_EQ(written->find("pages")->as_u64(), 2u);
  EXPECT_TRUE(written->find("warnings")->is_array());
  const std::string bytes = test::read_text_file(path);
  EXPECT_EQ(bytes.size(), written->find("bytes")->as_u64());
  EXPECT_TRUE(bytes.starts_with("%PDF-"));

  auto inline_pdf = run_command(engine, "file.exportPdf", Value(json::Object{}));
  ASSERT_TRUE(inline_pdf.has_value());
  EXPECT_EQ(inline_pdf->find("path"), nullptr);
  EXPECT_TRUE(base64_decode(inline_pdf->find("base64")->as_string()).starts_with("%PDF-"));
  EXPECT_EQ(inline_pdf->find("pages")->as_u64(), 3u);

  // Failures name the cause, and a file that was there stays as it was.
  auto bad =
      run_command(engine, "file.exportPdf", test::obj({{"path", Value(path)}, {"pages", Value("1-3,x")}}));
  EXPECT_EQ(fmt_command_error(bad.error()), "bad page range `1-3,x`");
  EXPECT_EQ(test::read_text_file(path), bytes);
  const std::string nowhere = (folder / "missing" / "out.pdf").string();
  auto unwritable = run_command(engine, "file.exportPdf", test::obj({{"path", Value(nowhere)}}));
  EXPECT_EQ(fmt_command_error(unwritable.error()), cat(nowhere, ": No such file or directory"));
  auto not_a_path = run_command(engine, "file.exportPdf", test::obj({{"path", Value(5)}}));
  EXPECT_EQ(fmt_command_error(not_a_path.error()),
            "invalid parameters for `file.exportPdf`: `path` must be a file path");
}

TEST(ExportCommands, BookletCountsSheetSides) {
  Engine engine = engine_new();
  add_document(engine, doc_slot_new(test::sample_document(8)));
  auto r = run_command(engine, "file.printBooklet", Value(json::Object{}));
  ASSERT_TRUE(r.has_value()) << fmt_command_error(r.error());
  EXPECT_EQ(r->find("pages")->as_u64(), 4u);
  EXPECT_TRUE(base64_decode(r->find("base64")->as_string()).starts_with("%PDF-"));
  auto bad = run_command(engine, "file.printBooklet", test::obj({{"type", Value("perfectBound")}}));
  EXPECT_EQ(fmt_command_error(bad.error()),
            "unknown booklet type `perfectBound` (saddleStitch or twoUpConsecutive)");
}

}  // namespace
}  // namespace pm
