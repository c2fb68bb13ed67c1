#pragma once
// Records of a page item that matter mainly for interactive and exported
// documents: form fields, button actions, media options, live captions, the
// object's liquid-layout rule and its export options.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/enum_names.h"
#include "base/id.h"
#include "base/json/mapping.h"
#include "doc/enums.h"

namespace pm {

// An interactive PDF form field.
struct FormField {
  FieldKind kind = FieldKind::TextField;
  std::string name;
  std::string value;
  std::vector<std::string> options;  // the choices of a combo or list box
  bool multiline = false;
  bool required = false;
  double fontSize = 0.0;

  friend bool operator==(const FormField&, const FormField&) = default;
  static constexpr std::string_view type_name = "FormField";
  template <class V>
  static void fields(V& v) {
    v("kind", &FormField::kind, json::required);
    v("name", &FormField::name, json::required);
    v("value", &FormField::value).when(json::if_not_empty);
    v("options", &FormField::options).when(json::if_not_empty);
    v("multiline", &FormField::multiline).when(json::if_not_default);
    v("required", &FormField::required).when(json::if_not_default);
    v("fontSize", &FormField::fontSize);
  }
};

// What a button does when released. Pages are counted from 0.
struct GoToPage {
  std::uint64_t page = 0;
  friend bool operator==(const GoToPage&, const GoToPage&) = default;
  static constexpr std::string_view type_name = "GoToPage";
  template <class V>
  static void fields(V& v) {
    v("page", &GoToPage::page, json::required).as_usize();
  }
};
struct GoToFirstPage {
  friend bool operator==(const GoToFirstPage&, const GoToFirstPage&) = default;
};
struct GoToLastPage {
  friend bool operator==(const GoToLastPage&, const GoToLastPage&) = default;
};
struct GoToNextPage {
  friend bool operator==(const GoToNextPage&, const GoToNextPage&) = default;
};
struct GoToPreviousPage {
  friend bool operator==(const GoToPreviousPage&, const GoToPreviousPage&) = default;
};
struct GoToUrl {
  std::string url;
  friend bool operator==(const GoToUrl&, const GoToUrl&) = default;
  static constexpr std::string_view type_name = "GoToUrl";
  template <class V>
  static void fields(V& v) {
    v("url", &GoToUrl::url, json::required);
  }
};

using ButtonAction =
    std::variant<GoToPage, GoToFirstPage, GoToLastPage, GoToNextPage, GoToPreviousPage, GoToUrl>;

// Playback of placed video and sound.
struct MediaOptions {
  bool playOnPageLoad = false;
  bool loop = false;
  bool controls = false;
  std::optional<Id> poster;  // asset shown before playback; none: a placeholder

  friend bool operator==(const MediaOptions&, const MediaOptions&) = default;
  static constexpr std::string_view type_name = "MediaOptions";
  template <class V>
  static void fields(V& v) {
    v("playOnPageLoad", &MediaOptions::playOnPageLoad);
    v("loop", &MediaOptions::loop);
    v("controls", &MediaOptions::controls);
    v("poster", &MediaOptions::poster, json::optional).when(json::if_some);
  }
};

// A caption frame whose text follows another item.
struct LiveCaption {
  Id source = 0;
  std::string template_;  // "{name}", "{path}", "{altText}", "{label}", "{ppi}", "{dimensions}", "{format}"

  friend bool operator==(const LiveCaption&, const LiveCaption&) = default;
  static constexpr std::string_view type_name = "LiveCaption";
  template <class V>
  static void fields(V& v) {
    v("source", &LiveCaption::source, json::required);
    v("template", &LiveCaption::template_, json::required);
  }
};

// How an item follows a page resize on object-based liquid pages.
struct ObjectLiquid {
  bool resizeWidth = false;
  bool resizeHeight = false;
  bool pinTop = false;
  bool pinBottom = false;
  bool pinLeft = false;
  bool pinRight = false;

  friend bool operator==(const ObjectLiquid&, const ObjectLiquid&) = default;
  static constexpr std::string_view type_name = "ObjectLiquid";
  template <class V>
  static void fields(V& v) {
    v("resizeWidth", &ObjectLiquid::resizeWidth);
    v("resizeHeight", &ObjectLiquid::resizeHeight);
    v("pinTop", &ObjectLiquid::pinTop);
    v("pinBottom", &ObjectLiquid::pinBottom);
    v("pinLeft", &ObjectLiquid::pinLeft);
    v("pinRight", &ObjectLiquid::pinRight);
  }
};

struct ExportOptions {
  bool artifact = false;   // decoration in tagged PDF
  bool rasterize = false;  // an image in EPUB and HTML
  std::string align;       // "left", "center", "right" or "" (none); other texts are kept
  bool pageBreakBefore = false;

  friend bool operator==(const ExportOptions&, const ExportOptions&) = default;
  static constexpr std::string_view type_name = "ExportOptions";
  template <class V>
  static void fields(V& v) {
    v("artifact", &ExportOptions::artifact);
    v("rasterize", &ExportOptions::rasterize);
    v("align", &ExportOptions::align);
    v("pageBreakBefore", &ExportOptions::pageBreakBefore);
  }
};

}  // namespace pm

namespace pm::json {

template <>
struct VariantInfo<ButtonAction> {
  static constexpr std::string_view name = "ButtonAction";
  static constexpr std::string_view tag = "kind";
  static constexpr Tagging tagging = Tagging::Internal;
  static constexpr auto wire = variant_names<ButtonAction>("goToPage", "goToFirstPage", "goToLastPage",
                                                           "goToNextPage", "goToPreviousPage", "goToUrl");
};

}  // namespace pm::json

PM_JSON_EXTERN_VARIANT(pm::ButtonAction)
PM_JSON_EXTERN_RECORD(pm::FormField)
PM_JSON_EXTERN_RECORD(pm::GoToPage)
PM_JSON_EXTERN_RECORD(pm::GoToUrl)
PM_JSON_EXTERN_RECORD(pm::MediaOptions)
PM_JSON_EXTERN_RECORD(pm::LiveCaption)
PM_JSON_EXTERN_RECORD(pm::ObjectLiquid)
PM_JSON_EXTERN_RECORD(pm::ExportOptions)
