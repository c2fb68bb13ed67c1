#include <gtest/gtest.h>

#include <cmath>

#include "base/json/mapping.h"
#include "base/json/node_read.h"

// Small sample records that exercise every rule of the mapping; the real
// records live with the document model.
namespace pm::test_records {

enum class Cap : std::uint8_t { Butt, Round, Projecting };
enum class Side : std::uint8_t { Single, Left };

struct Inner {
  double x = 0;
  std::string label;
  static constexpr std::string_view type_name = "Inner";
  template <class V>
  static void fields(V& v) {
    v("x", &Inner::x, json::required);
    v("label", &Inner::label);
  }
  friend bool operator==(const Inner&, const Inner&) = default;
};

struct Rgb {
  double r = 0, g = 0, b = 0;
  template <class V>
  static void fields(V& v) {
    v("r", &Rgb::r, json::required);
    v("g", &Rgb::g, json::required);
    v("b", &Rgb::b, json::required);
  }
  friend bool operator==(const Rgb&, const Rgb&) = default;
};
struct Gray {
  double gray = 0;
  template <class V>
  static void fields(V& v) {
    v("gray", &Gray::gray, json::required);
  }
  friend bool operator==(const Gray&, const Gray&) = default;
};
using Color = std::variant<Rgb, Gray>;

struct Solid {
  friend bool operator==(const Solid&, const Solid&) = default;
};
struct Dashed {
  std::vector<double> pattern;
  template <class V>
  static void fields(V& v) {
    v("pattern", &Dashed::pattern, json::required);
  }
  friend bool operator==(const Dashed&, const Dashed&) = default;
};
using StrokeKind = std::variant<Solid, Dashed>;

struct LeadingAuto {
  friend bool operator==(const LeadingAuto&, const LeadingAuto&) = default;
};
struct LeadingPoints {
  double value = 0;
  friend bool operator==(const LeadingPoints&, const LeadingPoints&) = default;
};
using Leading = std::variant<LeadingAuto, LeadingPoints>;

// A group of items to any depth: everything under the variant is buffered.
struct Node;
struct Leaf {
  friend bool operator==(const Leaf&, const Leaf&) = default;
};
struct Group {
  std::vector<Shared<Node>> items;
  template <class V>
  static void fields(V& v) {
    v("items", &Group::items, json::required);
  }
  friend bool operator==(const Group& a, const Group& b);
};
using Content = std::variant<Leaf, Group>;
struct Node {
  Content content;
  std::array<double, 2> xy{};
  Cap cap = Cap::Butt;
  static constexpr std::string_view type_name = "Node";
  template <class V>
  static void fields(V& v) {
    v("content", &Node::content, json::required);
    v("xy", &Node::xy);
    v("cap", &Node::cap);
  }
  friend bool operator==(const Node&, const Node&) = default;
};
bool operator==(const Group& a, const Group& b) {
  if (a.items.size() != b.items.size()) return false;
  for (std::size_t i = 0; i < a.items.size(); ++i)
    if (!(*a.items[i] == *b.items[i])) return false;
  return true;
}

struct EditorialNote {
  Id id = 0;
  std::string author;
  std::string text;
  static constexpr std::string_view type_name = "EditorialNote";
  template <class V>
  static void fields(V& v) {
    v("id", &EditorialNote::id, json::required);
    v("author", &EditorialNote::author, json::required);
    v("text", &EditorialNote::text, json::required);
  }
};

struct MergeOptions {
  bool fit = true;
  std::uint32_t perPage = 1;
  Side side = Side::Left;
  static constexpr std::string_view type_name = "MergeOptions";
  template <class V>
  static void fields(V& v) {
    v("fit", &MergeOptions::fit);
    v("perPage", &MergeOptions::perPage, json::dflt(std::uint32_t{4}));
    v("side", &MergeOptions::side);
  }
};

struct Format {
  std::optional<std::string> style;
  std::optional<double> size;
  template <class V>
  static void fields(V& v) {
    v("style", &Format::style, json::optional).when(json::if_some);
    v("size", &Format::size, json::optional).when(json::if_some);
  }
  friend bool operator==(const Format&, const Format&) = default;
};
struct CharRun {
  std::uint64_t len = 0;
  Format format;
  static constexpr std::string_view type_name = "CharRun";
  template <class V>
  static void fields(V& v) {
    v("len", &CharRun::len, json::required).as_usize();
    v("format", &CharRun::format, json::flatten);
  }
  friend bool operator==(const CharRun&, const CharRun&) = default;
};

// A member type with no codec of its own, read through a codec of the field.
struct Meters {
  double value = 0;
  friend bool operator==(const Meters&, const Meters&) = default;
};
struct MetersCodec {
  static Result<Meters> read(json::Value&& v, const json::Ctx& c) {
    auto d = json::Codec<double>::read(std::move(v), c);
    if (!d) return Err(std::move(d).error());
    return Meters{*d};
  }
  static void write(json::JsonWriter& w, const Meters& m) { w.f64(m.value); }
  static json::Value to_value(const Meters& m) { return json::Value(m.value); }
};
struct Span {
  Meters length;
  std::optional<double> note;
  static constexpr std::string_view type_name = "Span";
  template <class V>
  static void fields(V& v) {
    v("length", &Span::length, json::required).template with<MetersCodec>();
    v("note", &Span::note, json::optional).when(json::if_some);
  }
};

// Every value kind once.
struct Probe {
  bool flag = false;
  std::uint8_t small = 0;
  std::uint32_t count = 0;
  std::uint64_t index = 0;
  std::int16_t shift = 0;
  std::int64_t offset = 0;
  double width = 0;
  float tint = 0;
  std::string name;
  std::optional<double> maybe;
  std::vector<std::string> tags;
  std::array<std::uint8_t, 3> color{};
  std::array<double, 4> insets{};
  std::pair<double, double> size{};
  std::map<Id, Inner> byId;
  std::map<std::string, Inner> byName;
  Shared<Inner> shared = share(Inner{});
  Cap cap = Cap::Butt;
  Color paint = Rgb{};
  Leading leading = LeadingAuto{};
  StrokeKind stroke = Solid{};
  std::string note;
  static constexpr std::string_view type_name = "Probe";
  template <class V>
  static void fields(V& v) {
    v("flag", &Probe::flag, json::required);
    v("small", &Probe::small);
    v("count", &Probe::count);
    v("index", &Probe::index).as_usize();
    v("shift", &Probe::shift);
    v("offset", &Probe::offset);
    v("width", &Probe::width);
    v("tint", &Probe::tint);
    v("name", &Probe::name).alias("title");
    v("maybe", &Probe::maybe, json::optional).when(json::if_some);
    v("tags", &Probe::tags).when(json::if_not_empty);
    v("color", &Probe::color);
    v("insets", &Probe::insets);
    v("size", &Probe::size);
    v("byId", &Probe::byId);
    v("byName", &Probe::byName);
    v("shared", &Probe::shared);
    v("cap", &Probe::cap);
    v("paint", &Probe::paint);
    v("leading", &Probe::leading);
    v("stroke", &Probe::stroke);
    v("note", &Probe::note).when(json::if_not_default);
  }
};

}  // namespace pm::test_records

namespace pm::json {
using namespace pm::test_records;
template <>
struct EnumInfo<Cap> {
  static constexpr std::string_view name = "Cap";
  static constexpr std::array<std::string_view, 3> wire{"butt", "round", "projecting"};
};
template <>
struct EnumInfo<Side> {
  static constexpr std::string_view name = "Side";
  static constexpr std::array<std::string_view, 2> wire{"single", "left"};
};
template <>
struct VariantInfo<Color> {
  static constexpr std::string_view name = "Color";
  static constexpr std::string_view tag = "model";
  static constexpr std::array<std::string_view, 2> wire{"rgb", "gray"};
};
template <>
struct VariantInfo<StrokeKind> {
  static constexpr std::string_view name = "StrokeType";
  static constexpr std::string_view tag = "kind";
  static constexpr std::array<std::string_view, 2> wire{"solid", "dashed"};
};
template <>
struct VariantInfo<Leading> {
  static constexpr std::string_view name = "Leading";
  static constexpr std::string_view tag = "kind";
  static constexpr std::string_view content = "value";
  static constexpr Tagging tagging = Tagging::Adjacent;
  static constexpr std::array<std::string_view, 2> wire{"auto", "points"};
};
template <>
struct VariantInfo<Content> {
  static constexpr std::string_view name = "Content";
  static constexpr std::string_view tag = "type";
  static constexpr std::array<std::string_view, 2> wire{"leaf", "group"};
};
}  // namespace pm::json

// Descriptors are instantiated once, in one translation unit.
PM_JSON_EXTERN_RECORD(pm::test_records::Inner)
PM_JSON_INSTANTIATE_RECORD(pm::test_records::Inner)
PM_JSON_EXTERN_VARIANT(pm::test_records::Color)
PM_JSON_INSTANTIATE_VARIANT(pm::test_records::Color)

namespace pm::json {
namespace {
using namespace pm::test_records;

// "ok" or the error message of reading `text` as T.
template <class T>
std::string read_message(const std::string& text) {
  auto v = parse(text);
  if (!v) return "parse: " + v.error().message;
  auto r = read<T>(std::move(*v));
  return r ? "ok" : r.error().message;
}

struct Case {
  const char* text;
  const char* want;
};

// The same read straight from the parser's tape, where it takes the text.
template <class T>
std::string read_message_from_tape(const std::string& text) {
  const auto tape = parse_tape(text, false);
  if (!tape) return read_message<T>(text);
  auto r = read_node<T>(tape->root());
  return r ? "ok" : r.error().message;
}

template <class T>
void expect_messages(std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(read_message<T>(c.text), c.want) << "reading " << c.text;
    EXPECT_EQ(read_message_from_tape<T>(c.text), c.want) << "reading from the tape " << c.text;
  }
}

TEST(JsonMapping, RecordForms) {
  expect_messages<EditorialNote>({
      {R"({"id": 1, "author": "a", "text": "t"})", "ok"},
      {R"([1, "a", "t"])", "ok"},
      {R"({"id": 1, "author": "a", "text": "t", "unknown": [{"deep": null}]})", "ok"},
      {"[]", "invalid length 0, expected struct EditorialNote with 3 elements"},
      {R"([1, "a"])", "invalid length 2, expected struct EditorialNote with 3 elements"},
      {R"([1, "a", "t", 4])", "invalid length 4, expected fewer elements in array"},
      {R"([1, 2, "t", 4])", "invalid type: integer `2`, expected a string"},
      // Missing fields are named in declared order, after every present value was read.
      {R"({"text": "t"})", "missing field `id`"},
      {R"({"ID": 1, "author": "a", "text": "t"})", "missing field `id`"},
      {R"({"id": 1, "author": 5})", "invalid type: integer `5`, expected a string"},
      {"null", "invalid type: null, expected struct EditorialNote"},
      {R"("x")", "invalid type: string \"x\", expected struct EditorialNote"},
  });
  // A record whose every field has a default reads {} and [].
  for (const char* text : {"{}", "[]"}) {
    auto m = read<MergeOptions>(*parse(text));
    ASSERT_TRUE(m.has_value()) << text;
    EXPECT_TRUE(m->fit);
    EXPECT_EQ(m->perPage, 4u);  // json::dflt, not the initialiser
    EXPECT_EQ(m->side, Side::Left);
  }
  expect_messages<MergeOptions>({
      {"[true, 2]", "ok"},
      {"[true, 2, \"single\", 0]", "invalid length 4, expected fewer elements in array"},
      {R"({"fit": null})", "invalid type: null, expected a boolean"},
  });
}

TEST(JsonMapping, ScalarKinds) {
  expect_messages<Probe>({
      {R"({"flag": true, "small": 255})", "ok"},
      {R"({"flag": true, "small": 256})", "invalid value: integer `256`, expected u8"},
      {R"({"flag": true, "small": -1})", "invalid value: integer `-1`, expected u8"},
      {R"({"flag": true, "small": 1.0})", "invalid type: floating point `1.0`, expected u8"},
      {R"({"flag": true, "count": "12"})", "invalid type: string \"12\", expected u32"},
      {R"({"flag": true, "count": 4294967296})", "invalid value: integer `4294967296`, expected u32"},
      {R"({"flag": true, "index": -1})", "invalid value: integer `-1`, expected usize"},
      {R"({"flag": true, "index": 2.0})", "invalid type: floating point `2.0`, expected usize"},
      {R"({"flag": true, "shift": 32768})", "invalid value: integer `32768`, expected i16"},
      {R"({"flag": true, "offset": 9223372036854775808})",
       "invalid value: integer `9223372036854775808`, expected i64"},
      {R"({"flag": true, "index": 18446744073709551616})",
       "invalid type: floating point `1.8446744073709552e19`, expected usize"},
      {R"({"flag": true, "width": "1"})", "invalid type: string \"1\", expected f64"},
      {R"({"flag": true, "tint": true})", "invalid type: boolean `true`, expected f32"},
      {R"({"flag": "true"})", "invalid type: string \"true\", expected a boolean"},
      {R"({"flag": true, "name": 3})", "invalid type: integer `3`, expected a string"},
      {R"({"flag": true, "maybe": null})", "ok"},
      {R"({"flag": true, "tags": null})", "invalid type: null, expected a sequence"},
      {R"({"flag": true, "tags": {}})", "invalid type: map, expected a sequence"},
      {R"({"flag": true, "tags": ["a", 1]})", "invalid type: integer `1`, expected a string"},
      {R"({"flag": true, "color": [255, 0]})", "invalid length 2, expected an array of length 3"},
      {R"({"flag": true, "color": [255, 0, 0, 0]})", "invalid length 4, expected fewer elements in array"},
      {R"({"flag": true, "color": [256, 0, 0]})", "invalid value: integer `256`, expected u8"},
      {R"({"flag": true, "color": 3})", "invalid type: integer `3`, expected an array of length 3"},
      {R"({"flag": true, "insets": [1, 2, 3]})", "invalid length 3, expected an array of length 4"},
      {R"({"flag": true, "size": [1]})", "invalid length 1, expected a tuple of size 2"},
      {R"({"flag": true, "size": [1, 2, 3]})", "invalid length 3, expected fewer elements in array"},
      {R"({"flag": true, "size": "x"})", "invalid type: string \"x\", expected a tuple of size 2"},
      {R"({"flag": true, "byName": []})", "invalid type: sequence, expected a map"},
      // Two bad values: the key that sorts first is reported.
      {R"({"width": "w", "count": "c", "flag": true})", "invalid type: string \"c\", expected u32"},
      // A key and its alias both present.
      {R"({"flag": true, "name": "a", "title": "b"})", "duplicate field `name`"},
      // A repeated key is refused before either value is read; a repeated
      // key no field takes is skipped, and a map keeps its last repeat.
      {R"({"width": "w", "flag": true, "width": 2})", "duplicate field `width`"},
      {R"({"width": 2, "flag": true, "width": "w"})", "duplicate field `width`"},
      {R"({"count": "c", "width": 2, "flag": true, "width": 3})", "invalid type: string \"c\", expected u32"},
      {R"({"flag": true, "other": 1, "other": 2})", "ok"},
      {R"({"flag": true, "byId": {"7": {"x": "a"}, "7": {"x": 1}}})", "ok"},
      // Beyond its width a number is refused, as an integer is: an infinity
      // could never be written back.
      {R"({"flag": true, "tint": 1e39})", "invalid value: floating point `1e39`, expected f32"},
  });
  auto p = read<Probe>(*parse(R"({"flag": true, "tint": 3.4028235e38, "width": 3, "title": "t"})"));
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(p->tint, std::numeric_limits<float>::max());
  EXPECT_EQ(p->width, 3.0);
  EXPECT_EQ(p->name, "t");
  // The tape gives scalars the very values the value tree gives.
  for (const std::string text : {
           R"({"flag": true, "small": 255, "count": 7, "index": 18446744073709551615, "shift": -32768,
               "offset": -9223372036854775808, "width": -0.1, "tint": 3.4028235e38, "name": "na\u00efve",
               "cap": "projecting", "size": [1, 2.5], "tags": ["a", "b"], "color": [1, 2, 3]})",
           R"({"flag": false, "width": 12, "shift": 5, "offset": 9223372036854775807,
               "maybe": 1e-300, "insets": [0.1, 2, -3, 4e10], "tint": 1.1})",
       }) {
    const auto tape = parse_tape(text, false);
    ASSERT_TRUE(tape.has_value()) << text;
    auto from_tree = read<Probe>(*parse(text));
    auto from_tape = read_node<Probe>(tape->root());
    ASSERT_TRUE(from_tree.has_value() && from_tape.has_value()) << text;
    EXPECT_EQ(to_text(*from_tape), to_text(*from_tree)) << text;
  }
}

TEST(JsonMapping, IdKeys) {
  expect_messages<Probe>({
      {R"({"flag": true, "byId": {"7": {"x": 1}}})", "ok"},
      {R"({"flag": true, "byId": {"07": {"x": 1}}})", "invalid number at line 1 column 2"},
      {R"({"flag": true, "byId": {"7 ": {"x": 1}}})", "invalid value: expected key to be a number in quotes"},
      {R"({"flag": true, "byId": {"x7": {"x": 1}}})", "invalid value: expected key to be a number in quotes"},
      {R"({"flag": true, "byId": {"+7": {"x": 1}}})", "invalid value: expected key to be a number in quotes"},
      {R"({"flag": true, "byId": {"": {"x": 1}}})", "invalid value: expected key to be a number in quotes"},
      {R"({"flag": true, "byId": {"-7": {"x": 1}}})",
       "invalid value: integer `-7`, expected u64 at line 1 column 2"},
      {R"({"flag": true, "byId": {"7.5": {"x": 1}}})",
       "invalid type: floating point `7.5`, expected u64 at line 1 column 3"},
      {R"({"flag": true, "byId": {"1.0": {"x": 1}}})",
       "invalid type: floating point `1.0`, expected u64 at line 1 column 3"},
  });
  auto p = read<Probe>(*parse(R"({"flag": true, "byId": {"10": {"x": 10}, "9": {"x": 9}}})"));
  ASSERT_TRUE(p.has_value());
  std::vector<Id> ids;
  for (auto& [id, _] : p->byId) ids.push_back(id);
  EXPECT_EQ(ids, (std::vector<Id>{9, 10}));
}

TEST(JsonMapping, Enumerations) {
  expect_messages<Probe>({
      {R"({"flag": true, "cap": "round"})", "ok"},
      {R"({"flag": true, "cap": {"round": null}})", "ok"},
      {R"({"flag": true, "cap": "Round"})",
       "unknown variant `Round`, expected one of `butt`, `round`, `projecting`"},
      {R"({"flag": true, "cap": {"round": 1}})", "invalid type: integer `1`, expected unit"},
      {R"({"flag": true, "cap": {"round": {}}})", "invalid type: map, expected unit"},
      {R"({"flag": true, "cap": {}})", "invalid value: map, expected map with a single key"},
      {R"({"flag": true, "cap": {"butt": null, "round": null}})",
       "invalid value: map, expected map with a single key"},
      {R"({"flag": true, "cap": 0})", "invalid type: integer `0`, expected string or map"},
      {R"({"flag": true, "cap": null})", "invalid type: null, expected string or map"},
  });
  EXPECT_EQ(read_message<MergeOptions>(R"({"side": "right"})"),
            "unknown variant `right`, expected `single` or `left`");
}

TEST(JsonMapping, TaggedVariants) {
  expect_messages<Probe>({
      {R"({"flag": true, "paint": {"r": 1, "g": 0, "b": 0, "model": "rgb"}})", "ok"},
      {R"({"flag": true, "paint": ["rgb", 1, 0.5, 0]})", "ok"},
      {R"({"flag": true, "paint": {"model": "RGB", "r": 1}})",
       "unknown variant `RGB`, expected `rgb` or `gray`"},
      {R"({"flag": true, "paint": {"model": 0, "r": 1}})",
       "invalid type: integer `0`, expected variant identifier"},
      {R"({"flag": true, "paint": {"model": null}})", "invalid type: null, expected variant identifier"},
      {R"({"flag": true, "paint": {"r": 1}})", "missing field `model`"},
      // A repeated tag or field is refused, whichever value is bad.
      {R"({"flag": true, "paint": {"model": "gray", "gray": 1, "model": "rgb", "r": 1, "g": 0, "b": 0}})",
       "duplicate field `model`"},
      {R"({"flag": true, "paint": {"model": "gray", "gray": "x", "gray": 1}})", "duplicate field `gray`"},
      {R"({"flag": true, "paint": {"model": "gray", "gray": 1, "gray": "x"}})", "duplicate field `gray`"},
      // Of two bad values the key that sorts first is told.
      {R"({"flag": true, "paint": {"model": "rgb", "r": "x", "g": 0, "b": "y"}})",
       "invalid type: string \"y\", expected f64"},
      {R"({"flag": true, "paint": {"g": 0, "model": "rgb", "b": 1}})", "missing field `r`"},
      {R"({"flag": true, "paint": []})", "missing field `model`"},
      {R"({"flag": true, "paint": "rgb"})",
       "invalid type: string \"rgb\", expected internally tagged enum Color"},
      {R"({"flag": true, "paint": ["rgb", 1, 0.5]})",
       "invalid length 2, expected struct variant Color::Rgb with 3 elements"},
      // Inside a variant everything is buffered: surplus elements say so.
      {R"({"flag": true, "paint": ["rgb", 1, 0.5, 0, 9]})",
       "invalid length 4, expected 3 elements in sequence"},
      {R"({"flag": true, "paint": ["rgb", "x", 0.5]})", "invalid type: string \"x\", expected f64"},
      {R"({"flag": true, "stroke": {"kind": "solid", "pattern": [1, 2]}})", "ok"},
      {R"({"flag": true, "stroke": ["solid"]})", "ok"},
      {R"({"flag": true, "stroke": ["solid", 5]})", "invalid length 1, expected 0 elements in sequence"},
      {R"({"flag": true, "stroke": {"kind": "dashed"}})", "missing field `pattern`"},
      {R"({"flag": true, "stroke": {}})", "missing field `kind`"},
  });
}

TEST(JsonMapping, BufferedPathInsideGroups) {
  // A numeric tag, an enum given as {"name": {}} and surplus fixed-array
  // elements behave differently once inside a variant.
  expect_messages<test_records::Node>({
      {R"({"content": {"type": "leaf"}})", "ok"},
      {R"({"content": {"type": 0}})", "invalid type: integer `0`, expected variant identifier"},
      {R"({"content": {"type": "group", "items": [{"content": {"type": 0}}]}})", "ok"},
      {R"({"content": {"type": "group", "items": [{"content": {"type": 2}}]}})",
       "invalid value: integer `2`, expected variant index 0 <= i < 2"},
      {R"({"content": {"type": "group", "items": [{"content": {"type": -1}}]}})",
       "invalid type: integer `-1`, expected variant identifier"},
      {R"({"content": {"type": "leaf"}, "cap": {"round": {}}})", "invalid type: map, expected unit"},
      {R"({"content": {"type": "group", "items": [{"content": ["leaf"], "cap": {"round": {}}}]}})", "ok"},
      {R"({"content": {"type": "leaf"}, "xy": [1, 2, 3]})",
       "invalid length 3, expected fewer elements in array"},
      {R"({"content": {"type": "group", "items": [{"content": ["leaf"], "xy": [1, 2, 3]}]}})",
       "invalid length 3, expected 2 elements in sequence"},
      {R"({"content": {"type": "group", "items": [["leaf"]]}})",
       "invalid type: string \"leaf\", expected internally tagged enum Content"},
      {R"({"content": {"type": "group", "items": [[["leaf"], [1, 2], "butt", 9]]}})",
       "invalid length 4, expected 3 elements in sequence"},
      // Repeated keys inside a group, and a repeated tag.
      {R"({"content": {"type": "group", "items": [{"content": ["leaf"], "xy": [1, 2], "xy": [3, 4]}]}})",
       "duplicate field `xy`"},
      {R"({"content": {"type": "group", "items": [], "items": []}})", "duplicate field `items`"},
      {R"({"content": {"type": "leaf", "type": "leaf"}})", "duplicate field `type`"},
  });
}

TEST(JsonMapping, AdjacentlyTagged) {
  expect_messages<Probe>({
      {R"({"flag": true, "leading": {"kind": "points", "value": 12}})", "ok"},
      {R"({"flag": true, "leading": {"value": 12, "kind": {"points": null}}})", "ok"},
      {R"({"flag": true, "leading": ["points", 12]})", "ok"},
      {R"({"flag": true, "leading": ["auto", null]})", "ok"},
      {R"({"flag": true, "leading": {"kind": "auto"}})", "ok"},
      {R"({"flag": true, "leading": ["auto"]})", "invalid length 1, expected adjacently tagged enum Leading"},
      {R"({"flag": true, "leading": []})", "invalid length 0, expected adjacently tagged enum Leading"},
      {R"({"flag": true, "leading": ["auto", 0]})",
       "invalid type: integer `0`, expected unit variant Leading::Auto"},
      {R"({"flag": true, "leading": ["points", true]})", "invalid type: boolean `true`, expected f64"},
      {R"({"flag": true, "leading": ["points", 12, 0]})",
       "invalid length 3, expected fewer elements in array"},
      {R"({"flag": true, "leading": {"kind": "points"}})", "missing field `value`"},
      {R"({"flag": true, "leading": {"value": 3}})", "missing field `kind`"},
      {R"({"flag": true, "leading": 3})",
       "invalid type: integer `3`, expected adjacently tagged enum Leading"},
  });
  auto p = read<Probe>(*parse(R"({"flag": true, "leading": ["points", -3]})"));
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(std::get<LeadingPoints>(p->leading).value, -3.0);
}

TEST(JsonMapping, FlattenedRecord) {
  expect_messages<CharRun>({
      {R"({"len": 3, "style": "Body", "size": 12})", "ok"},
      {R"({"len": 3})", "ok"},
      {R"({"style": "Body"})", "missing field `len`"},
      {R"({"len": 3, "size": "x"})", "invalid type: string \"x\", expected f64"},
      {"[3]", "invalid type: sequence, expected struct CharRun"},
  });
  CharRun run{5, {"Body", 12.0}};
  EXPECT_EQ(to_text(run, JsonWriter::Style::Compact), R"({"len":5,"style":"Body","size":12.0})");
  auto back = read_text<CharRun>(to_text(run));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, run);
}

TEST(JsonMapping, WrittenFormRoundTrip) {
  Probe p;
  p.flag = true;
  p.small = 200;
  p.count = 7;
  p.index = 3;
  p.shift = -5;
  p.offset = -9000000000;
  p.width = 0.1;
  p.tint = 0.1f;
  p.name = "Tab\there \"q\" é";
  p.maybe = 1e16;
  p.tags = {"a"};
  p.color = {255, 0, 16};
  p.insets = {1, 2.5, 0, -0.0};
  p.size = {1.5, 2};
  p.byId = {{10, Inner{1, "ten"}}, {2, Inner{2, ""}}};
  p.byName = {{"b", Inner{3, "x"}}};
  p.shared = share(Inner{4, "s"});
  p.cap = Cap::Projecting;
  p.paint = Gray{0.5};
  p.leading = LeadingPoints{12};
  p.stroke = Dashed{{4, 2}};
  const std::string expected = R"({
  "flag": true,
  "small": 200,
  "count": 7,
  "index": 3,
  "shift": -5,
  "offset": -9000000000,
  "width": 0.1,
  "tint": 0.1,
  "name": "Tab\there \"q\" é",
  "maybe": 1e+16,
  "tags": [
    "a"
  ],
  "color": [
    255,
    0,
    16
  ],
  "insets": [
    1.0,
    2.5,
    0.0,
    -0.0
  ],
  "size": [
    1.5,
    2.0
  ],
  "byId": {
    "2": {
      "x": 2.0,
      "label": ""
    },
    "10": {
      "x": 1.0,
      "label": "ten"
    }
  },
  "byName": {
    "b": {
      "x": 3.0,
      "label": "x"
    }
  },
  "shared": {
    "x": 4.0,
    "label": "s"
  },
  "cap": "projecting",
  "paint": {
    "model": "gray",
    "gray": 0.5
  },
  "leading": {
    "kind": "points",
    "value": 12.0
  },
  "stroke": {
    "kind": "dashed",
    "pattern": [
      4.0,
      2.0
    ]
  }
})";
  EXPECT_EQ(to_text(p), expected);

  auto back = read_text<Probe>(expected);
  ASSERT_TRUE(back.has_value()) << back.error().message;
  // Writing what was read gives the same bytes: every field survived.
  EXPECT_EQ(to_text(*back), expected);
  EXPECT_EQ(back->tint, 0.1f);
  EXPECT_EQ(*back->shared, *p.shared);

  // Left-out keys: empty list, none, default note.
  Probe q;
  q.flag = true;
  std::string text = to_text(q, JsonWriter::Style::Compact);
  EXPECT_EQ(text.find("\"tags\""), std::string::npos);
  EXPECT_EQ(text.find("\"maybe\""), std::string::npos);
  EXPECT_EQ(text.find("\"note\""), std::string::npos);
  q.note = "n";
  EXPECT_NE(to_text(q).find("\"note\": \"n\""), std::string::npos);

  // The value form has sorted keys and the same members.
  Value v = to_value(p);
  EXPECT_EQ(v.find("paint")->find("model")->as_string(), "gray");
  EXPECT_EQ(v.find("byId")->as_object().begin()->first, "10");
  auto from_value = read<Probe>(v);
  ASSERT_TRUE(from_value.has_value());
  EXPECT_EQ(to_text(*from_value), expected);
}

TEST(JsonMapping, FieldCodecsAndOptionalArrayPositions) {
  auto s = read_text<Span>("[2.5]");
  ASSERT_TRUE(s.has_value()) << s.error().message;
  EXPECT_EQ(s->length.value, 2.5);
  EXPECT_FALSE(s->note.has_value());  // left off the end: none
  EXPECT_EQ(to_text(*s, JsonWriter::Style::Compact), R"({"length":2.5})");
  EXPECT_EQ(read_message<Span>("[]"), "invalid length 0, expected struct Span with 2 elements");
  EXPECT_EQ(read_message<Span>(R"({"length": "x"})"), "invalid type: string \"x\", expected f64");
}

TEST(JsonMapping, SetByKeyIgnoresCaseAndUnderscores) {
  Probe p;
  EXPECT_TRUE(*set_by_key(p, "Small", Value(7)));
  EXPECT_TRUE(*set_by_key(p, "by_name", Value(Object{})));
  EXPECT_EQ(p.small, 7);
  EXPECT_FALSE(*set_by_key(p, "nothing", Value(1)));
  auto r = set_by_key(p, "small", Value(300));
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message, "invalid value: integer `300`, expected u8");
  EXPECT_EQ(p.small, 7);
}

}  // namespace
}  // namespace pm::json
