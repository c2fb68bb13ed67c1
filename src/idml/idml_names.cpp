#include "idml/idml_names.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "base/utf8.h"
#include "doc/text/text_unicode.h"

namespace pm {

namespace {

// The value of the first row whose word matches, else none.
template <class T, std::size_t N>
std::optional<T> idml_word_lookup(const std::pair<std::string_view, T> (&table)[N], std::string_view word) {
  for (const auto& [w, v] : table)
    if (w == word) return v;
  return std::nullopt;
}

// The shortest digits that read back as `x`, written positionally (no
// exponent): 1e300 is a one and 300 zeros.
std::string shortest_positional(double x) {
  char buf[64];
  const auto end = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific).ptr;
  const std::string_view sci(buf, static_cast<std::size_t>(end - buf));
  const std::size_t e = sci.find('e');
  std::string out;
  std::string digits;
  for (char c : sci.substr(0, e)) {
    if (c == '-')
      out += c;
    else if (c != '.')
      digits += c;
  }
  int exp = 0;
  std::string_view exp_text = sci.substr(e + 1);
  if (exp_text.front() == '+') exp_text.remove_prefix(1);
  std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exp);
  const int len = static_cast<int>(digits.size());
  if (exp < 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-exp - 1), '0');
    out += digits;
  } else if (exp >= len - 1) {
    out += digits;
    out.append(static_cast<std::size_t>(exp - (len - 1)), '0');
  } else {
    out.append(digits, 0, static_cast<std::size_t>(exp + 1));
    out += '.';
    out.append(digits, static_cast<std::size_t>(exp + 1));
  }
  return out;
}

}  // namespace

namespace {

constexpr char kIdmlHexDigits[] = "0123456789abcdef";

void append_percent_bytes(std::string& out, std::string_view bytes) {
  for (const char c : bytes) {
    out += '%';
    out += kIdmlHexDigits[static_cast<unsigned char>(c) >> 4];
    out += kIdmlHexDigits[static_cast<unsigned char>(c) & 15];
  }
}

// The length of the character at `i` that XML carries as it is (0 for a
// control character, U+FFFE, U+FFFF or a byte that is not UTF-8).
std::size_t xml_carried_length(std::string_view s, std::size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  if (c < 0x20) return c == '\t' || c == '\n' || c == '\r' ? 1 : 0;
  if (c < 0x80) return 1;
  if (s.substr(i, 3) == "\xEF\xBF\xBE" || s.substr(i, 3) == "\xEF\xBF\xBF") return 0;
  const utf8::Decoded d = utf8::decode(s, i);
  if (d.cp == utf8::kReplacement && s.substr(i, 3) != "\xEF\xBF\xBD") return 0;
  return d.size;
}

// "%" and every character of `name` XML cannot carry as "%" and the hex of
// its bytes; with `ids`, also ":" (IDML's group separator) and, with
// `white_space`, a space and every control character, so that an id inside
// a white-space separated list stays one token. One of a kind: two names
// apart stay apart.
std::string percent_escaped(std::string_view name, bool ids, bool white_space) {
  std::string out;
  out.reserve(name.size());
  for (std::size_t i = 0; i < name.size();) {
    const char c = name[i];
    const std::size_t carried = xml_carried_length(name, i);
    if (carried == 0) {
      // U+FFFE and U+FFFF whole; a control character or a byte that is not
      // UTF-8 alone.
      const std::size_t n =
          name.substr(i, 3) == "\xEF\xBF\xBE" || name.substr(i, 3) == "\xEF\xBF\xBF" ? 3 : 1;
      append_percent_bytes(out, name.substr(i, n));
      i += n;
    } else if (c == '%' || (ids && c == ':') ||
               (white_space && (c == ' ' || static_cast<unsigned char>(c) < 0x20))) {
      append_percent_bytes(out, name.substr(i, 1));
      ++i;
    } else {
      out.append(name.substr(i, carried));
      i += carried;
    }
  }
  return out;
}

}  // namespace

std::string escape_idml_name_part(std::string_view name) { return percent_escaped(name, true, false); }

std::string escape_idml_list_id_part(std::string_view name) { return percent_escaped(name, true, true); }

std::string escape_idml_name(std::string_view prefix, IdmlNameTable table, std::string_view name) {
  std::string out(prefix);
  out += '/';
  out += escape_idml_name_part(idml_id_name_from_program(table, name));
  return out;
}

namespace {
int idml_hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') return (c | 0x20) - 'a' + 10;
  return -1;
}
}  // namespace

std::string unescape_idml_name(std::string_view name) {
  // The escapes the writer makes: "%", ":", white space, control characters
  // and the bytes XML cannot carry; any other "%" stays as it is.
  std::string out;
  out.reserve(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '%' && i + 2 < name.size()) {
      const int hi = idml_hex_digit_value(name[i + 1]), lo = idml_hex_digit_value(name[i + 2]);
      if (hi >= 0 && lo >= 0) {
        const auto byte = static_cast<unsigned char>(hi * 16 + lo);
        if (byte <= 0x20 || byte == '%' || byte == ':' || byte >= 0x80) {
          out += static_cast<char>(byte);
          i += 2;
          continue;
        }
      }
    }
    out += name[i];
  }
  // Bytes past ASCII that do not make UTF-8 (another producer's escape):
  // mended, as every name from outside is.
  if (!utf8::is_valid(out)) return utf8::sanitize(out);
  return out;
}

std::string idml_exact_name_value(std::string_view name) { return percent_escaped(name, false, false); }

std::optional<std::string> program_name_from_exact_value(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '%') {
      out += value[i];
      continue;
    }
    if (i + 2 >= value.size()) return std::nullopt;
    const int hi = idml_hex_digit_value(value[i + 1]), lo = idml_hex_digit_value(value[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  // What this writer puts there is UTF-8; anything else is not its label.
  if (!utf8::is_valid(out)) return std::nullopt;
  return out;
}

bool idml_xml_carries(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = xml_carried_length(text, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

namespace {

// A style's name as its id holds it (and as the Name of packages this
// program wrote before they kept the exact name in a label): a colon of the
// user's and the characters XML has no form for as "%" and their UTF-8
// bytes in hexadecimal, so that the id of "a:b" is not that of "a/b"; a "%"
// only where it would read as such an escape.
constexpr std::size_t kNameEscapeMax = 9;  // "%ef%bf%bf"

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); }

int hex_value(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

// The character an escape at the start of `s` stands for, and its length.
std::optional<std::pair<std::string, std::size_t>> name_escape_at(std::string_view s) {
  const auto byte = [&](std::size_t at) -> std::optional<unsigned char> {
    if (at + 3 > s.size() || s[at] != '%' || !is_hex_digit(s[at + 1]) || !is_hex_digit(s[at + 2]))
      return std::nullopt;
    return static_cast<unsigned char>(hex_value(s[at + 1]) * 16 + hex_value(s[at + 2]));
  };
  const auto first = byte(0);
  if (!first) return std::nullopt;
  if (*first == ':' || *first == '%' || (*first < 0x20 && *first != '\t' && *first != '\n' && *first != '\r'))
    return std::pair{std::string(1, static_cast<char>(*first)), std::size_t{3}};
  if (*first == 0xEF && byte(3) == 0xBF)
    if (const auto last = byte(6); last == 0xBE || last == 0xBF)
      return std::pair{std::string{'\xEF', '\xBF', static_cast<char>(*last)}, kNameEscapeMax};
  return std::nullopt;
}

void append_name_escape(std::string& out, std::string_view bytes) { append_percent_bytes(out, bytes); }

}  // namespace

std::string idml_id_name_from_program(IdmlNameTable table, std::string_view name) {
  for (const auto& [program, idml] : table)
    if (program == name) return std::string(idml);
  std::string out;
  out.reserve(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (c == '/') {
      out += ':';
    } else if (c == ':' || (c < 0x20 && c != '\t' && c != '\n' && c != '\r') ||
               (c == '%' && name_escape_at(name.substr(i)))) {
      append_name_escape(out, name.substr(i, 1));
    } else if (c == 0xEF && name.substr(i, 2) == "\xEF\xBF" && i + 2 < name.size() &&
               (name[i + 2] == '\xBE' || name[i + 2] == '\xBF')) {
      append_name_escape(out, name.substr(i, 3));
      i += 2;
    } else {
      out += name[i];
    }
  }
  return out;
}

std::string idml_name_from_program(IdmlNameTable table, std::string_view name) {
  for (const auto& [program, idml] : table)
    if (program == name) return std::string(idml);
  std::string out(name);
  for (char& c : out)
    if (c == '/') c = ':';
  return out;
}

std::string program_name_from_idml(IdmlNameTable table, std::string_view name) {
  for (const auto& [program, idml] : table)
    if (idml == name) return std::string(program);
  if (name.starts_with("$ID/")) name.remove_prefix(4);
  std::string out;
  out.reserve(name.size());
  for (std::size_t i = 0; i < name.size();) {
    if (name[i] == ':') {
      out += '/';
      ++i;
    } else if (auto escaped = name[i] == '%' ? name_escape_at(name.substr(i)) : std::nullopt) {
      out += escaped->first;
      i += escaped->second;
    } else {
      out += name[i++];
    }
  }
  return out;
}

std::string format_idml_number(double x) {
  if (!std::isfinite(x)) return "0";
  // Values so large that the scaling overflows have no fraction to round.
  const double scaled = x * 1e9;
  const double r = std::isfinite(scaled) ? std::round(scaled) / 1e9 : x;
  if (r == std::trunc(r) && std::fabs(r) < 1e15) {
    char buf[24];
    const auto end = std::to_chars(buf, buf + sizeof buf, static_cast<std::int64_t>(r)).ptr;
    return std::string(buf, end);
  }
  return shortest_positional(r);
}

std::string format_idml_pair(double a, double b) {
  std::string out = format_idml_number(a);
  out += ' ';
  out += format_idml_number(b);
  return out;
}

std::optional<Position> position_from_idml(std::string_view word) {
  static constexpr std::pair<std::string_view, Position> kTable[] = {
      {"Normal", Position::Normal},
      {"Superscript", Position::Superscript},
      {"Subscript", Position::Subscript},
      {"OTSuperscript", Position::OtSuperscript},
      {"OTSubscript", Position::OtSubscript},
      {"OTNumerator", Position::OtNumerator},
      {"OTDenominator", Position::OtDenominator}};
  return idml_word_lookup(kTable, word);
}

AutoSize auto_size_from_idml(std::string_view word) {
  static constexpr std::pair<std::string_view, AutoSize> kTable[] = {
      {"HeightOnly", AutoSize::HeightOnly},
      {"WidthOnly", AutoSize::WidthOnly},
      {"HeightAndWidth", AutoSize::HeightAndWidth},
      {"HeightAndWidthProportionally", AutoSize::HeightAndWidthProportionally}};
  return idml_word_lookup(kTable, word).value_or(AutoSize::Off);
}

WrapSide wrap_side_from_idml(std::string_view word) {
  static constexpr std::pair<std::string_view, WrapSide> kTable[] = {
      {"RightSide", WrapSide::RightSide},
      {"LeftSide", WrapSide::LeftSide},
      {"SideTowardsSpine", WrapSide::TowardsSpine},
      {"SideAwayFromSpine", WrapSide::AwayFromSpine},
      {"LargestArea", WrapSide::LargestArea}};
  return idml_word_lookup(kTable, word).value_or(WrapSide::BothSides);
}

NumberStyle number_style_from_idml(std::string_view word) {
  static constexpr std::pair<std::string_view, NumberStyle> kTable[] = {
      {"UpperRoman", NumberStyle::UpperRoman},
      {"LowerRoman", NumberStyle::LowerRoman},
      {"UpperLetters", NumberStyle::UpperLetters},
      {"LowerLetters", NumberStyle::LowerLetters},
      {"SingleLeadingZeros", NumberStyle::ArabicLeadingZero},
      {"DoubleLeadingZeros", NumberStyle::ArabicLeadingZero},
      {"Symbols", NumberStyle::Symbols},
      {"Asterisks", NumberStyle::Symbols}};
  return idml_word_lookup(kTable, word).value_or(NumberStyle::Arabic);
}

std::optional<StartParagraph> start_paragraph_from_idml(std::string_view word) {
  static constexpr std::pair<std::string_view, StartParagraph> kTable[] = {
      {"Anywhere", StartParagraph::Anywhere},       {"NextColumn", StartParagraph::NextColumn},
      {"NextFrame", StartParagraph::NextFrame},     {"NextPage", StartParagraph::NextPage},
      {"NextOddPage", StartParagraph::NextOddPage}, {"NextEvenPage", StartParagraph::NextEvenPage}};
  return idml_word_lookup(kTable, word);
}

NestedUntil nested_until_from_idml(std::string_view type, std::string_view text) {
  if (type == "string") return UntilChars{std::string(text)};
  const std::string_view word = trim_unicode_white_space(text);
  if (word == "Sentence") return UntilSentences{};
  if (word == "AnyCharacter") return UntilCharacters{};
  if (word == "Letters") return UntilLetters{};
  if (word == "Digits") return UntilDigits{};
  if (word == "Tabs") return UntilTab{};
  if (word == "ForcedLineBreak") return UntilForcedLineBreak{};
  if (word == "EmSpaces") return UntilEmSpace{};
  if (word == "EnSpaces") return UntilEnSpace{};
  return UntilWords{};
}

IdmlDelimiter nested_until_to_idml(const NestedUntil& until) {
  if (const auto* chars = std::get_if<UntilChars>(&until)) return {"string", chars->value};
  static constexpr std::array<std::string_view, 9> kWords{"Sentence",        "AnyWord",  "AnyCharacter",
                                                          "Letters",         "Digits",   "Tabs",
                                                          "ForcedLineBreak", "EmSpaces", "EnSpaces"};
  return {"enumeration", std::string(kWords[until.index()])};
}

Unit unit_from_idml(std::string_view word) {
  static constexpr std::pair<std::string_view, Unit> kTable[] = {{"Points", Unit::Points},
                                                                 {"Picas", Unit::Picas},
                                                                 {"Inches", Unit::Inches},
                                                                 {"InchesDecimal", Unit::InchesDecimal},
                                                                 {"Millimeters", Unit::Millimeters},
                                                                 {"Centimeters", Unit::Centimeters},
                                                                 {"Ciceros", Unit::Ciceros},
                                                                 {"Agates", Unit::Agates},
                                                                 {"Pixels", Unit::Pixels},
                                                                 {"U", Unit::Q},
                                                                 {"Ha", Unit::Ha}};
  return idml_word_lookup(kTable, word).value_or(Unit::Points);
}

std::optional<Align> align_from_idml(std::string_view word) {
  static constexpr std::pair<std::string_view, Align> kTable[] = {
      {"LeftAlign", Align::Left},
      {"CenterAlign", Align::Center},
      {"RightAlign", Align::Right},
      {"LeftJustified", Align::LeftJustified},
      {"CenterJustified", Align::CenterJustified},
      {"RightJustified", Align::RightJustified},
      {"FullyJustified", Align::FullyJustified},
      {"ToBindingSide", Align::TowardsSpine},
      {"AwayFromBindingSide", Align::AwayFromSpine}};
  return idml_word_lookup(kTable, word);
}

Arrowhead arrowhead_from_idml(std::string_view word) {
  static constexpr std::pair<std::string_view, Arrowhead> kTable[] = {
      {"SimpleWideArrowHead", Arrowhead::SimpleWide},
      {"SimpleArrowHead", Arrowhead::Simple},
      {"TriangleArrowHead", Arrowhead::Triangle},
      {"TriangleWideArrowHead", Arrowhead::TriangleWide},
      {"BarbedArrowHead", Arrowhead::Barbed},
      {"CurvedArrowHead", Arrowhead::Curved},
      {"CircleArrowHead", Arrowhead::Circle},
      {"CircleSolidArrowHead", Arrowhead::CircleSolid},
      {"SquareArrowHead", Arrowhead::Square},
      {"SquareSolidArrowHead", Arrowhead::SquareSolid},
      {"BarArrowHead", Arrowhead::Bar}};
  return idml_word_lookup(kTable, word).value_or(Arrowhead::None);
}

std::uint8_t anchor_point_from_idml(std::string_view word) {
  static constexpr std::pair<std::string_view, std::uint8_t> kTable[] = {
      {"TopLeftAnchor", 0},    {"TopCenterAnchor", 1},    {"TopRightAnchor", 2},
      {"LeftCenterAnchor", 3}, {"CenterAnchor", 4},       {"RightCenterAnchor", 5},
      {"BottomLeftAnchor", 6}, {"BottomCenterAnchor", 7}, {"BottomRightAnchor", 8}};
  return idml_word_lookup(kTable, word).value_or(std::uint8_t{4});
}

CornerShape corner_shape_from_idml(std::string_view word) {
  static constexpr std::pair<std::string_view, CornerShape> kTable[] = {
      {"RoundedCorner", CornerShape::Rounded},
      {"InverseRoundedCorner", CornerShape::InverseRounded},
      {"InsetCorner", CornerShape::Inset},
      {"BevelCorner", CornerShape::Bevel},
      {"FancyCorner", CornerShape::Fancy}};
  return idml_word_lookup(kTable, word).value_or(CornerShape::None);
}

std::optional<Digits> digits_from_idml(std::string_view word) {
  static constexpr std::pair<std::string_view, Digits> kTable[] = {{"DefaultDigits", Digits::Default},
                                                                   {"ArabicDigits", Digits::Arabic},
                                                                   {"HindiDigits", Digits::Hindi},
                                                                   {"FarsiDigits", Digits::Farsi},
                                                                   {"NativeDigits", Digits::Native}};
  return idml_word_lookup(kTable, word);
}

std::optional<DiacriticPosition> diacritic_position_from_idml(std::string_view word) {
  static constexpr std::pair<std::string_view, DiacriticPosition> kTable[] = {
      {"DefaultPosition", DiacriticPosition::Default},
      {"OpentypePosition", DiacriticPosition::OpenType},
      {"OpentypePositionFromBaseline", DiacriticPosition::OpenTypeFromBaseline},
      {"LoosePosition", DiacriticPosition::Loose},
      {"MediumPosition", DiacriticPosition::Medium},
      {"TightPosition", DiacriticPosition::Tight}};
  return idml_word_lookup(kTable, trim_unicode_white_space(word));
}

namespace {
std::string idml_ui_color_word(std::string_view name) {
  std::string word;
  for (char c : name)
    if (c != ' ') word += c;
  return word;
}
}  // namespace

std::optional<ScreenColor> ui_color_from_idml(std::string_view word) {
  for (const IdmlUiColor& c : kIdmlUiColors)
    if (idml_ui_color_word(c.name) == word) return c.color;
  return std::nullopt;
}

std::optional<std::string> ui_color_to_idml(ScreenColor color) {
  for (const IdmlUiColor& c : kIdmlUiColors)
    if (c.color == color) return idml_ui_color_word(c.name);
  return std::nullopt;
}

IndexRef idml_index_ref_as_written(const IndexRef& ref) {
  IndexRef out{ref.topics, {}, RangeCurrentPage{}};
  if (std::holds_alternative<RangeSee>(ref.range) ||
      std::holds_alternative<RangeSuppressPageRange>(ref.range))
    out.range = RangeSuppressPageRange{};
  else if (std::holds_alternative<RangeToEndOfStory>(ref.range))
    out.range = RangeToEndOfStory{};
  else if (const auto* next = std::get_if<RangeNextParagraphs>(&ref.range))
    out.range = RangeNextParagraphs{std::max<std::uint32_t>(next->value, 1)};
  return out;
}

StrokeType stroke_type_from_idml(std::string_view reference) {
  if (reference.size() > 18 && reference.starts_with("StripedStrokeStyle/"))
    return StrokeStyle{std::string(reference.substr(19))};
  for (std::string_view prefix : {"DashedStrokeStyle/", "DottedStrokeStyle/"})
    if (reference.starts_with(prefix)) return StrokeStyle{std::string(reference.substr(18))};
  if (reference.starts_with("CustomStrokeStyle/"))
    return StrokeStyle{unescape_idml_name(reference.substr(18))};
  const std::size_t slash = reference.rfind('/');
  const std::string_view last = slash == std::string_view::npos ? reference : reference.substr(slash + 1);
  std::string key;
  for (char c : last) {
    if (c == ' ' || c == '-') continue;
    key += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  // Built once and never freed, like the other process-wide tables.
  static const auto* kTable =
      new std::vector<std::pair<std::string_view, StrokeType>>{{"wavy", StrokeWavy{}},
                                                               {"dashed", StrokeDashed{}},
                                                               {"dashed(3and2)", StrokeDashed{}},
                                                               {"dashed(4and4)", StrokeDashed{}},
                                                               {"canneddashed3x2", StrokeDashed{}},
                                                               {"canneddashed4x4", StrokeDashed{}},
                                                               {"dotted", StrokeDotted{}},
                                                               {"japanesedots", StrokeDotted{}},
                                                               {"canneddotted", StrokeDotted{}},
                                                               {"thinthin", StrokeThinThin{}},
                                                               {"thickthin", StrokeThickThin{}},
                                                               {"thinthick", StrokeThinThick{}},
                                                               {"thickthick", StrokeThickThick{}},
                                                               {"thinthickthin", StrokeThinThickThin{}},
                                                               {"thickthinthick", StrokeThickThinThick{}},
                                                               {"straighthash", StrokeHashed{}},
                                                               {"leftslanthash", StrokeHashed{}},
                                                               {"rightslanthash", StrokeHashed{}}};
  for (const auto& [k, type] : *kTable)
    if (k == key) return type;
  return StrokeSolid{};
}

}  // namespace pm
