// An IDML package from arbitrary bytes: the import must answer with a
// document or an error, and a document it gives must save and export.
//
// Bytes starting "PK\3\4" are the package itself. Anything else is a list
// of parts, each a line with its entry name and then its text, parts
// separated by lines starting "@@": the harness stores them in a package
// (mimetype first), so mutations reach the XML readers instead of failing
// the archive's checksums. The first part is meant to be designmap.xml.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/shared.h"
#include "base/zip.h"
#include "format/project.h"
#include "idml/export/idml_export.h"
#include "idml/import/idml_import.h"

namespace {

std::string package_from_parts(std::string_view text) {
  pm::zip::Writer writer;
  (void)writer.add("mimetype", "application/vnd.adobe.indesign-idml-package", pm::zip::Method::Store);
  std::size_t at = 0;
  while (at <= text.size()) {
    std::size_t end = text.find("\n@@", at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view part = text.substr(at, end - at);
    const std::size_t line = part.find('\n');
    const std::string_view name = part.substr(0, line);
    const std::string_view body = line == std::string_view::npos ? std::string_view() : part.substr(line + 1);
    if (!name.empty()) (void)writer.add(name, body, pm::zip::Method::Store);
    at = end + 3;
  }
  auto bytes = writer.finish();
  return bytes ? std::move(*bytes) : std::string();
}

void import_and_write(std::string_view bytes) {
  std::vector<std::string> warnings;
  auto doc = pm::import_idml(bytes, nullptr, &warnings);
  if (!doc) return;
  (void)pm::write_project(*doc);
  (void)pm::export_idml(pm::share(std::move(*doc)), true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (bytes.starts_with(std::string_view("PK\x03\x04", 4)))
    import_and_write(bytes);
  else
    import_and_write(package_from_parts(bytes));
  return 0;
}
