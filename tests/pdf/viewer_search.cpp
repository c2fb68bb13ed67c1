#include "viewer_search.h"

#include <poppler.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "pdf_file_fixture.h"

namespace pm::pdf::test {

std::vector<std::string> words_poppler_misses(const Bytes& pdf, const std::vector<std::string>& words,
                                              bool multi_line) {
  GError* error = nullptr;
  GBytes* data = g_bytes_new(pdf.data(), pdf.size());
  PopplerDocument* doc = poppler_document_new_from_bytes(data, nullptr, &error);
  g_bytes_unref(data);
  if (!doc) {
    if (error) g_error_free(error);
    return words;
  }
  const auto options = multi_line ? POPPLER_FIND_MULTILINE : POPPLER_FIND_DEFAULT;
  std::vector<std::string> missed;
  for (const std::string& word : words) {
    bool found = false;
    for (int i = 0; i < poppler_document_get_n_pages(doc) && !found; ++i) {
      PopplerPage* page = poppler_document_get_page(doc, i);
      GList* hits = poppler_page_find_text_with_options(page, word.c_str(), options);
      found = hits != nullptr;
      g_list_free_full(hits, reinterpret_cast<GDestroyNotify>(poppler_rectangle_free));
      g_object_unref(page);
    }
    if (!found) missed.push_back(word);
  }
  g_object_unref(doc);
  return missed;
}

std::optional<std::vector<std::string>> words_mupdf_misses(const Bytes& pdf,
                                                           const std::vector<std::string>& words) {
  const auto script =
      std::filesystem::temp_directory_path() / ("pm_mupdf_search_" + std::to_string(::getpid()) + ".js");
  std::ofstream(script) << "var doc = new Document(scriptArgs[0]);\n"
                           "for (var i = 1; i < scriptArgs.length; ++i) {\n"
                           "  var hit = false;\n"
                           "  for (var p = 0; p < doc.countPages() && !hit; ++p)\n"
                           "    hit = doc.loadPage(p).search(scriptArgs[i]).length > 0;\n"
                           "  if (!hit) print(scriptArgs[i]);\n"
                           "}\n";
  std::string args = "run '" + script.string() + "' {}";
  for (const std::string& word : words) args += " '" + word + "'";
  const auto run = run_judge("mutool", args, pdf);
  std::filesystem::remove(script);
  if (!run) return std::nullopt;
  std::vector<std::string> missed;
  std::istringstream lines(run->output);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) missed.push_back(line);
  return missed;
}

}  // namespace pm::pdf::test
