#pragma once
// Text variables (a name, a kind with its settings, texts around the value)
// and the named cross-reference formats of a document.

#include <array>
#include <string>
#include <variant>
#include <vector>

#include "base/enum_names.h"
#include "base/json/mapping.h"
#include "doc/enums.h"

namespace pm {

struct VarCustom {
  std::string text;
  template <class V>
  static void fields(V& v) {
    v("text", &VarCustom::text, json::required);
  }
  friend bool operator==(const VarCustom&, const VarCustom&) = default;
};
struct VarLastPageNumber {
  bool section = false;  // of the page's section rather than the document
  template <class V>
  static void fields(V& v) {
    v("section", &VarLastPageNumber::section);
  }
  friend bool operator==(const VarLastPageNumber&, const VarLastPageNumber&) = default;
};
struct VarChapterNumber {
  friend bool operator==(const VarChapterNumber&, const VarChapterNumber&) = default;
};
struct VarFileName {
  bool extension = false;
  template <class V>
  static void fields(V& v) {
    v("extension", &VarFileName::extension);
  }
  friend bool operator==(const VarFileName&, const VarFileName&) = default;
};
struct VarCreationDate {
  std::string format;  // a date pattern
  template <class V>
  static void fields(V& v) {
    v("format", &VarCreationDate::format, json::required);
  }
  friend bool operator==(const VarCreationDate&, const VarCreationDate&) = default;
};
struct VarModificationDate {
  std::string format;
  template <class V>
  static void fields(V& v) {
    v("format", &VarModificationDate::format, json::required);
  }
  friend bool operator==(const VarModificationDate&, const VarModificationDate&) = default;
};
struct VarOutputDate {
  std::string format;
  template <class V>
  static void fields(V& v) {
    v("format", &VarOutputDate::format, json::required);
  }
  friend bool operator==(const VarOutputDate&, const VarOutputDate&) = default;
};
struct VarRunningHeader {
  std::string style;
  RunningHeaderUse use = RunningHeaderUse::FirstOnPage;
  bool character = false;  // `style` names a character style
  template <class V>
  static void fields(V& v) {
    v("style", &VarRunningHeader::style, json::required);
    v("use", &VarRunningHeader::use);
    v("character", &VarRunningHeader::character);
  }
  friend bool operator==(const VarRunningHeader&, const VarRunningHeader&) = default;
};

using VarKind = std::variant<VarCustom, VarLastPageNumber, VarChapterNumber, VarFileName, VarCreationDate,
                             VarModificationDate, VarOutputDate, VarRunningHeader>;

}  // namespace pm

namespace pm::json {

template <>
struct VariantInfo<VarKind> {
  static constexpr std::string_view name = "VarKind";
  static constexpr std::string_view tag = "type";
  static constexpr Tagging tagging = Tagging::Internal;
  static constexpr auto wire =
      variant_names<VarKind>("custom", "lastPageNumber", "chapterNumber", "fileName", "creationDate",
                             "modificationDate", "outputDate", "runningHeader");
};

}  // namespace pm::json

namespace pm {

// The kind's keys stand in the variable's own object, so a variable has no
// array form.
struct TextVariable {
  std::string name;
  VarKind kind;
  std::string before;
  std::string after;

  static constexpr std::string_view type_name = "TextVariable";
  template <class V>
  static void fields(V& v) {
    v("name", &TextVariable::name, json::required);
    v("type", &TextVariable::kind, json::flatten);
    v("before", &TextVariable::before).when(json::if_not_empty);
    v("after", &TextVariable::after).when(json::if_not_empty);
  }
  friend bool operator==(const TextVariable&, const TextVariable&) = default;
};

struct XrefFormat {
  std::string name;
  std::string definition;

  static constexpr std::string_view type_name = "XrefFormat";
  template <class V>
  static void fields(V& v) {
    v("name", &XrefFormat::name, json::required);
    v("definition", &XrefFormat::definition, json::required);
  }
  friend bool operator==(const XrefFormat&, const XrefFormat&) = default;
};

// The seven variables of a new document, in name order.
std::vector<TextVariable> default_text_variables();
// The eleven cross-reference formats of a new document.
std::vector<XrefFormat> default_xref_formats();

}  // namespace pm

PM_JSON_EXTERN_VARIANT(pm::VarKind)
PM_JSON_EXTERN_RECORD(pm::TextVariable)
PM_JSON_EXTERN_RECORD(pm::XrefFormat)
