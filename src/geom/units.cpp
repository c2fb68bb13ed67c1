#include "geom/units.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "base/strings.h"
#include "base/utf8.h"

namespace pm {

namespace {

constexpr double kPica = 12;
constexpr double kCicero = 12.792132283464568;
constexpr double kDidot = 1.0660110236220472;
constexpr double kMillimeter = 2.834645669291339;
constexpr double kQuarterMillimeter = 0.7086614173228347;

constexpr std::array<double, kUnitCount> kPoints{1,
                                                 kPica,
                                                 72,
                                                 72,
                                                 kMillimeter,
                                                 28.346456692913385,
                                                 kCicero,
                                                 5.142857142857143,
                                                 1,
                                                 kQuarterMillimeter,
                                                 kQuarterMillimeter};
constexpr std::array<std::string_view, kUnitCount> kSuffix{" pt", "",    " in", " in", " mm", " cm",
                                                           "",    " ag", " px", " Q",  " H"};

// The number with at most `decimals` decimals, trailing zeros and point
// dropped, and no negative zero.
std::string plain_number(double v, int decimals) {
  decimals = std::clamp(decimals, 0, 17);
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  std::string s(buf);
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  if (s == "-0") s = "0";
  return s;
}

// Whole units, the letter, then the rest in sub-units of which twelve make
// one unit.
std::string format_split(double points, double unit, double sub, char letter, int decimals) {
  bool negative = points < 0;
  double a = std::fabs(points);
  double whole = std::floor(a / unit);
  double rest = (a - whole * unit) / sub;
  if (rest > 11.999999 || std::fabs(rest - 12) < 1e-6) whole += 1, rest = 0;
  std::string rest_text = plain_number(rest, decimals);
  // A rest that rounds to twelve is one more whole unit, never "8p12".
  if (rest_text == "12") whole += 1, rest_text = "0";
  std::string whole_text = plain_number(whole, 0);
  std::string sign = negative && (whole_text != "0" || rest_text != "0") ? "-" : "";
  return cat(sign, whole_text, letter, rest_text);
}

}  // namespace

double unit_points(Unit u) { return kPoints[static_cast<std::size_t>(u)]; }

std::string_view unit_suffix(Unit u) { return kSuffix[static_cast<std::size_t>(u)]; }

std::string format_measurement(double points, Unit unit, int decimals) {
  if (!std::isfinite(points)) points = 0;
  if (unit == Unit::Picas) return format_split(points, kPica, 1, 'p', decimals);
  if (unit == Unit::Ciceros) return format_split(points, kCicero, kDidot, 'c', decimals);
  return cat(plain_number(points / unit_points(unit), decimals), unit_suffix(unit));
}

// ---------------------------------------------------------------------------
// Parsing

namespace {

struct Unitword {
  std::string_view word;
  double points;
};
constexpr std::array<Unitword, 30> kWords{{
    // clang-format off
    {"pt", 1},           {"pts", 1},          {"point", 1},        {"points", 1},
    {"pica", kPica},     {"picas", kPica},    {"in", 72},          {"inch", 72},
    {"inches", 72},      {"mm", kMillimeter}, {"millimeter", kMillimeter},
    {"millimeters", kMillimeter},             {"millimetre", kMillimeter},
    {"millimetres", kMillimeter},             {"cm", 10 * kMillimeter},
    {"centimeter", 10 * kMillimeter},         {"centimeters", 10 * kMillimeter},
    {"centimetre", 10 * kMillimeter},         {"centimetres", 10 * kMillimeter},
    {"cicero", kCicero}, {"ciceros", kCicero}, {"ag", 5.142857142857143},
    {"agate", 5.142857142857143},             {"agates", 5.142857142857143},
    {"px", 1},           {"pixel", 1},        {"pixels", 1},       {"q", kQuarterMillimeter},
    {"h", kQuarterMillimeter},                {"ha", kQuarterMillimeter},
}};
// clang-format on

// A value met while parsing: a length in points, or a plain number.
struct Quantity {
  double v = 0;
  bool length = false;
};

class MeasureParser {
 public:
  MeasureParser(std::string_view s, Unit unit, std::optional<double> base)
      : s_(s), unit_(unit), base_(base) {}

  Result<double> parse() {
    if (s_.empty()) return Err("no measurement given");
    Quantity q;
    if (base_ && (s_[0] == '*' || s_[0] == '/')) {
      // A scale of the reference length: "*2", "/3".
      q = PM_TRY(rest_of_term(Quantity{*base_, true}));
      q = PM_TRY(rest_of_expr(q));
    } else {
      q = PM_TRY(expr());
    }
    if (i_ < s_.size()) return Err(unexpected());
    double v = as_length(q);
    if (!std::isfinite(v)) return Err("the measurement is out of range");
    return v;
  }

 private:
  double as_length(Quantity q) const { return q.length ? q.v : q.v * unit_points(unit_); }
  bool at(char c) const { return i_ < s_.size() && s_[i_] == c; }
  static bool is_digit(char c) { return c >= '0' && c <= '9'; }
  static bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
  bool number_ahead() const { return i_ < s_.size() && (is_digit(s_[i_]) || s_[i_] == '.'); }
  // Quotes the whole character at the position; a byte that is not UTF-8 is
  // shown as U+FFFD so the message stays valid text.
  std::string unexpected() const {
    return cat("unexpected `", utf8::encode(utf8::decode(s_, i_).cp), "` in the measurement");
  }

  Result<Quantity> expr() {
    Quantity q = PM_TRY(term());
    return rest_of_expr(q);
  }

  Result<Quantity> rest_of_expr(Quantity q) {
    while (at('+') || at('-')) {
      char op = s_[i_++];
      Quantity r = PM_TRY(term());
      // A plain number added to a length is in the default unit.
      if (q.length || r.length) q = {as_length(q), true}, r = {as_length(r), true};
      q.v = op == '+' ? q.v + r.v : q.v - r.v;
    }
    return q;
  }

  Result<Quantity> term() {
    Quantity q = PM_TRY(factor());
    return rest_of_term(q);
  }

  Result<Quantity> rest_of_term(Quantity q) {
    while (at('*') || at('/')) {
      char op = s_[i_++];
      Quantity r = PM_TRY(factor());
      if (op == '*') {
        if (q.length && r.length) return Err("two lengths cannot be multiplied");
        q = {q.v * r.v, q.length || r.length};
      } else {
        if (r.v == 0) return Err("division by zero");
        if (r.length && !q.length) return Err("a number cannot be divided by a length");
        q = {q.v / r.v, q.length && !r.length};
      }
    }
    return q;
  }

  Result<Quantity> factor() {
    if (at('+') || at('-')) {
      char op = s_[i_++];
      Quantity q = PM_TRY(factor());
      if (op == '-') q.v = -q.v;
      return q;
    }
    if (at('(')) {
      ++i_;
      Quantity q = PM_TRY(expr());
      if (!at(')')) return Err("missing `)` in the measurement");
      ++i_;
      return q;
    }
    // "p6": six points; "c6": six didot points.
    if ((at('p') || at('P') || at('c') || at('C')) && i_ + 1 < s_.size() &&
        (is_digit(s_[i_ + 1]) || s_[i_ + 1] == '.')) {
      double sub = (s_[i_] == 'p' || s_[i_] == 'P') ? 1 : kDidot;
      ++i_;
      double n = PM_TRY(number());
      return Quantity{n * sub, true};
    }
    if (!number_ahead()) {
      if (i_ >= s_.size()) return Err("a number is missing at the end of the measurement");
      return Err(unexpected());
    }
    double n = PM_TRY(number());
    if (at('%')) {
      ++i_;
      if (!base_) return Err("a percentage needs a reference length");
      return Quantity{n / 100 * *base_, true};
    }
    std::size_t w = i_;
    while (w < s_.size() && is_letter(s_[w])) ++w;
    if (w == i_) return Quantity{n, false};
    std::string word = to_lower_ascii(s_.substr(i_, w - i_));
    i_ = w;
    if (word == "p" || word == "c") {
      // Picas and points, ciceros and didot points: "1p6", "2c", "2c3".
      double unit = word == "p" ? kPica : kCicero, sub = word == "p" ? 1 : kDidot;
      double rest = number_ahead() ? PM_TRY(number()) : 0;
      return Quantity{n * unit + rest * sub, true};
    }
    for (const Unitword& u : kWords)
      if (u.word == word) return Quantity{n * u.points, true};
    return Err(cat("unknown unit `", s_.substr(w - word.size(), word.size()), "`"));
  }

  Result<double> number() {
    std::size_t start = i_;
    while (i_ < s_.size() && is_digit(s_[i_])) ++i_;
    if (at('.')) {
      ++i_;
      while (i_ < s_.size() && is_digit(s_[i_])) ++i_;
    }
    std::string_view digits = s_.substr(start, i_ - start);
    if (digits == "." || digits.empty()) return Err("a number is expected in the measurement");
    // from_chars wants a digit before the point.
    std::string text = digits[0] == '.' ? cat("0", digits) : std::string(digits);
    double v = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc()) return Err("the measurement is out of range");
    return v;
  }

  std::string_view s_;
  Unit unit_;
  std::optional<double> base_;
  std::size_t i_ = 0;
};

// The Unicode White_Space characters: besides ASCII spaces, the no-break and
// thin spaces of French number writing and the em or full-width spaces an
// input method may type.
bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// Bytes that are not UTF-8 stay, for the parser to refuse.
std::string without_spaces(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const utf8::Decoded d = utf8::decode(text, i);
    if (!is_white_space(d.cp)) out.append(text, i, d.size);
    i += d.size;
  }
  return out;
}

}  // namespace

Result<double> parse_measurement_text(std::string_view text, Unit default_unit, std::optional<double> base) {
  std::string s = without_spaces(text);
  if (base && !std::isfinite(*base)) base.reset();
  return MeasureParser(s, default_unit, base).parse();
}

}  // namespace pm
