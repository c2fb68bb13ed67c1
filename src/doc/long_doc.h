#pragma once
// Document-level records of long documents and export: the table-of-contents
// settings, bookmarks, conditions of conditional text and articles.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/id.h"
#include "base/json/mapping.h"

namespace pm {

// One collected paragraph style of the table of contents.
struct TocEntry {
  std::string style;
  std::uint8_t level = 1;  // 1 for the top level

  friend bool operator==(const TocEntry&, const TocEntry&) = default;

  static constexpr std::string_view type_name = "TocEntry";
  template <class V>
  static void fields(V& v) {
    v("style", &TocEntry::style, json::required);
    v("level", &TocEntry::level);
  }
};

struct Toc {
  Id story = 0;  // the story that holds the generated table
  std::string title;
  std::vector<TocEntry> entries;
  bool pageNumbers = false;

  friend bool operator==(const Toc&, const Toc&) = default;

  static constexpr std::string_view type_name = "Toc";
  template <class V>
  static void fields(V& v) {
    v("story", &Toc::story, json::required);
    v("title", &Toc::title, json::required);
    v("entries", &Toc::entries, json::required);
    v("pageNumbers", &Toc::pageNumbers);
  }
};

struct Bookmark {
  std::string name;
  std::size_t page = 0;  // 0-based page index in document order
  std::vector<Bookmark> children;

  friend bool operator==(const Bookmark&, const Bookmark&) = default;

  static constexpr std::string_view type_name = "Bookmark";
  template <class V>
  static void fields(V& v) {
    v("name", &Bookmark::name, json::required);
    v("page", &Bookmark::page, json::required).as_usize();
    v("children", &Bookmark::children).when(json::if_not_empty);
  }
};

// A condition of conditional text; character runs name the conditions they carry.
struct Condition {
  std::string name;
  std::array<std::uint8_t, 3> color{};  // indicator colour
  bool visible = true;

  friend bool operator==(const Condition&, const Condition&) = default;

  static constexpr std::string_view type_name = "Condition";
  template <class V>
  static void fields(V& v) {
    v("name", &Condition::name, json::required);
    v("color", &Condition::color, json::required);
    v("visible", &Condition::visible, json::required);
  }
};

// A reading-order group of page items for export.
struct Article {
  std::string name;
  std::vector<Id> items;
  bool export_ = true;

  friend bool operator==(const Article&, const Article&) = default;

  static constexpr std::string_view type_name = "Article";
  template <class V>
  static void fields(V& v) {
    v("name", &Article::name, json::required);
    v("items", &Article::items, json::required);
    v("export", &Article::export_);
  }
};

}  // namespace pm

PM_JSON_EXTERN_RECORD(pm::TocEntry)
PM_JSON_EXTERN_RECORD(pm::Toc)
PM_JSON_EXTERN_RECORD(pm::Bookmark)
PM_JSON_EXTERN_RECORD(pm::Condition)
PM_JSON_EXTERN_RECORD(pm::Article)
