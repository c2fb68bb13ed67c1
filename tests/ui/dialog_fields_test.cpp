// The dialogs' field readers, start values, text functions and the parser
// of the generic command form: pure functions, no window.

#include "ui/dialogs/dialog_fields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/json/writer.h"
#include "engine/registry.h"
#include "ui/dialogs/dialog_defaults.h"
#include "ui/dialogs/dialog_text.h"
#include "ui/dialogs/document/document_dialogs.h"
#include "ui/dialogs/interface/command_form.h"
#include "ui/dialogs/styles/paragraph_style_options.h"
#include "ui/i18n/translate.h"
#include "ui_commands_fixture.h"

namespace pm {
namespace {

using test::obj;

json::Value fields_of(const std::string& text) {
  auto v = json::parse(text);
  EXPECT_TRUE(v.has_value()) << text;
  return v ? *v : json::Value();
}

TEST(DialogFieldReaders, LengthsNumbersTextsAndFlags) {
  const json::Value f = fields_of(
      R"({"n": 12, "t": "12", "mm": "210 mm", "word": "abc", "yes": true, "sp": " 3.5 ", "e": "1e3",
          "comma": "3,5", "unit": "12pt", "half": 1.5, "nul": null, "strue": "true", "inf": "-Infinity"})");
  EXPECT_EQ(dialog_field_measure(f, "n", Unit::Millimeters), 12.0);  // a JSON number is points
  // A typed bare number is in the unit the field shows.
  EXPECT_EQ(dialog_field_measure(f, "t", Unit::Picas), 144.0);
  EXPECT_NEAR(*dialog_field_measure(f, "t", Unit::Millimeters), 12 * 72 / 25.4, 1e-12);
  EXPECT_EQ(dialog_field_measure(f, "unit", Unit::Millimeters), 12.0);
  EXPECT_NEAR(*dialog_field_measure(f, "mm", Unit::Picas), 595.2755905511812, 1e-9);
  for (const char* key : {"word", "yes", "absent"})
    EXPECT_FALSE(dialog_field_measure(f, key, Unit::Points)) << key;
  EXPECT_EQ(dialog_field_number(f, "sp"), 3.5);
  EXPECT_EQ(dialog_field_number(f, "e"), 1000.0);
  EXPECT_TRUE(std::isinf(*dialog_field_number(f, "inf")));
  for (const char* key : {"comma", "unit", "word", "yes", "absent"})
    EXPECT_FALSE(dialog_field_number(f, key)) << key;
  EXPECT_EQ(dialog_field_text(f, "half"), "1.5");
  EXPECT_EQ(dialog_field_text(f, "nul"), "null");
  EXPECT_EQ(dialog_field_text(f, "absent"), "");
  EXPECT_TRUE(dialog_field_bool(f, "yes"));
  EXPECT_FALSE(dialog_field_bool(f, "strue"));
  EXPECT_EQ(json::to_compact(dialog_field_or_default(f, "absent", json::Value(7u))), "7");
  EXPECT_EQ(json::to_compact(dialog_field_or_default(f, "t", json::Value(7u))), "\"12\"");
}

TEST(DialogFieldReaders, ALengthLeftAsItOpenedGoesBackExactly) {
  const double start = 12.0;  // 4.233 mm once shown with three decimals
  json::Value f = json::Object{};
  set_dialog_field(f, "len", json::Value(format_measurement(start, Unit::Millimeters, 3)));
  EXPECT_EQ(dialog_field_length(f, "len", Unit::Millimeters, start), start);
  EXPECT_NE(dialog_field_measure(f, "len", Unit::Millimeters), start);  // the rounded text
  set_dialog_field(f, "len", json::Value("4.233"));                     // typed: read as typed
  EXPECT_NEAR(*dialog_field_length(f, "len", Unit::Millimeters, start), 4.233 * 72 / 25.4, 1e-12);
  EXPECT_FALSE(dialog_field_length(f, "absent", Unit::Millimeters, start));
}

TEST(DialogFieldReaders, ColoursOutsideTheirFormShowGrey) {
  const json::Value f =
      fields_of(R"({"red": [255, 0, 0], "two": [1, 2], "over": [300, 0, 0], "text": "red"})");
  EXPECT_EQ(dialog_field_rgb(f, "red"), (std::array<int, 3>{255, 0, 0}));
  for (const char* key : {"two", "over", "text", "absent"})
    EXPECT_EQ(dialog_field_rgb(f, key), (std::array<int, 3>{128, 128, 128})) << key;
}

TEST(DialogFieldReaders, CountsSaturate) {
  EXPECT_EQ(saturating_count(2.9), 2u);
  EXPECT_EQ(saturating_count(-3), 0u);
  EXPECT_EQ(saturating_count(std::nan("")), 0u);
  EXPECT_EQ(saturating_count(1e30), 18446744073709551615u);
}

TEST(DialogStartValues, ConstantsJoinTheOpenersFields) {
  struct Case {
    const char* id;
    const char* start;
    const char* fields;
  };
  const Case cases[] = {
      {"insertTable", R"({"columns": 6})", R"({"bodyRows":4,"columns":6,"footerRows":0,"headerRows":0})"},
      {"insertTable", R"("text")", R"({"bodyRows":4,"columns":4,"footerRows":0,"headerRows":0})"},
      {"goToPage", "null", R"({"page":"1"})"},
      {"newDocument", R"({"pages": "3"})",
       R"({"bleed":"3 mm","columns":1,"facingPages":false,"gutter":"5 mm","height":"297 mm","marginBottom":"15 mm",)"
       R"("marginInside":"15 mm","marginOutside":"15 mm","marginTop":"15 mm","pages":"3","preset":"A4",)"
       R"("primaryTextFrame":false,"width":"210 mm"})"},
      {"frameSize", R"({"width": 72, "height": "2p"})", R"({"height":"2p","width":"6p0"})"},
      {"frameSize", R"({"height": 100})", R"({"height":"8p4"})"},
      {"footnoteOptions", R"({"rule": {"on": true, "weight": 1}, "separator": "\t"})",
       R"({"rule.on":true,"rule.weight":1,"separator":"^t","tab":"numbering"})"},
      {"footnoteOptions", R"({"rule": 3, "tab": "layout", "separator": "\u2003\u2002"})",
       R"({"separator":"^m^>","tab":"layout"})"},
      {"footnoteOptions", "{}", R"({"separator":"","tab":"numbering"})"},
      {"paragraphStyleOptions", R"({"name": "Body"})", R"({"name":"Body","section":"general"})"},
      {"paragraphStyleOptions", R"({"section": "hyph"})", R"({"section":"hyph"})"},
      {"somethingElse", R"({"a": 1})", R"({"a":1})"},
      {"cmd:table.insertRow", "{}", "{}"},
  };
  for (const Case& c : cases) {
    const OpenDialog d = dialog_defaults(c.id, fields_of(c.start));
    EXPECT_EQ(d.dialog, c.id);
    EXPECT_EQ(json::to_compact(d.values), c.fields) << c.id << " " << c.start;
  }
}

TEST(DialogStartValues, PresetsAreRecognisedWithinHalfAPoint) {
  EXPECT_EQ(recognised_page_preset(612, 792), "Letter");
  EXPECT_EQ(recognised_page_preset(612.4, 792), "Letter");
  EXPECT_EQ(recognised_page_preset(612.5, 792), "Custom");
  EXPECT_EQ(recognised_page_preset(792, 612), "Custom");  // only the stored orientation
  EXPECT_EQ(recognised_page_preset(595.2755905511812, 841.8897637795277), "A4");
  EXPECT_EQ(format_measurement(kPagePresets[0].width, kPagePresets[0].unit, 3), "51p0");
  EXPECT_EQ(format_measurement(kPagePresets[9].width, kPagePresets[9].unit, 3), "36p0");  // Postcard
  EXPECT_EQ(format_measurement(kPagePresets[10].height, kPagePresets[10].unit, 3), "1080 px");
}

TEST(DialogTextFunctions, AutocorrectLines) {
  struct Case {
    const char* line;
    const char* pair;  // none when empty
  };
  const Case cases[] = {
      {"Teh \u2192 the", R"(["teh","the"])"},
      {"teh->the", R"(["teh","the"])"},
      {"a -> b \u2192 c", R"(["a -> b","c"])"},
      {"TEH \u2192 The", R"(["teh","The"])"},
      {"x \u2192 y \u2192 z", "[\"x\",\"y \u2192 z\"]"},
      {"\u2192 the", ""},
      {"teh \u2192 ", ""},
      {"no arrow here", ""},
  };
  for (const Case& c : cases) {
    std::optional<json::Value> pair = parse_autocorrect_line(c.line);
    EXPECT_EQ(pair ? json::to_compact(*pair) : std::string(), c.pair) << c.line;
  }
}

TEST(DialogTextFunctions, FiltersLowerCaseTheSearchThemselves) {
  EXPECT_TRUE(menu_entry_filter("", "Print\u2026", "file.print"));
  EXPECT_TRUE(menu_entry_filter("print", "Print\u2026", "x"));
  // Typed in capitals, the search still finds the entry.
  EXPECT_TRUE(menu_entry_filter("PRINT", "Print\u2026", "x"));
  EXPECT_TRUE(command_entry_filter("\u00c9DITION", "\u00e9dition du texte", "x"));
  EXPECT_TRUE(command_entry_filter("FILE.PR", "Imprimer", "file.print"));
  EXPECT_FALSE(command_entry_filter("export", "Print\u2026", "file.print"));
}

TEST(DialogTextFunctions, GrepPatterns) {
  EXPECT_FALSE(grep_pattern_is_invalid(""));
  EXPECT_FALSE(grep_pattern_is_invalid("\\d+(st|nd)"));
  EXPECT_TRUE(grep_pattern_is_invalid("(unclosed"));
  EXPECT_TRUE(grep_pattern_is_invalid("a\\C"));  // refused as the GREP styles refuse it
}

TEST(DialogTextFunctions, FootnoteSeparatorCodes) {
  EXPECT_EQ(footnote_separator_text("^t"), "\t");
  EXPECT_EQ(footnote_separator_text("^m^>"), "\u2003\u2002");
  EXPECT_EQ(footnote_separator_text("^^t"), "^\t");
  EXPECT_EQ(footnote_separator_text("^x"), "^x");
}

std::string describe(const std::vector<CommandArgument>& args) {
  std::string out;
  for (const CommandArgument& a : args) {
    out += a.name + (a.optional ? "?" : "") + (a.boolean ? " bool" : "") + " [" + a.description + "]";
    for (const std::string& c : a.choices) out += " |" + c;
    out += ";";
  }
  return out;
}

TEST(CommandForm, ParsesTheArgumentSynopsis) {
  struct Case {
    const char* help;
    const char* arguments;
  };
  const Case cases[] = {
      {"{where?: above|below, count? (1)} — rows", "where? [above|below] |above |below;count? [1];"},
      {"{id, at: [x,y] (spread coords; the nearest point on the path)}",
       "id [];at [[x,y] (spread coords; the nearest point on the path)];"},
      {"{on?: bool, flag: true|false, t: true, name: \"a\"|\"b\", …, id, 3d}",
       "on? bool [bool];flag bool [true|false];t bool [true];name [\"a\"|\"b\"];id [];"},
      {"no synopsis here", ""},
      {"{open, rest (runs on", "open [];rest [(runs on];"},
  };
  for (const Case& c : cases) EXPECT_EQ(describe(parse_command_arguments(c.help)), c.arguments) << c.help;
  EXPECT_EQ(humanize_argument_name("startPage"), "Start page");
  EXPECT_EQ(humanize_argument_name("where"), "Where");
  // The form's rows: Where offers —, Above and Below; Count is hinted 1.
  const auto rows = parse_command_arguments("{where?: above|below, count? (1)}");
  ASSERT_EQ(rows.size(), 2u);
  std::string where;
  for (const DialogChoice& c : command_form_choices(rows[0])) where += c.value + "=" + c.label + ";";
  EXPECT_EQ(where, "=\u2014;above=Above;below=Below;");
  EXPECT_EQ(humanize_argument_name(rows[1].name), "Count");
  EXPECT_TRUE(rows[1].choices.empty());
  EXPECT_EQ(rows[1].description, "1");
}

// Whether a hint is words a user reads, not a notation such as "0..1",
// "#rrggbb" or "{c,m,y,k}".
bool hint_is_prose(std::string_view hint) {
  if (hint.find_first_of("{}[]|\"") != std::string_view::npos) return false;
  std::size_t letters = 0;
  for (std::size_t i = 0; i < hint.size(); ++i) {
    const char c = hint[i];
    if (c >= 'a' && c <= 'z') {
      ++letters;
    } else {
      if (letters >= 3 && (c == ' ' || c == ',')) return true;
      letters = 0;
    }
  }
  return false;
}

// The generic form shows every argument of every command by its French name
// in the French interface, and every hint written in words.
TEST(CommandForm, EveryArgumentNameAndHintHasAFrenchForm) {
  std::set<std::string> missing;
  for (const CommandSpec& spec : command_registry())
    for (const CommandArgument& a : parse_command_arguments(spec.help)) {
      if (!translate(humanize_argument_name(a.name))) missing.insert(humanize_argument_name(a.name));
      if (hint_is_prose(a.description) && !translate(a.description)) missing.insert(a.description);
    }
  std::string list;
  for (const std::string& m : missing) list += "\n" + m;
  EXPECT_TRUE(missing.empty()) << missing.size() << " without French:" << list;
}

TEST(CommandForm, TypedTextsBecomeJsonArguments) {
  const auto args = parse_command_arguments("{a?, b?, c?, d?, e?, f?, g?, h?}");
  const json::Value fields = fields_of(
      R"({"a": "12", "b": " [3,4] ", "c": "true", "d": "word", "e": "\"quoted\"", "f": "   ", "g": false,
          "h": 5, "status": "old error", "other": "x"})");
  EXPECT_EQ(json::to_compact(command_form_arguments(args, fields)),
            R"({"a":12,"b":[3,4],"c":true,"d":"word","e":"\"quoted\"","g":false})");
}

TEST(ParagraphStyleChoices, DelimiterAndAlignmentRules) {
  json::Value row = fields_of(R"({"style": "Bold", "until": {"kind": "chars", "chars": ".!?"}})");
  pick_nested_until(row, "words");
  EXPECT_EQ(json::to_compact(row), R"({"style":"Bold","until":{"kind":"words"}})");
  pick_nested_until(row, "chars");
  EXPECT_EQ(json::to_compact(row), R"({"style":"Bold","until":{"chars":":","kind":"chars"}})");
  EXPECT_EQ(alignment_of(json::Value("towardsSpine")), "towardsSpine");
  EXPECT_EQ(alignment_of(fields_of(R"({"center": null})")), "center");
  EXPECT_EQ(alignment_of(json::Value("Center")), "left");
  EXPECT_EQ(alignment_of(json::Value()), "left");
}

}  // namespace
}  // namespace pm
