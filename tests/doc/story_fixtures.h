#pragma once
// Views of a story that story tests compare against, and the validity check
// they run after each edit.

#include <gtest/gtest.h>

#include <string>

#include "base/strings.h"
#include "doc/edit/validate.h"
#include "doc/story.h"

namespace pm::test {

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

}  // namespace pm::test
