#pragma once
// Records that point at a page item or at a range of story text: the source
// of a hyperlink and the anchor of a data-merge placeholder. Offsets are
// byte offsets into the story's text; neither record checks what it names.

#include <cstdint>
#include <variant>

#include "base/enum_names.h"
#include "base/id.h"
#include "base/json/mapping.h"

namespace pm {

struct HyperlinkSourceItem {
  Id id = 0;
  friend bool operator==(const HyperlinkSourceItem&, const HyperlinkSourceItem&) = default;
  static constexpr std::string_view type_name = "HyperlinkSourceItem";
  template <class V>
  static void fields(V& v) {
    v("id", &HyperlinkSourceItem::id, json::required);
  }
};

struct HyperlinkSourceText {
  Id story = 0;
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  friend bool operator==(const HyperlinkSourceText&, const HyperlinkSourceText&) = default;
  static constexpr std::string_view type_name = "HyperlinkSourceText";
  template <class V>
  static void fields(V& v) {
    v("story", &HyperlinkSourceText::story, json::required);
    v("start", &HyperlinkSourceText::start, json::required).as_usize();
    v("end", &HyperlinkSourceText::end, json::required).as_usize();
  }
};

using HyperlinkSource = std::variant<HyperlinkSourceItem, HyperlinkSourceText>;

struct PlaceholderAnchorText {
  Id story = 0;
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  friend bool operator==(const PlaceholderAnchorText&, const PlaceholderAnchorText&) = default;
  static constexpr std::string_view type_name = "PlaceholderAnchorText";
  template <class V>
  static void fields(V& v) {
    v("story", &PlaceholderAnchorText::story, json::required);
    v("start", &PlaceholderAnchorText::start, json::required).as_usize();
    v("end", &PlaceholderAnchorText::end, json::required).as_usize();
  }
};

// A placeholder that is a whole frame.
struct PlaceholderAnchorItem {
  Id id = 0;
  friend bool operator==(const PlaceholderAnchorItem&, const PlaceholderAnchorItem&) = default;
  static constexpr std::string_view type_name = "PlaceholderAnchorItem";
  template <class V>
  static void fields(V& v) {
    v("id", &PlaceholderAnchorItem::id, json::required);
  }
};

using PlaceholderAnchor = std::variant<PlaceholderAnchorText, PlaceholderAnchorItem>;

}  // namespace pm

namespace pm::json {

template <>
struct VariantInfo<HyperlinkSource> {
  static constexpr std::string_view name = "HyperlinkSource";
  static constexpr std::string_view tag = "kind";
  static constexpr Tagging tagging = Tagging::Internal;
  static constexpr auto wire = variant_names<HyperlinkSource>("item", "text");
};

template <>
struct VariantInfo<PlaceholderAnchor> {
  static constexpr std::string_view name = "PlaceholderAnchor";
  static constexpr std::string_view tag = "kind";
  static constexpr Tagging tagging = Tagging::Internal;
  static constexpr auto wire = variant_names<PlaceholderAnchor>("text", "item");
};

}  // namespace pm::json

PM_JSON_EXTERN_VARIANT(pm::HyperlinkSource)
PM_JSON_EXTERN_VARIANT(pm::PlaceholderAnchor)
PM_JSON_EXTERN_RECORD(pm::HyperlinkSourceItem)
PM_JSON_EXTERN_RECORD(pm::HyperlinkSourceText)
PM_JSON_EXTERN_RECORD(pm::PlaceholderAnchorText)
PM_JSON_EXTERN_RECORD(pm::PlaceholderAnchorItem)
