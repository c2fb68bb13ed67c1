#pragma once
// Small PDF files laid out by hand with a classic cross-reference table, for
// the steps that work on a finished file's bytes, and the qpdf judge.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pdf/writer.h"

namespace pm::pdf::test {

struct TestPdf {
  std::string version = "1.6";
  std::vector<std::string> objects;  // object i + 1
  std::uint32_t root = 1;
  std::string trailerExtra;  // e.g. "/Info 3 0 R"
  bool finalNewline = true;

  // Adds an object; its number.
  std::uint32_t add(std::string body);
  std::string build() const;
  Bytes bytes() const;
};

// "<<entries/Length n>>\nstream\n" + data + "\nendstream"
std::string stream_body(std::string_view entries, std::string_view data);

// One page in a document made by `pages_pdf`.
struct TestPage {
  std::string content;
  std::string resources = "<<>>";
  std::string extra;  // more page-dictionary entries

  TestPage(std::string content_, std::string resources_ = "<<>>", std::string extra_ = "")
      : content(std::move(content_)), resources(std::move(resources_)), extra(std::move(extra_)) {}
};
// Catalog 1 (with an output intent 3 whose profile 4 has `components`
// components, none when 0), page tree 2, then `extra_objects` from 5, then
// each page and its content.
TestPdf pages_pdf(const std::vector<TestPage>& pages, int components,
                  const std::vector<std::string>& extra_objects = {});

// A one-page file written by cairo's PDF surface (another producer, with
// its own spelling of dictionaries): a red square painted through a
// half-transparent group, and the title "Probe".
Bytes cairo_group_pdf();

struct JudgeResult {
  int status = 0;
  std::string output;
};
// `qpdf --check` on the bytes; none when qpdf is not installed.
std::optional<JudgeResult> qpdf_check(const Bytes& bytes);
// Expects `qpdf --check` to pass; says so on stderr when qpdf is missing.
void expect_qpdf_check_passes(const Bytes& bytes);
// Runs a judge command with the bytes in a temporary file in place of {};
// none when the program is not installed.
std::optional<JudgeResult> run_judge(std::string_view program, std::string_view args, const Bytes& bytes);

inline std::string text_of(const Bytes& b) { return {b.begin(), b.end()}; }

}  // namespace pm::pdf::test
