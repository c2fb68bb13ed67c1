#include "engine/idml_links.h"

#include <algorithm>
#include <span>
#include <system_error>

#include "base/strings.h"
#include "base/utf8.h"
#include "images/pdf.h"
#include "images/sniff.h"
#include "platform/regular_file.h"

namespace pm {

namespace fs = std::filesystem;

namespace {

// Only a regular file holding a picture or a PDF the program reads, so a
// package cannot pull arbitrary files into a document.
std::optional<std::string> link_bytes_text(const fs::path& path) {
  auto bytes = platform::read_regular_file_bytes(path, platform::kLargeFileLimit);
  if (!bytes) return std::nullopt;
  if (sniff_mime(*bytes) == "application/octet-stream" || !graphic_natural_size(*bytes)) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

// A path component that stays where it is put: no "..", no root, no drive.
bool is_safe_link_component(std::string_view c) {
  return !c.empty() && c != "." && c != ".." && c.find(':') == std::string_view::npos &&
         c.find('\0') == std::string_view::npos;
}

std::vector<std::string_view> link_components(std::string_view link) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= link.size(); ++i) {
    if (i == link.size() || link[i] == '/' || link[i] == '\\') {
      if (i > start) parts.push_back(link.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

fs::path joined_link(fs::path base, std::span<const std::string_view> parts) {
  for (std::string_view p : parts) base /= path_from_utf8(p);
  return base;
}

}  // namespace

IdmlLinkResolver plain_idml_link_resolver() {
  return [](std::string_view link) { return link_bytes_text(path_from_utf8(link)); };
}

IdmlLinkResolver searching_idml_link_resolver(std::optional<fs::path> base,
                                              std::map<std::string, std::string>& found) {
  return [base = std::move(base), &found](std::string_view link) -> std::optional<std::string> {
    std::vector<fs::path> candidates{path_from_utf8(link)};
    if (base) {
      const auto parts = link_components(link);
      const auto safe = [](std::span<const std::string_view> ps) {
        return std::all_of(ps.begin(), ps.end(), is_safe_link_component);
      };
      if (!link.starts_with('/') && !link.starts_with('\\') && !parts.empty() && safe(parts))
        candidates.push_back(joined_link(*base, parts));
      for (std::size_t i = parts.size(); i-- > 0;) {
        if (to_lower_ascii(parts[i]) != "links") continue;
        const auto rest = std::span(parts).subspan(i + 1);
        if (!rest.empty() && safe(rest)) candidates.push_back(joined_link(*base / "Links", rest));
        break;
      }
      if (!parts.empty() && is_safe_link_component(parts.back())) {
        candidates.push_back(*base / path_from_utf8(parts.back()));
        candidates.push_back(*base / "Links" / path_from_utf8(parts.back()));
      }
    }
    for (const fs::path& c : candidates) {
      auto bytes = link_bytes_text(c);
      if (!bytes) continue;
      std::error_code ec;
      const fs::path absolute = fs::absolute(c, ec);
      found[std::string(link)] = utf8_from_path(ec || absolute.empty() ? c : absolute);
      return bytes;
    }
    return std::nullopt;
  };
}

}  // namespace pm
