#pragma once
// Views of a story that story tests compare against, and the validity check
// they run after each edit.

#include <gtest/gtest.h>

#include <string>

#include "base/strings.h"
#include "doc/edit/story_ops_tables.h"
#include "doc/edit/validate.h"
#include "doc/story.h"
#include "doc/story_marks.h"
#include "doc/text/story_ops.h"

namespace pm::test {

// The marker characters as story text, for building and reading texts.
namespace marks {
inline const std::string FN = marker_text(kMarkFootnote);
inline const std::string EN = marker_text(kMarkEndnote);
inline const std::string AN = marker_text(kMarkAnchor);
inline const std::string XR = marker_text(kMarkXref);
inline const std::string IX = marker_text(kMarkIndex);
inline const std::string OB = marker_text(kMarkObject);
inline const std::string ED = marker_text(kMarkEditorial);
inline const std::string TB = marker_text(kMarkTable);
}  // namespace marks

// Runs as "len:style len:style".
inline std::string runs_of(const Story& s) {
  std::string out;
  for (const CharRun& r : s.chars) out += cat(out.empty() ? "" : " ", r.len, ":", r.format.style);
  return out;
}

// Paragraph styles, with "#id" after a paragraph that anchors a table.
inline std::string paras_of(const Story& s) {
  std::string out;
  for (const ParaFormat& p : s.paras)
    out += cat(out.empty() ? "" : " ", p.style, p.table ? cat("#", *p.table) : "");
  return out;
}

inline void expect_valid(const Story& s) {
  auto r = validate_story(s);
  EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().message);
}

inline void expect_valid(const Document& doc) {
  const auto r = validate_document(doc);
  EXPECT_TRUE(r.has_value()) << r.error().message;
}

// A paragraph format with only its style set.
inline ParaFormat pfmt(std::string style) {
  ParaFormat p;
  p.style = std::move(style);
  return p;
}

// One row of two cells, the second holding the text.
inline Table small_table(Id id, std::string text = "x") {
  Table t;
  t.id = id;
  t.rows.assign(1, Row{});
  t.columns.assign(2, Column{20});
  t.cells = {default_cell(), cell_with_text(text, para_format_default())};
  return t;
}

}  // namespace pm::test
