#pragma once
// Word files built in the benchmarks.

#include <string>
#include <string_view>

#include "base/strings.h"
#include "base/zip.h"

namespace pm::bench {

// A Word file whose document body is `body` (WordprocessingML elements).
inline std::string docx_of_body(std::string_view body) {
  zip::Writer w;
  (void)w.add(
      "word/document.xml",
      cat("<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>",
          body, "</w:body></w:document>"),
      zip::Method::Deflate);
  return *w.finish();
}

}  // namespace pm::bench
