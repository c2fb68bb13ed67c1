#pragma once
// The reader of math notation: a subset of LaTeX math read into a tree of
// nodes. Total: every source gives a tree; unknown commands show as text.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace pm {

enum class AtomClass : std::uint8_t { Letter, Number, Binary, Relation, Punctuation, Ordinary };

struct MathNode;
using MathNodePtr = std::unique_ptr<MathNode>;

struct MathAtom {
  std::string text;
  AtomClass cls = AtomClass::Ordinary;
};
struct MathRow {
  std::vector<MathNode> items;
};
struct MathFraction {
  MathNodePtr numerator, denominator;
};
struct MathRadical {
  MathNodePtr body;
  MathNodePtr index;  // null without one
};
struct MathScripts {
  MathNodePtr base;
  MathNodePtr superscript, subscript;  // null when absent
};
struct MathText {
  std::string text;
};
struct MathSpace {
  double width = 0;  // em of the size it is set at
};
struct MathBigOp {
  std::string symbol;
};
struct MathDelimited {
  std::string left, right;  // "" for none
  MathRow body;
};

struct MathNode {
  std::variant<MathAtom, MathRow, MathFraction, MathRadical, MathScripts, MathText, MathSpace, MathBigOp,
               MathDelimited>
      v;
};

// The source as code points and the next one to read; nothing at or past
// `limit` is read (a root index is read in place that way). `depth` counts
// the readers active on it: past kMathMaxDepth the rest of a group is kept
// as its own text instead of being read further, so hostile nesting can
// neither exhaust the stack nor blow up the layout.
struct MathCursor {
  std::u32string text;
  std::size_t pos = 0;
  std::size_t depth = 0;
  std::size_t limit = std::u32string::npos;
};

inline constexpr std::size_t kMathMaxDepth = 200;

MathCursor math_cursor(std::string_view source);
// The whole source as the root row.
MathRow parse_math_text(std::string_view source);

std::vector<MathNode> parse_math_row(MathCursor& c, std::optional<char32_t> terminator);
std::optional<MathNode> parse_math_atom(MathCursor& c);
MathNode parse_math_argument(MathCursor& c);
MathNode parse_root_index(MathCursor& c);
std::string read_command_name(MathCursor& c);
std::string read_text_argument(MathCursor& c);
std::string read_delimiter(MathCursor& c);
std::vector<MathNode> parse_delimited_body(MathCursor& c);
void skip_math_space(MathCursor& c);

}  // namespace pm
