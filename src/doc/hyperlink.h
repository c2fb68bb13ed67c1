#pragma once
// Hyperlinks: where a link sits (HyperlinkSource, with the page items) and
// where it leads (HyperlinkDest).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/enum_names.h"
#include "base/id.h"
#include "base/json/mapping.h"
#include "doc/item_refs.h"

namespace pm {

// A 0-based page index in document order. A type of its own only so that the
// destination's content reads and writes under the size width ("usize").
struct PageIndex {
  std::uint64_t index = 0;
  friend bool operator==(const PageIndex&, const PageIndex&) = default;
};

struct DestUrl {
  std::string value;
  friend bool operator==(const DestUrl&, const DestUrl&) = default;
};
struct DestEmail {
  std::string value;
  friend bool operator==(const DestEmail&, const DestEmail&) = default;
};
struct DestPage {
  PageIndex value;
  friend bool operator==(const DestPage&, const DestPage&) = default;
};
using HyperlinkDest = std::variant<DestUrl, DestEmail, DestPage>;

struct Hyperlink {
  Id id = 0;
  std::string name;
  HyperlinkSource source;
  HyperlinkDest dest;

  friend bool operator==(const Hyperlink&, const Hyperlink&) = default;

  static constexpr std::string_view type_name = "Hyperlink";
  template <class V>
  static void fields(V& v) {
    v("id", &Hyperlink::id, json::required);
    v("name", &Hyperlink::name, json::required);
    v("source", &Hyperlink::source, json::required);
    v("dest", &Hyperlink::dest, json::required);
  }
};

// The address a link may lead out of the document to, as written into an
// exported file: "http://", "https://" or "mailto:" (any case) with every
// byte a URI cannot hold percent-encoded (outside printable ASCII, the
// quote, angle brackets and the like, a second '#', a '%' that begins no
// escape); escapes already made stay as they are. None for every other scheme
// (javascript:, file:, data: …), UNC and plain paths: those would run code
// or open the reader's own files.
std::optional<std::string> link_address(std::string_view url);
// The address of a destination that leaves the document (an e-mail gets
// "mailto:" when it lacks one); none for a page or an empty address.
std::optional<std::string_view> outside_address(const HyperlinkDest& dest, std::string& buffer);

}  // namespace pm

namespace pm::json {

template <>
struct Codec<PageIndex> {
  static Result<PageIndex> read(Value&& v, const Ctx& c) {
    auto r = UsizeCodec::read(std::move(v), c);
    if (!r) return Err(std::move(r).error());
    return PageIndex{*r};
  }
  static void write(JsonWriter& w, const PageIndex& p) { UsizeCodec::write(w, p.index); }
  static Value to_value(const PageIndex& p) { return UsizeCodec::to_value(p.index); }
};

template <>
struct VariantInfo<HyperlinkDest> {
  static constexpr std::string_view name = "HyperlinkDest";
  static constexpr std::string_view tag = "kind";
  static constexpr std::string_view content = "value";
  static constexpr Tagging tagging = Tagging::Adjacent;
  static constexpr auto wire = variant_names<HyperlinkDest>("url", "email", "page");
};

}  // namespace pm::json

PM_JSON_EXTERN_VARIANT(pm::HyperlinkDest)
PM_JSON_EXTERN_RECORD(pm::Hyperlink)
