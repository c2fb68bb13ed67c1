#include "engine/cmd/math/math_reader.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <utility>

#include "base/utf8.h"
#include "fonts/text.h"

namespace pm {

namespace {

MathNode node(auto value) { return MathNode{std::move(value)}; }
MathNodePtr boxed(MathNode n) { return std::make_unique<MathNode>(std::move(n)); }
MathNode empty_row() { return node(MathRow{}); }

std::size_t stop(const MathCursor& c) { return std::min(c.limit, c.text.size()); }
bool at_end(const MathCursor& c) { return c.pos >= stop(c); }
char32_t peek(const MathCursor& c) { return c.text[c.pos]; }
bool is_ascii_letter(char32_t ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'); }

std::string utf8_of(char32_t ch) { return utf8::encode(ch); }
std::string utf8_of(const std::u32string& s, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t i = from; i < to; ++i) utf8::append(out, s[i]);
  return out;
}

// Counts one reader active on the cursor for as long as it lives.
struct DepthGuard {
  MathCursor& c;
  explicit DepthGuard(MathCursor& cursor) : c(cursor) { ++c.depth; }
  ~DepthGuard() { --c.depth; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;
};

bool too_deep(const MathCursor& c) { return c.depth >= kMathMaxDepth; }

// Past the depth cap: the next token as plain text, without reading inside
// it. A braced group runs to its matching brace, a command is its name.
MathNode raw_token(MathCursor& c) {
  const std::size_t from = c.pos;
  const char32_t ch = c.text[c.pos++];
  if (ch == '{') {
    std::size_t level = 1;
    while (!at_end(c) && level > 0) {
      const char32_t k = c.text[c.pos++];
      if (k == '\\' && !at_end(c))
        ++c.pos;
      else if (k == '{')
        ++level;
      else if (k == '}')
        --level;
    }
  } else if (ch == '\\' && !at_end(c)) {
    if (is_ascii_letter(peek(c)))
      while (!at_end(c) && is_ascii_letter(peek(c))) ++c.pos;
    else
      ++c.pos;
  }
  return node(MathText{utf8_of(c.text, from, c.pos)});
}

// Past the depth cap in the middle of a group: the rest of the group, up to
// its closing brace (left for the group's reader) or the end, as one text,
// so that hostile input stays a handful of nodes.
MathNode raw_rest(MathCursor& c) {
  const std::size_t from = c.pos;
  std::size_t level = 0;
  while (!at_end(c)) {
    const char32_t k = peek(c);
    if (k == '}' && level == 0) break;
    ++c.pos;
    if (k == '\\' && !at_end(c))
      ++c.pos;
    else if (k == '{')
      ++level;
    else if (k == '}')
      --level;
  }
  if (c.pos == from) return raw_token(c);
  return node(MathText{utf8_of(c.text, from, c.pos)});
}

// A '{' just consumed: the group up to its '}' as a row.
MathNode braced_group(MathCursor& c) { return node(MathRow{parse_math_row(c, U'}')}); }

struct Symbol {
  std::string_view name;
  char32_t ch;
  AtomClass cls;
};

constexpr std::array kSymbols = {
    Symbol{"alpha", U'\u03B1', AtomClass::Letter},       Symbol{"beta", U'\u03B2', AtomClass::Letter},
    Symbol{"gamma", U'\u03B3', AtomClass::Letter},       Symbol{"delta", U'\u03B4', AtomClass::Letter},
    Symbol{"epsilon", U'\u03B5', AtomClass::Letter},     Symbol{"varepsilon", U'\u03B5', AtomClass::Letter},
    Symbol{"zeta", U'\u03B6', AtomClass::Letter},        Symbol{"eta", U'\u03B7', AtomClass::Letter},
    Symbol{"theta", U'\u03B8', AtomClass::Letter},       Symbol{"iota", U'\u03B9', AtomClass::Letter},
    Symbol{"kappa", U'\u03BA', AtomClass::Letter},       Symbol{"lambda", U'\u03BB', AtomClass::Letter},
    Symbol{"mu", U'\u03BC', AtomClass::Letter},          Symbol{"nu", U'\u03BD', AtomClass::Letter},
    Symbol{"xi", U'\u03BE', AtomClass::Letter},          Symbol{"pi", U'\u03C0', AtomClass::Letter},
    Symbol{"rho", U'\u03C1', AtomClass::Letter},         Symbol{"sigma", U'\u03C3', AtomClass::Letter},
    Symbol{"tau", U'\u03C4', AtomClass::Letter},         Symbol{"phi", U'\u03C6', AtomClass::Letter},
    Symbol{"varphi", U'\u03C6', AtomClass::Letter},      Symbol{"chi", U'\u03C7', AtomClass::Letter},
    Symbol{"psi", U'\u03C8', AtomClass::Letter},         Symbol{"omega", U'\u03C9', AtomClass::Letter},
    Symbol{"Gamma", U'\u0393', AtomClass::Ordinary},     Symbol{"Delta", U'\u0394', AtomClass::Ordinary},
    Symbol{"Theta", U'\u0398', AtomClass::Ordinary},     Symbol{"Lambda", U'\u039B', AtomClass::Ordinary},
    Symbol{"Pi", U'\u03A0', AtomClass::Ordinary},        Symbol{"Sigma", U'\u03A3', AtomClass::Ordinary},
    Symbol{"Phi", U'\u03A6', AtomClass::Ordinary},       Symbol{"Psi", U'\u03A8', AtomClass::Ordinary},
    Symbol{"Omega", U'\u03A9', AtomClass::Ordinary},     Symbol{"infty", U'\u221E', AtomClass::Ordinary},
    Symbol{"nabla", U'\u2207', AtomClass::Ordinary},     Symbol{"partial", U'\u2202', AtomClass::Ordinary},
    Symbol{"dots", U'\u2026', AtomClass::Ordinary},      Symbol{"ldots", U'\u2026', AtomClass::Ordinary},
    Symbol{"cdots", U'\u22EF', AtomClass::Ordinary},     Symbol{"prime", U'\u2032', AtomClass::Ordinary},
    Symbol{"degree", U'\u00B0', AtomClass::Ordinary},    Symbol{"pm", U'\u00B1', AtomClass::Binary},
    Symbol{"mp", U'\u2213', AtomClass::Binary},          Symbol{"times", U'\u00D7', AtomClass::Binary},
    Symbol{"div", U'\u00F7', AtomClass::Binary},         Symbol{"cdot", U'\u00B7', AtomClass::Binary},
    Symbol{"le", U'\u2264', AtomClass::Relation},        Symbol{"leq", U'\u2264', AtomClass::Relation},
    Symbol{"ge", U'\u2265', AtomClass::Relation},        Symbol{"geq", U'\u2265', AtomClass::Relation},
    Symbol{"ne", U'\u2260', AtomClass::Relation},        Symbol{"neq", U'\u2260', AtomClass::Relation},
    Symbol{"equiv", U'\u2261', AtomClass::Relation},     Symbol{"approx", U'\u2248', AtomClass::Relation},
    Symbol{"to", U'\u2192', AtomClass::Relation},        Symbol{"rightarrow", U'\u2192', AtomClass::Relation},
    Symbol{"leftarrow", U'\u2190', AtomClass::Relation}, Symbol{"Rightarrow", U'\u21D2', AtomClass::Relation},
    Symbol{"in", U'\u2208', AtomClass::Relation},
};

struct Spacing {
  std::string_view name;
  double em;
};
constexpr std::array kSpaces = {
    Spacing{" ", 4.5 / 18}, Spacing{",", 3.0 / 18},  Spacing{":", 4.0 / 18}, Spacing{">", 4.0 / 18},
    Spacing{";", 5.0 / 18}, Spacing{"!", -3.0 / 18}, Spacing{"quad", 1.0},   Spacing{"qquad", 2.0},
};

MathNode command_node(MathCursor& c, const std::string& name) {
  for (const Spacing& s : kSpaces)
    if (name == s.name) return node(MathSpace{s.em});
  if (name == "#" || name == "$" || name == "%" || name == "&" || name == "_")
    return node(MathAtom{name, AtomClass::Ordinary});
  if (name == "{" || name == "}") return node(MathAtom{name, AtomClass::Punctuation});
  if (name == "frac" || name == "dfrac" || name == "tfrac") {
    MathNode num = parse_math_argument(c);
    MathNode den = parse_math_argument(c);
    return node(MathFraction{boxed(std::move(num)), boxed(std::move(den))});
  }
  if (name == "sqrt") {
    skip_math_space(c);
    MathNodePtr index;
    if (!at_end(c) && peek(c) == '[') index = boxed(parse_root_index(c));
    MathNode body = parse_math_argument(c);
    return node(MathRadical{boxed(std::move(body)), std::move(index)});
  }
  if (name == "left") {
    MathDelimited d;
    d.left = read_delimiter(c);
    d.body.items = parse_delimited_body(c);
    d.right = read_delimiter(c);
    return node(std::move(d));
  }
  if (name == "text" || name == "mathrm" || name == "textrm" || name == "operatorname")
    return node(MathText{read_text_argument(c)});
  for (std::string_view fn : {"sin", "cos", "tan", "log", "ln", "exp", "lim", "max", "min"})
    if (name == fn) return node(MathText{name});
  if (name == "sum") return node(MathBigOp{"\u2211"});
  if (name == "prod") return node(MathBigOp{"\u220F"});
  if (name == "int") return node(MathBigOp{"\u222B"});
  if (name == "oint") return node(MathBigOp{"\u222E"});
  for (const Symbol& s : kSymbols)
    if (name == s.name) return node(MathAtom{utf8_of(s.ch), s.cls});
  return node(MathText{"\\" + name});
}

// Attaches a script read after '^' or '_' (already consumed) to `base`.
MathNode attach_script(MathCursor& c, MathNode base, bool super) {
  skip_math_space(c);
  MathNode script = empty_row();
  if (!at_end(c) && peek(c) == '{') {
    if (too_deep(c)) {
      script = raw_token(c);
    } else {
      ++c.pos;
      script = braced_group(c);
    }
  } else if (auto atom = parse_math_atom(c)) {
    script = std::move(*atom);
  }
  if (auto* scripts = std::get_if<MathScripts>(&base.v)) {
    (super ? scripts->superscript : scripts->subscript) = boxed(std::move(script));
    return base;
  }
  MathScripts made;
  made.base = boxed(std::move(base));
  (super ? made.superscript : made.subscript) = boxed(std::move(script));
  return node(std::move(made));
}

}  // namespace

MathCursor math_cursor(std::string_view source) {
  MathCursor c;
  for (std::size_t i = 0; i < source.size();) {
    const utf8::Decoded d = utf8::decode(source, i);
    c.text.push_back(d.cp);
    i += d.size ? d.size : 1;
  }
  return c;
}

MathRow parse_math_text(std::string_view source) {
  MathCursor c = math_cursor(source);
  return MathRow{parse_math_row(c, std::nullopt)};
}

void skip_math_space(MathCursor& c) {
  while (!at_end(c) && fonttext::is_white_space(peek(c))) ++c.pos;
}

std::vector<MathNode> parse_math_row(MathCursor& c, std::optional<char32_t> terminator) {
  DepthGuard guard(c);
  std::vector<MathNode> list;
  for (;;) {
    skip_math_space(c);
    if (at_end(c)) return list;
    const char32_t ch = peek(c);
    if (terminator && ch == *terminator) {
      ++c.pos;
      return list;
    }
    if (ch == '^' || ch == '_') {
      ++c.pos;
      MathNode base = empty_row();
      if (!list.empty()) {
        base = std::move(list.back());
        list.pop_back();
      }
      list.push_back(attach_script(c, std::move(base), ch == '^'));
      continue;
    }
    auto atom = parse_math_atom(c);
    if (!atom) return list;
    list.push_back(std::move(*atom));
  }
}

std::optional<MathNode> parse_math_atom(MathCursor& c) {
  skip_math_space(c);
  if (at_end(c)) return std::nullopt;
  if (too_deep(c)) return raw_rest(c);
  DepthGuard guard(c);
  const char32_t ch = c.text[c.pos++];
  if (ch == '\\') return command_node(c, read_command_name(c));
  if (ch == '{') return braced_group(c);
  if ((ch >= '0' && ch <= '9') || ch == '.') {
    const std::size_t from = c.pos - 1;
    while (!at_end(c) && ((peek(c) >= '0' && peek(c) <= '9') || peek(c) == '.')) ++c.pos;
    return node(MathAtom{utf8_of(c.text, from, c.pos), AtomClass::Number});
  }
  if (is_ascii_letter(ch)) return node(MathAtom{utf8_of(ch), AtomClass::Letter});
  if (ch < 0xAA || !u_hasBinaryProperty(static_cast<UChar32>(ch), UCHAR_ALPHABETIC)) {
    switch (ch) {
      case '\'':
        return node(MathAtom{"\u2032", AtomClass::Ordinary});
      case '*':
        return node(MathAtom{"\u2217", AtomClass::Binary});
      case '+':
        return node(MathAtom{"+", AtomClass::Binary});
      case '-':
        return node(MathAtom{"\u2212", AtomClass::Binary});
      case ',':
      case ';':
        return node(MathAtom{utf8_of(ch), AtomClass::Punctuation});
      case '<':
      case '=':
      case '>':
        return node(MathAtom{utf8_of(ch), AtomClass::Relation});
      default:
        return node(MathAtom{utf8_of(ch), AtomClass::Ordinary});
    }
  }
  return node(MathAtom{utf8_of(ch), AtomClass::Letter});
}

MathNode parse_math_argument(MathCursor& c) {
  skip_math_space(c);
  if (!at_end(c) && peek(c) == '{') {
    if (too_deep(c)) return raw_token(c);
    ++c.pos;
    return braced_group(c);
  }
  if (auto atom = parse_math_atom(c)) return std::move(*atom);
  return empty_row();
}

MathNode parse_root_index(MathCursor& c) {
  ++c.pos;  // '['
  const std::size_t from = c.pos;
  while (!at_end(c) && peek(c) != ']') ++c.pos;
  const std::size_t close = c.pos;
  // Read in place, as a text of its own that ends at the ']'.
  const std::size_t outer = c.limit;
  c.limit = close;
  c.pos = from;
  MathNode index{MathRow{parse_math_row(c, std::nullopt)}};
  c.limit = outer;
  c.pos = close;
  if (!at_end(c)) ++c.pos;
  return index;
}

std::string read_command_name(MathCursor& c) {
  if (at_end(c)) return {};
  if (!is_ascii_letter(peek(c))) return utf8_of(c.text[c.pos++]);
  const std::size_t from = c.pos;
  while (!at_end(c) && is_ascii_letter(peek(c))) ++c.pos;
  return utf8_of(c.text, from, c.pos);
}

std::string read_text_argument(MathCursor& c) {
  skip_math_space(c);
  if (at_end(c)) return {};
  if (peek(c) != '{') return utf8_of(c.text[c.pos++]);
  ++c.pos;
  std::string out;
  std::size_t level = 1;
  while (!at_end(c)) {
    const char32_t ch = c.text[c.pos++];
    if (ch == '{') {
      ++level;
    } else if (ch == '}') {
      if (--level == 0) break;
    }
    utf8::append(out, ch);
  }
  return out;
}

std::string read_delimiter(MathCursor& c) {
  skip_math_space(c);
  if (at_end(c)) return {};
  const char32_t ch = c.text[c.pos++];
  if (ch == '.') return {};
  if (ch != '\\') return utf8_of(ch);
  const std::string name = read_command_name(c);
  if (name == "{" || name == "}") return name;
  if (name == "|") return "\u2016";
  if (name == "langle") return "\u27E8";
  if (name == "rangle") return "\u27E9";
  return {};
}

std::vector<MathNode> parse_delimited_body(MathCursor& c) {
  DepthGuard guard(c);
  std::vector<MathNode> list;
  static constexpr std::u32string_view kRight = U"\\right";
  for (;;) {
    skip_math_space(c);
    if (at_end(c)) return list;
    const std::u32string_view rest = std::u32string_view(c.text).substr(c.pos, stop(c) - c.pos);
    if (rest.substr(0, kRight.size()) == kRight &&
        (rest.size() == kRight.size() || !is_ascii_letter(rest[kRight.size()]))) {
      c.pos += kRight.size();
      return list;
    }
    auto atom = parse_math_atom(c);
    MathNode item = atom ? std::move(*atom) : empty_row();
    for (;;) {
      skip_math_space(c);
      if (at_end(c) || (peek(c) != '^' && peek(c) != '_')) break;
      const bool super = c.text[c.pos++] == '^';
      item = attach_script(c, std::move(item), super);
    }
    list.push_back(std::move(item));
  }
}

}  // namespace pm
