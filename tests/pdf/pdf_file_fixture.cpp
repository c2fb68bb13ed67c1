#include "pdf_file_fixture.h"

#include <cairo/cairo-pdf.h>
#include <cairo/cairo.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace pm::pdf::test {

std::uint32_t TestPdf::add(std::string body) {
  objects.push_back(std::move(body));
  return static_cast<std::uint32_t>(objects.size());
}

std::string TestPdf::build() const {
  std::string out = "%PDF-" + version + "\n%\xE2\xE3\xCF\xD3\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  std::size_t xref = out.size();
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f\r\n";
  for (std::size_t o : offsets) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n\r\n", o);
    out += line;
  }
  out += "trailer\n<</Size " + std::to_string(objects.size() + 1) + "/Root " + std::to_string(root) + " 0 R" +
         trailerExtra + ">>\nstartxref\n" + std::to_string(xref) + "\n%%EOF";
  if (finalNewline) out += "\n";
  return out;
}

Bytes TestPdf::bytes() const {
  std::string s = build();
  return Bytes(s.begin(), s.end());
}

std::string stream_body(std::string_view entries, std::string_view data) {
  return "<<" + std::string(entries) + "/Length " + std::to_string(data.size()) + ">>\nstream\n" +
         std::string(data) + "\nendstream";
}

TestPdf pages_pdf(const std::vector<TestPage>& pages, int components,
                  const std::vector<std::string>& extra_objects) {
  TestPdf pdf;
  std::uint32_t first_page = 5 + static_cast<std::uint32_t>(extra_objects.size());
  std::string kids;
  for (std::size_t i = 0; i < pages.size(); ++i)
    kids += (i ? " " : "") + std::to_string(first_page + 2 * i) + " 0 R";
  pdf.add(components ? "<</Type/Catalog/Pages 2 0 R/OutputIntents[3 0 R]>>"
                     : "<</Type/Catalog/Pages 2 0 R>>");
  pdf.add("<</Type/Pages/Kids[" + kids + "]/Count " + std::to_string(pages.size()) + ">>");
  pdf.add("<</Type/OutputIntent/S/GTS_PDFX/OutputConditionIdentifier(Custom)/DestOutputProfile 4 0 R>>");
  pdf.add(stream_body("/N " + std::to_string(components), "profile"));
  for (const std::string& o : extra_objects) pdf.add(o);
  for (std::size_t i = 0; i < pages.size(); ++i) {
    std::uint32_t num = first_page + 2 * static_cast<std::uint32_t>(i);
    pdf.add("<</Type/Page/Parent 2 0 R/MediaBox[0 0 100 100]/TrimBox[0 0 100 100]/Resources " +
            pages[i].resources + "/Contents " + std::to_string(num + 1) + " 0 R" + pages[i].extra + ">>");
    pdf.add(stream_body("", pages[i].content));
  }
  return pdf;
}

Bytes cairo_group_pdf() {
  Bytes out;
  auto write = [](void* closure, const unsigned char* data, unsigned int length) {
    auto* b = static_cast<Bytes*>(closure);
    b->insert(b->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
  };
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(write, &out, 100, 100);
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, "Probe");
  cairo_t* cr = cairo_create(surface);
  cairo_push_group(cr);
  cairo_set_source_rgb(cr, 1, 0, 0);
  cairo_rectangle(cr, 10, 10, 50, 50);
  cairo_fill(cr);
  cairo_pop_group_to_source(cr);
  cairo_paint_with_alpha(cr, 0.5);
  cairo_show_page(cr);
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  cairo_surface_destroy(surface);
  return out;
}

std::optional<JudgeResult> run_judge(std::string_view program, std::string_view args, const Bytes& bytes) {
  std::string probe = "command -v " + std::string(program) + " > /dev/null 2>&1";
  if (std::system(probe.c_str()) != 0) return std::nullopt;
  static std::atomic<int> counter{0};
  auto path = std::filesystem::temp_directory_path() /
              ("pm_pdf_judge_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + ".pdf");
  {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::string a(args);
  std::size_t at = a.find("{}");
  if (at != std::string::npos) a.replace(at, 2, "'" + path.string() + "'");
  std::string cmd = std::string(program) + " " + a + " 2>&1";
  JudgeResult r;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    std::array<char, 4096> buf{};
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
    int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  } else {
    r.status = -1;
  }
  std::filesystem::remove(path);
  return r;
}

std::optional<JudgeResult> qpdf_check(const Bytes& bytes) { return run_judge("qpdf", "--check {}", bytes); }

void expect_qpdf_check_passes(const Bytes& bytes) {
  auto judge = qpdf_check(bytes);
  if (!judge) {
    std::fprintf(stderr, "qpdf not installed; --check skipped\n");
    return;
  }
  EXPECT_EQ(judge->status, 0) << judge->output;
}

}  // namespace pm::pdf::test
