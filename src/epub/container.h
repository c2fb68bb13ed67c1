#pragma once
// The EPUB archive both book writers deliver: "mimetype" first and stored,
// "META-INF/container.xml" second, then the writer's own entries, every
// entry dated 1980-01-01 00:00.

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "base/zip.h"

namespace pm {

struct EpubEntry {
  std::string name;
  std::string_view bytes;  // kept alive by the caller until the archive is written
  zip::Method method = zip::Method::Deflate;
};

// The package's bytes, or the archive writer's error text.
Result<std::string> write_epub_archive(const std::vector<EpubEntry>& entries);

}  // namespace pm
