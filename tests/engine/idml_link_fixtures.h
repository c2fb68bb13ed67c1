#pragma once
// Small IDML packages whose frames link the pictures named.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/strings.h"
#include "base/zip.h"

namespace pm::test {

inline std::string link_rectangle(std::string_view uri) {
  return cat("<Rectangle><Image><Link LinkResourceURI=\"", uri, "\"/></Image></Rectangle>");
}

// One spread, one page, a rectangle per URI.
inline std::string idml_linking(const std::vector<std::string>& uris) {
  std::string items;
  for (const std::string& u : uris) items += link_rectangle(u);
  zip::Writer w;
  EXPECT_TRUE(w.add("mimetype", "application/vnd.adobe.indesign-idml-package", zip::Method::Store));
  EXPECT_TRUE(w.add("designmap.xml",
                    cat("<?xml version=\"1.0\"?><Document><Layer Self=\"l1\"/><Spread Self=\"s1\"><Page "
                        "Self=\"p1\"/>",
                        items, "</Spread></Document>"),
                    zip::Method::Deflate));
  return *w.finish();
}

}  // namespace pm::test
