#pragma once
// The whole document as one self-contained web page: the reflowable book's
// body and style rules, every placed file inside the page as a data URL.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/asset.h"

namespace pm {

struct Document;

struct HtmlOptions {
  std::optional<std::string> title;     // the document's title when absent
  std::optional<std::string> language;  // "en" when absent
};

// "data:{media type};base64,{bytes}"; the path plays no part.
std::string resource_data_url(std::string_view path, std::string_view media_type, const Bytes& bytes);

// `warnings`, when given, receives what the page could not hold.
std::string export_html(const Document& doc, const HtmlOptions& options,
                        std::vector<std::string>* warnings = nullptr);

}  // namespace pm
