// Printing through lp and the printer list from lpstat; the print system is
// replaced by small scripts on a PATH of the test's own.

#include "engine/cmd/output/print.h"

#include <gtest/gtest.h>

#include "base/json/value.h"
#include "engine/runner.h"
#include "engine_fixtures.h"
#include "output_fixtures.h"

namespace pm {
namespace {

using json::Value;

std::vector<std::string> strings(const Value& array) {
  std::vector<std::string> out;
  for (const Value& v : array.as_array()) out.push_back(v.as_string());
  return out;
}

TEST(Print, Copies) {
  const std::pair<const char*, int> cases[] = {
      {"3", 3},   {"0", 1},   {"1000", 999}, {"999", 999}, {"5000", 999}, {"-4", 1},
      {"2.5", 1}, {"3.0", 3}, {"\"3\"", 1},  {"null", 1},  {"true", 1},   {"1e9", 999},
  };
  for (const auto& [text, want] : cases) {
    const Value v = *json::parse(text);
    EXPECT_EQ(print_copies(&v), want) << text;
  }
  EXPECT_EQ(print_copies(nullptr), 1);
}

TEST(Print, LpstatOutput) {
  const PrinterList list = parse_lpstat(
      "printer Office is idle.  enabled since Mon 01 Jan 2026\n\tForm mounted:\nprinter Lab_2 disabled since "
      "x\n",
      "system default destination: Lab_2\n");
  EXPECT_EQ(list.printers, (std::vector<std::string>{"Office", "Lab_2"}));
  EXPECT_EQ(list.default_printer, std::optional<std::string>("Lab_2"));
  const PrinterList none = parse_lpstat("", "no system default destination\n");
  EXPECT_TRUE(none.printers.empty());
  EXPECT_FALSE(none.default_printer.has_value());
}

TEST(Print, PrintersWithAndWithoutAPrintSystem) {
  test::TempFolder bin;
  Engine engine = engine_new();
  {
    test::EnvVar path("PATH", bin.path().string());  // no lpstat anywhere
    auto r = run_command(engine, "file.printers", Value(json::Object{}));
    ASSERT_TRUE(r.has_value()) << fmt_command_error(r.error());
    EXPECT_TRUE(r->find("printers")->as_array().empty());
    EXPECT_TRUE(r->find("default")->is_null());
  }
  test::write_text_file(bin / "lpstat",
                        "#!/bin/sh\n"
                        "case \"$1\" in\n"
                        "  -p) printf 'printer Office is idle.\\nprinter Lab is idle.\\n' ;;\n"
                        "  -d) echo 'no system default destination' ;;\n"
                        "esac\n",
                        true);
  {
    test::EnvVar path("PATH", bin.path().string() + ":/usr/bin:/bin");
    auto r = run_command(engine, "file.printers", Value(json::Object{}));
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(strings(*r->find("printers")), (std::vector<std::string>{"Office", "Lab"}));
    EXPECT_TRUE(r->find("default")->is_null());
  }
  // A scheduler that is not running makes lpstat fail: still no error.
  test::write_text_file(bin / "lpstat", "#!/bin/sh\necho 'lpstat: Scheduler is not running.' >&2\nexit 1\n",
                        true);
  {
    test::EnvVar path("PATH", bin.path().string() + ":/usr/bin:/bin");
    auto r = run_command(engine, "file.printers", Value(json::Object{}));
    ASSERT_TRUE(r.has_value());
    EXPECT_TRUE(r->find("printers")->as_array().empty());
  }
}

TEST(Print, DryRunGivesTheLpCommand) {
  test::TempFolder bin;
  test::EnvVar path("PATH", bin.path().string());  // a real lp would not be reached either
  Engine engine = engine_new();
  add_document(engine, doc_slot_new(test::sample_document(3)));
  struct Case {
    const char* args;
    std::vector<std::string> command;
    int copies;
    std::uint64_t pages;
  };
  const Case cases[] = {
      {R"({"dryRun": true})", {"lp", "-n", "1", "-t", "Sample"}, 1, 3},
      {R"({"dryRun": true, "copies": 0, "printer": null})", {"lp", "-n", "1", "-t", "Sample"}, 1, 3},
      {R"({"dryRun": true, "copies": 1000, "printer": "Office; rm -rf ~", "pages": "2"})",
       {"lp", "-n", "999", "-d", "Office; rm -rf ~", "-t", "Sample"},
       999,
       1},
      {R"({"dryRun": true, "copies": 2.5, "printer": 7, "pages": null})",
       {"lp", "-n", "1", "-t", "Sample"},
       1,
       3},
  };
  for (const Case& c : cases) {
    auto r = run_command(engine, "file.print", *json::parse(c.args));
    ASSERT_TRUE(r.has_value()) << c.args << ": " << fmt_command_error(r.error());
    EXPECT_EQ(strings(*r->find("command")), c.command) << c.args;
    EXPECT_EQ(r->find("copies")->as_u64(), static_cast<std::uint64_t>(c.copies)) << c.args;
    EXPECT_EQ(r->find("pages")->as_u64(), c.pages) << c.args;
    EXPECT_GT(r->find("bytes")->as_u64(), 0u);
  }
  auto bad = run_command(engine, "file.print", *json::parse(R"({"dryRun": true, "pages": "9"})"));
  EXPECT_EQ(fmt_command_error(bad.error()), "page 9 does not exist");
}

TEST(Print, SendsThePdfToLp) {
  test::TempFolder bin;
  Engine engine = engine_new();
  add_document(engine, doc_slot_new(test::sample_document(2)));
  {
    test::EnvVar path("PATH", bin.path().string());
    auto r = run_command(engine, "file.print", Value(json::Object{}));
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(fmt_command_error(r.error()), "cannot print: no print system (lp: No such file or directory)");
  }
  const auto job = bin / "job.pdf";
  const auto argv = bin / "argv.txt";
  test::write_text_file(bin / "lp",
                        cat("#!/bin/sh\nprintf '%s\\n' \"$@\" > '", argv.string(), "'\ncat > '", job.string(),
                            "'\necho 'request id is Office-1 (0 file(s))'\n"),
                        true);
  test::EnvVar path("PATH", bin.path().string() + ":/usr/bin:/bin");
  auto r = run_command(engine, "file.print", *json::parse(R"({"printer": "Office", "copies": 2})"));
  ASSERT_TRUE(r.has_value()) << fmt_command_error(r.error());
  EXPECT_EQ(test::read_text_file(argv), "-n\n2\n-d\nOffice\n-t\nSample\n");
  const std::string pdf = test::read_text_file(job);
  EXPECT_TRUE(pdf.starts_with("%PDF-"));
  EXPECT_EQ(pdf.size(), r->find("bytes")->as_u64());

  test::write_text_file(
      bin / "lp", "#!/bin/sh\ncat >/dev/null\necho 'lp: The printer or class does not exist.' >&2\nexit 1\n",
      true);
  auto refused = run_command(engine, "file.print", *json::parse(R"({"printer": "Nope"})"));
  EXPECT_EQ(fmt_command_error(refused.error()), "cannot print: lp: The printer or class does not exist.");
}

}  // namespace
}  // namespace pm
