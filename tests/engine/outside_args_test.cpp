// Every command of the registry, with the characters a story keeps for its
// marks and with bytes that are not UTF-8 in each argument that carries text
// from outside into a story or a record: no mark comes of them beyond those
// the command makes itself, the answer counts what was replaced, and the
// document saves and reopens the same.

#include "engine/outside_args.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/base64.h"
#include "base/strings.h"
#include "base/utf8.h"
#include "color/ase.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_new.h"
#include "doc/edit/doc_pages.h"
#include "doc/story_marks.h"
#include "doc/text/outside_text.h"
#include "doc/text/story_ops.h"
#include "engine/command_error.h"
#include "engine/edit.h"
#include "engine/engine.h"
#include "engine/prefs.h"
#include "engine/registry.h"
#include "engine/runner.h"
#include "engine_fixtures.h"
#include "format/project.h"
#include "images/pixmap.h"
#include "outside_fixtures.h"
#include "support/classic_pdf.h"

namespace pm {
namespace {
// A namespace of its own: the unity build joins this file with others.
namespace outside_walk {

using json::Array;
using json::Value;
using test::obj;

std::string marks_text(std::size_t* count) { return test::marks_table_text(*count); }

// Two bytes that begin no UTF-8 character.
constexpr std::string_view kInvalidText =
    "a\xFF"
    "b\xFE"
    "c";
constexpr std::size_t kInvalidCount = 2;

// How many mark characters the saved document holds, in its stories and in
// every record: the project file's strings, counted.
std::size_t marks_in(const Value& v) {
  std::size_t n = 0;
  switch (v.kind()) {
    case json::Kind::String:
      for (auto [at, c] : utf8::chars(v.as_string())) n += is_story_mark(c) ? 1 : 0;
      return n;
    case json::Kind::Array:
      for (const Value& item : v.as_array()) n += marks_in(item);
      return n;
    case json::Kind::Object:
      for (const auto& [key, member] : v.as_object()) n += marks_in(member);
      return n;
    default:
      return 0;
  }
}

std::string saved(const Engine& engine) {
  auto bytes = write_project(*engine.active_slot()->document);
  EXPECT_TRUE(bytes.has_value()) << (bytes ? "" : bytes.error().text);
  return bytes ? *bytes : std::string();
}

std::size_t marks_held(const Engine& engine) {
  auto tree = json::parse(document_to_pretty_json(*engine.active_slot()->document));
  return tree ? marks_in(*tree) : 0;
}

struct Fixture {
  Engine engine;
  Id frame = 0;
  Id story = 0;
  std::filesystem::path dir;
};

Fixture fixture(const std::filesystem::path& dir) {
  test::OutsideFixture f = test::outside_fixture();
  return Fixture{std::move(f.engine), f.frame, f.story, dir};
}

Value ok(Engine& engine, std::string_view id, Value args) {
  auto r = run_command(engine, id, std::move(args));
  EXPECT_TRUE(r) << id << ": " << (r ? "" : fmt_command_error(r.error()));
  return r ? *r : Value();
}

void select_text(Fixture& f, std::size_t anchor, std::size_t focus) {
  TextSelection& text = *f.engine.active_slot()->selection.text;
  text.anchor = anchor;
  text.focus = focus;
}

// A picture named `name` as the program reads the name (bytes that are not
// UTF-8 mended); its path as given, `name` unmended.
std::string png_file(const std::filesystem::path& dir, std::string_view name) {
  Pixmap p;
  p.width = p.height = 2;
  p.pixels.resize(16);
  const auto bytes = encode_png(p);
  std::filesystem::create_directories(dir);
  std::ofstream out(dir / path_from_utf8(name), std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return cat(utf8_from_path(dir), "/", name);
}

enum class Carries {
  Marks,    // outside text: marks replaced, invalid UTF-8 mended
  LeftOut,  // outside text that cannot keep even U+FFFD: marks left out
  OwnText,  // the story's own text: the marks needing no record stay, invalid UTF-8 mended
  Reader,   // file bytes: the readers' table walks them
};

// One argument that carries outside text: the arguments for `text` (any
// preparation run first), and the marks the command makes of its own.
struct Carrier {
  std::string_view command;
  std::string_view argument;
  Carries carries = Carries::Marks;
  std::function<Value(Fixture&, const std::string&)> args;
  std::size_t made = 0;
  // The text names a file, whose link keeps the name as it is to find it.
  bool names_file = false;
};

Value text_arg(std::string_view key, const std::string& text) {
  return obj({{std::string(key).c_str(), text}});
}

const std::vector<Carrier>& carriers() {
  static const std::vector<Carrier> rows = {
      {"text.insert", "text", Carries::Marks,
       [](Fixture&, const std::string& t) { return text_arg("text", t); }},
      {"frame.create", "text", Carries::Marks,
       [](Fixture&, const std::string& t) {
         return obj({{"rect", Value(Array{Value(10), Value(10), Value(200), Value(200)})},
                     {"content", "text"},
                     {"text", t}});
       }},
      {"find.change", "change", Carries::Marks,
       [](Fixture&, const std::string& t) {
         return obj({{"find", "find"}, {"change", t}});
       }},
      {"footnote.insert", "text", Carries::Marks,
       [](Fixture&, const std::string& t) { return text_arg("text", t); }, 1},
      {"footnote.setText", "text", Carries::Marks,
       [](Fixture& f, const std::string& t) {
         Value made = ok(f.engine, "footnote.insert", text_arg("text", "n"));
         return obj({{"story", *made.find("story")}, {"id", *made.find("id")}, {"text", t}});
       }},
      {"endnote.insert", "text", Carries::Marks,
       [](Fixture&, const std::string& t) { return text_arg("text", t); }, 1},
      {"endnote.edit", "text", Carries::Marks,
       [](Fixture& f, const std::string& t) {
         Value made = ok(f.engine, "endnote.insert", text_arg("text", "n"));
         return obj({{"story", *made.find("story")}, {"id", *made.find("id")}, {"text", t}});
       }},
      {"note.new", "text", Carries::Marks, [](Fixture&, const std::string& t) { return text_arg("text", t); },
       1},
      {"note.edit", "text", Carries::Marks,
       [](Fixture& f, const std::string& t) {
         Value made = ok(f.engine, "note.new", text_arg("text", "n"));
         return obj({{"story", *made.find("story")}, {"id", *made.find("id")}, {"text", t}});
       }},
      {"object.caption", "text", Carries::Marks,
       [](Fixture& f, const std::string& t) {
         return obj({{"text", t}, {"ids", Value(Array{Value(f.frame)})}});
       }},
      {"type.onPath", "text", Carries::Marks,
       [](Fixture& f, const std::string& t) {
         Value made = ok(
             f.engine, "line.create",
             obj({{"a", Value(Array{Value(50), Value(500)})}, {"b", Value(Array{Value(300), Value(500)})}}));
         return obj({{"id", *made.find("id")}, {"text", t}});
       }},
      {"type.ruby", "text", Carries::Marks,
       [](Fixture& f, const std::string& t) {
         select_text(f, 0, 4);
         return text_arg("text", t);
       }},
      {"variables.define", "text", Carries::Marks,
       [](Fixture&, const std::string& t) {
         return obj({{"name", "V"}, {"type", "custom"}, {"text", t}});
       }},
      {"toc.generate", "title", Carries::Marks,
       [](Fixture& f, const std::string& t) {
         const std::string style = f.engine.active_slot()->document->styles->paragraph.front().name;
         return obj({{"styles", Value(Array{Value(style)})}, {"title", t}});
       }},
      {"kestrova.insertToc", "title", Carries::Marks,
       [](Fixture& f, const std::string& t) {
         ok(f.engine, "style.paragraph.create", obj({{"name", "Heading 1"}}));
         return text_arg("title", t);
       }},
      {"index.addReference", "topics[]", Carries::Marks,
       [](Fixture&, const std::string& t) {
         return obj({{"topics", Value(Array{Value(t)})}});
       },
       1},
      {"index.addReference", "topic", Carries::Marks,
       [](Fixture&, const std::string& t) { return text_arg("topic", t); }, 1},
      {"index.generate", "title", Carries::Marks,
       [](Fixture& f, const std::string& t) {
         ok(f.engine, "index.addReference", obj({{"topics", Value(Array{Value("a")})}}));
         return text_arg("title", t);
       }},
      {"spelling.change", "to", Carries::Marks,
       [](Fixture& f, const std::string& t) {
         return obj({{"story", Value(f.story)}, {"start", Value(0)}, {"end", Value(4)}, {"to", t}});
       }},
      {"data.placeholder.add", "field", Carries::Marks,
       [](Fixture& f, const std::string& t) {
         // The source's field of that name, as its reader mends it.
         ok(f.engine, "data.source.select",
            obj({{"bytes", Value(base64_encode(utf8::sanitize(t) + "\nv\n"))}, {"name", "d.csv"}}));
         return text_arg("field", t);
       }},
      {"kestrova.importImages", "paths[]", Carries::Marks,
       [](Fixture& f, const std::string& t) {
         return obj({{"paths", Value(Array{Value(png_file(f.dir, t + ".png"))})}, {"titles", Value(true)}});
       },
       0, true},
      {"kestrova.updateImageReferences", "text", Carries::Marks,
       [](Fixture& f, const std::string& t) {
         const double margin = 12.7;  // mm
         ok(f.engine, "kestrova.newFromTemplate",
            obj({{"template", "vierge"},
                 {"layout", Value(false)},
                 {"margins", Value(Array{Value(margin), Value(margin), Value(margin), Value(margin)})}}));
         ok(f.engine, "kestrova.importImages",
            obj({{"paths", Value(Array{Value(png_file(f.dir, "p.png"))})}, {"imageToc", Value(true)}}));
         return text_arg("text", t);
       }},
      {"edit.paste", "text", Carries::Marks,
       [](Fixture&, const std::string& t) { return text_arg("text", t); }},
      {"edit.pasteWithoutFormatting", "text", Carries::Marks,
       [](Fixture&, const std::string& t) { return text_arg("text", t); }},
      {"edit.pasteInPlace", "text", Carries::Marks,
       [](Fixture& f, const std::string& t) {
         // Available once something was copied here.
         select_text(f, 0, 4);
         ok(f.engine, "edit.copy", Value(json::Object{}));
         select_text(f, 13, 13);
         return text_arg("text", t);
       }},
      {"data.merge", "csv", Carries::Marks,
       [](Fixture&, const std::string& t) {
         return obj({{"csv", "Name\n" + t + "\n"}});
       }},
      {"table.setCell", "text", Carries::Marks,
       [](Fixture& f, const std::string& t) {
         ok(f.engine, "table.insert", obj({{"rows", Value(1)}, {"cols", Value(1)}}));
         return text_arg("text", t);
       }},
      {"story.setText", "text", Carries::OwnText,
       [](Fixture& f, const std::string& t) {
         return obj({{"story", Value(f.story)}, {"text", t}});
       }},
      {"story.replaceRange", "text", Carries::OwnText,
       [](Fixture& f, const std::string& t) {
         return obj({{"story", Value(f.story)}, {"start", Value(0)}, {"end", Value(4)}, {"text", t}});
       }},
      {"file.place", "base64", Carries::Reader, nullptr},
      {"file.openBytes", "base64", Carries::Reader, nullptr},
      {"file.openIdml", "base64", Carries::Reader, nullptr},
      {"file.open", "path", Carries::Reader, nullptr},
      {"data.source.select", "bytes", Carries::Reader, nullptr},
      {"file.importXml", "text", Carries::Reader, nullptr},
  };
  return rows;
}

// endnote.options' texts go into the endnote story: each is a row of its own.
std::vector<Carrier> all_carriers() {
  std::vector<Carrier> rows = carriers();
  for (std::string_view option : {"prefix", "suffix", "heading", "separator"})
    rows.push_back({"endnote.options", option, Carries::Marks, [option](Fixture& f, const std::string& t) {
                      ok(f.engine, "endnote.insert", text_arg("text", "n"));
                      return text_arg(option, t);
                    }});
  return rows;
}

std::vector<std::string> warnings_of(const Value& answer) {
  std::vector<std::string> out;
  if (const Value* list = answer.is_object() ? answer.find("warnings") : nullptr; list && list->is_array())
    for (const Value& w : list->as_array())
      if (w.is_string()) out.push_back(w.as_string());
  return out;
}

bool says(const std::vector<std::string>& warnings, const std::string& text) {
  return std::find(warnings.begin(), warnings.end(), text) != warnings.end();
}

class OutsideArguments : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           cat("pm-outside-args-", static_cast<std::int64_t>(::getpid()), "-",
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

// The arguments a command's description in the registry names, as paths
// ("attrs.fontFamily", an array's items standing where it stands): the
// names at the members' places of its first {…}, past quotes, parentheses
// and arrays of plain values. `words`, where given, takes the words that
// describe each ("paths: [file paths]": "file paths").
std::vector<std::string> described_arguments(std::string_view help,
                                             std::map<std::string, std::string>* words = nullptr) {
  std::vector<std::string> out;
  std::string current;  // the member the words describe
  const std::size_t open = help.find('{');
  if (open == std::string_view::npos) return out;
  std::vector<std::string> prefix;  // the member each open brace belongs to
  std::string last;                 // the member named last at this depth
  bool at_member = true;            // whether a name here names a member
  bool after_member = false;        // whether the last word named one
  int brackets = 0;                 // arrays of plain values, skipped
  std::vector<int> brackets_at;     // arrays open when each brace opened
  const auto is_name = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  for (std::size_t i = open + 1; i < help.size();) {
    const char c = help[i];
    if (c == '"') {
      const std::size_t end = help.find('"', i + 1);
      i = end == std::string_view::npos ? help.size() : end + 1;
    } else if (c == '(') {
      int depth = 0;
      for (; i < help.size(); ++i) {
        depth += help[i] == '(' ? 1 : help[i] == ')' ? -1 : 0;
        if (depth == 0) break;
      }
      ++i;
    } else if (c == '[') {
      ++brackets, ++i;
    } else if (c == ']') {
      --brackets, ++i;
    } else if (c == '{') {
      prefix.push_back(last);
      brackets_at.push_back(brackets);
      brackets = 0;
      at_member = true, after_member = false, ++i;
    } else if (c == '}') {
      if (prefix.empty()) break;
      last = prefix.back();
      prefix.pop_back();
      brackets = brackets_at.back();
      brackets_at.pop_back();
      at_member = false, after_member = false, ++i;
    } else if (c == ',') {
      if (brackets == 0) at_member = true;
      after_member = false, ++i;
    } else if (c == '|' || c == '/' || c == '+') {
      // "path | base64", "xRelative?/yRelative?": another member; "n|null"
      // after a colon: another value.
      if (brackets == 0) at_member = after_member;
      ++i;
    } else if (c == ':') {
      at_member = after_member = false, ++i;
    } else if (is_name(c)) {
      std::size_t end = i;
      while (end < help.size() && is_name(help[end])) ++end;
      // "paths: [file paths] | folder: path": a member named after a value.
      const bool named = end < help.size() && (help[end] == ':' || help[end] == '?');
      if (brackets == 0 && !at_member && named && i >= 2 && help.substr(i - 2, 2) == "| ") at_member = true;
      if (at_member && brackets == 0) {
        at_member = false, after_member = true;
        last = std::string(help.substr(i, end - i));
        std::string path;
        for (const std::string& step : prefix)
          if (!step.empty()) path += step + ".";
        out.push_back(path + last);
        current = out.back();
      } else if (words && !current.empty()) {
        (*words)[current] += cat(" ", help.substr(i, end - i));
      }
      i = end;
    } else {
      ++i;
    }
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// What the registry says a command takes: its description's members, and
// for the preferences the members of the record they set.
std::vector<std::string> arguments_of(const CommandSpec& spec) {
  std::vector<std::string> out = described_arguments(spec.help);
  if (spec.id == "prefs.set") {
    const Value prefs = json::to_value(Prefs{});
    for (const auto& [key, value] : prefs.as_object()) out.push_back(key);
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// The members a command's description in the registry requires, with the
// words that describe each: the members of its first {…} not marked "?"
// (of "a: … | b: …", either).
struct Required {
  std::vector<std::string> names;  // the member, then those that may stand for it
  std::string words;
};
std::vector<Required> required_members(std::string_view help) {
  std::vector<Required> out;
  const std::size_t open = help.find('{');
  if (open == std::string_view::npos) return out;
  const auto take = [&](std::string piece) {
    // "a: … | b: …": b stands for a too, and is named after a's words.
    std::vector<std::string> names;
    std::string words;
    bool optional = false;
    for (std::size_t from = 0; from <= piece.size();) {
      const std::size_t bar = std::min(piece.find(" | ", from), piece.size());
      const std::string one = piece.substr(from, bar - from);
      from = bar + 3;
      const std::size_t start = one.find_first_not_of(' ');
      if (start == std::string::npos) continue;
      std::size_t end = start;
      while (end < one.size() && (std::isalnum(static_cast<unsigned char>(one[end])) || one[end] == '_'))
        ++end;
      const bool member = end > start && (end == one.size() || one[end] == ':' || one[end] == '?' ||
                                          one[end] == ' ' || one[end] == '(');
      if (!member) {
        if (names.empty()) return;
        continue;  // another value of the member before: "\"Heads\" | \"\""
      }
      optional = optional || (end < one.size() && one[end] == '?');
      if (names.empty()) {
        const std::size_t colon = one.find(':', end);
        words = colon == std::string::npos ? "" : one.substr(colon + 1);
      }
      names.push_back(one.substr(start, end - start));
    }
    if (!names.empty() && !optional) out.push_back({names, words});
  };
  std::string piece;
  int depth = 0;
  for (std::size_t i = open + 1; i < help.size(); ++i) {
    const char c = help[i];
    if (c == '"') {
      const std::size_t end = std::min(help.find('"', i + 1), help.size() - 1);
      piece += help.substr(i, end - i + 1);
      i = end;
      continue;
    }
    if (depth == 0 && (c == ',' || c == '}')) {
      take(std::exchange(piece, std::string()));
      if (c == '}') break;
      continue;
    }
    depth += (c == '{' || c == '[' || c == '(') ? 1 : (c == '}' || c == ']' || c == ')') ? -1 : 0;
    piece += c;
  }
  return out;
}

// The value holding `text` at `path`: {"a": {"b": text}} for "a.b".
Value value_at(std::string_view path, const std::string& text) {
  const std::size_t dot = path.find('.');
  if (dot == std::string_view::npos) return text_arg(path, text);
  return obj({{std::string(path.substr(0, dot)).c_str(), value_at(path.substr(dot + 1), text)}});
}

// Adds to `doc` a record of every kind an argument may name, each named
// `name` (that it differs from its twins, `shade` makes it look different too).
void name_every_kind(Document& doc, const std::string& name, std::uint8_t shade = 0) {
  for (int k = 1; k < static_cast<int>(RecordName::Count); ++k) {
    switch (static_cast<RecordName>(k)) {
      case RecordName::None:
      case RecordName::Count:
        break;
      case RecordName::Swatch:
        doc.swatches.push_back(
            Swatch{name, SwatchColor{Color{Rgb{shade / 4.0f, 0, 0}}, ColorType::Spot}, false, true, false});
        break;
      case RecordName::ColorGroup:
        doc.colorGroups.push_back(ColorGroup{name, {}});
        break;
      case RecordName::ParagraphStyle: {
        ParagraphStyle style = styles_mut(doc).paragraph.front();
        style.name = name;
        style.para.leftIndent = shade;
        styles_mut(doc).paragraph.push_back(std::move(style));
        break;
      }
      case RecordName::CharacterStyle: {
        CharacterStyle style;
        style.name = name;
        styles_mut(doc).character.push_back(std::move(style));
        break;
      }
      case RecordName::ObjectStyle: {
        ObjectStyle style;
        style.name = name;
        styles_mut(doc).object.push_back(std::move(style));
        break;
      }
      case RecordName::CellStyle: {
        CellStyle style;
        style.name = name;
        styles_mut(doc).cell.push_back(std::move(style));
        break;
      }
      case RecordName::TableStyle: {
        TableStyle style;
        style.name = name;
        styles_mut(doc).table.push_back(std::move(style));
        break;
      }
      case RecordName::Condition:
        doc.conditions.push_back(Condition{name, {shade, 0, 0}, true});
        break;
      case RecordName::Layer: {
        Layer layer = doc.layers.front();
        layer.id = ++doc.nextId;
        layer.name = name;
        doc.layers.push_back(std::move(layer));
        break;
      }
      case RecordName::Article: {
        Article article;
        article.name = name;
        doc.articles.push_back(std::move(article));
        break;
      }
      case RecordName::NumberedList:
        doc.settings.lists.push_back(NumberedList{name, true});
        break;
      case RecordName::XmlTag:
        doc.xml.tags.push_back(XmlTag{name, {shade, 0, 0}});
        break;
      case RecordName::StrokeStyle: {
        StrokeStyleDef style;
        style.name = name;
        doc.strokeStyles.push_back(std::move(style));
        break;
      }
      case RecordName::CompositeFont: {
        CompositeFont font;
        font.name = name;
        styles_mut(doc).compositeFonts.push_back(std::move(font));
        break;
      }
      case RecordName::TextVariable:
        doc.textVariables.push_back(TextVariable{name, VarCustom{"v"}, "", ""});
        break;
      case RecordName::XrefFormat:
        doc.xrefFormats.push_back(XrefFormat{name, "<pageNum />"});
        break;
      case RecordName::Parent: {
        auto made = new_parent_spread(doc, name, "Parent", 1, 12, Margins{});
        ASSERT_TRUE(made);
        break;
      }
    }
  }
}

// Every row of the door names an argument the registry describes, and every
// argument described is outside text unless a row names it: sent a mark, it
// comes out replaced. A row for an argument no command describes, or an
// argument added without its description, fails here.
TEST_F(OutsideArguments, EveryCommandHasARow) {
  std::map<std::string_view, std::vector<std::string>> described;
  std::size_t arguments = 0;
  for (const CommandSpec& spec : command_registry()) {
    described[spec.id] = arguments_of(spec);
    arguments += described[spec.id].size();
  }
  EXPECT_GT(arguments, 1000u) << "the descriptions are read";
  // An argument its description calls a path, a file or a folder finds a
  // file by its name as given: a row keeps it.
  constexpr std::string_view kFileWords[] = {"path", "paths", "file", "files", "folder", "folders"};
  std::size_t paths = 0;
  for (const CommandSpec& spec : command_registry()) {
    std::map<std::string, std::string> words;
    described_arguments(spec.help, &words);
    for (const std::string& path : described[spec.id]) {
      // Its name says so ("path", "folder"), or the first word of what
      // describes it ("dir: folder to create", "paths: [file paths]").
      const std::string step = path.substr(path.rfind('.') + 1);
      if (step == "id" || step == "ids") continue;  // an item's number ("id: path")
      const std::string said = words[path].substr(0, words[path].find(' ', 1));
      const bool names_file =
          std::any_of(std::begin(kFileWords), std::end(kFileWords),
                      [&](std::string_view word) { return step == word || said == cat(" ", word); });
      if (!names_file) continue;
      ++paths;
      EXPECT_TRUE(std::any_of(own_text_arguments().begin(), own_text_arguments().end(),
                              [&](const auto& row) {
                                return row.command == spec.id && row.path == path && row.why == OwnText::Path;
                              }))
          << spec.id << " " << path << ": a file's name without a row that keeps it";
    }
  }
  EXPECT_GT(paths, 40u);
  // Rows lie together by command, each naming a described argument.
  std::set<std::string_view> seen;
  std::string_view previous;
  for (const OwnTextArgument& row : own_text_arguments()) {
    if (row.command != previous) {
      EXPECT_TRUE(seen.insert(row.command).second) << row.command << ": its rows are apart";
      previous = row.command;
    }
    const auto found = described.find(row.command);
    ASSERT_NE(found, described.end()) << row.command << " is in no registry";
    EXPECT_TRUE(std::find(found->second.begin(), found->second.end(), row.path) != found->second.end())
        << row.command << " " << row.path << ": the registry describes no such argument";
  }
  // A record's name is kept only while a record holds it as it is.
  const std::string mark = "a\uE00Ab";
  Document holding = document_new(NewDocumentOptions{});
  name_every_kind(holding, mark);
  for (const auto& [command, paths] : described)
    for (const std::string& path : paths) {
      std::vector<const OwnTextArgument*> rows;
      for (const OwnTextArgument& row : own_text_arguments())
        if (row.command == command && row.path == path) rows.push_back(&row);
      const bool record = !rows.empty() && std::all_of(rows.begin(), rows.end(), [](const auto* row) {
        return row->why == OwnText::Record || row->why == OwnText::MayName;
      });
      for (const Document* doc :
           {static_cast<const Document*>(nullptr), static_cast<const Document*>(&holding)}) {
        const bool own = !rows.empty() && (!record || doc);
        Value args = value_at(path, mark);
        const OutsideTextMends mends = mend_command_arguments(doc, command, args);
        EXPECT_EQ(mends.marks, own ? 0u : 1u) << command << " " << path;
        EXPECT_EQ(args, value_at(path, own ? mark : std::string("a\uFFFDb"))) << command << " " << path;
      }
    }
}

// A document where every kind of record an argument may name holds one
// named with a mark, beside its twin named with U+FFFD in the mark's place
// (as a reader or an older program made them).
const std::string kMarked = "Qq\uE00AN";
const std::string kTwin = "Qq\uFFFDN";

Fixture twin_fixture(const std::filesystem::path& dir) {
  Fixture f = fixture(dir);
  Document doc = clone_document(*f.engine.active_slot()->document);
  name_every_kind(doc, kMarked, 1);
  name_every_kind(doc, kTwin, 2);
  name_every_kind(doc, "Plain", 3);
  f.engine.active_slot()->document = share(std::move(doc));
  return f;
}

// What a document holds of `name`: the records so named, and how many
// other strings name it.
struct Footprint {
  std::multiset<std::string> records;
  std::size_t uses = 0;
  friend bool operator==(const Footprint&, const Footprint&) = default;
};

void add_footprint(const Value& v, const std::string& name, Footprint& out) {
  if (v.is_string()) {
    out.uses += v.as_string() == name ? 1 : 0;
  } else if (v.is_array()) {
    for (const Value& item : v.as_array()) add_footprint(item, name, out);
  } else if (v.is_object()) {
    bool named = false;
    for (const auto& [key, member] : v.as_object()) {
      // A record's own name, and text that merely reads so, are no use.
      if (key == "name" || key == "prefix" || key == "text") {
        named = named || (key != "text" && member.is_string() && member.as_string() == name);
        if (member.is_string()) continue;
      }
      add_footprint(member, name, out);
    }
    if (named) out.records.insert(json::to_compact(v));
  }
}

Footprint footprint(const Engine& engine, const std::string& name) {
  Footprint out;
  if (auto tree = json::parse(document_to_pretty_json(*engine.active_slot()->document)))
    add_footprint(*tree, name, out);
  return out;
}

// Sets the member at `path` (steps joined by dots) of `args` to `text`: in
// each item of an array on the way, and as the one item of an array there.
void set_at(Value& args, std::string_view path, const std::string& text) {
  if (args.is_array()) {
    for (Value& item : args.as_array()) set_at(item, path, text);
    return;
  }
  if (!args.is_object()) args = Value(json::Object{});
  const std::size_t dot = path.find('.');
  const std::string key(path.substr(0, dot));
  Value inner = args.find(key) ? *args.find(key) : Value(json::Object{});
  if (dot != std::string_view::npos)
    set_at(inner, path.substr(dot + 1), text);
  else
    inner = inner.is_array() ? Value(Array{Value(text)}) : Value(text);
  args.as_object().insert_or_assign(key, std::move(inner));
}

Id layer_named(const Fixture& f, const std::string& name) {
  for (const Layer& layer : f.engine.active_slot()->document->layers)
    if (layer.name == name) return layer.id;
  return 0;
}

// Whether the registry's words for an argument name a kind of record
// ("swatch name", "paragraph style"), so that the walk must reach it.
bool names_a_kind(const std::string& words) {
  if (words.find(" id") != std::string::npos) return false;  // "[layer ids]": numbers
  for (std::string_view kind : {"swatch", "style", "condition", "layer", "article", "list", "tag", "variable",
                                "format", "parent", "group", "font"})
    if (words.find(kind) != std::string::npos) return true;
  return false;
}

// What makes a command act on the record named that neither the registry's
// availability check nor its description's required members say: a use of
// the record (an item or text that bears it, a cross-reference to set), or
// an option to change. The rest of what a command needs the walk takes from
// the registry (needs_of).
Value acting_on(Fixture& f, std::string_view command, std::string_view path) {
  const Value frame(Array{Value(f.frame)});
  using Need = std::function<Value(Fixture&, std::string_view)>;
  const std::map<std::string_view, Need> rows = {
      {"object.dropShadow",
       [&](Fixture&, auto) {
         return obj({{"on", Value(true)}});
       }},
      {"object.qrCode",
       [](Fixture&, auto) {
         return obj({{"rect", Value(Array{Value(400), Value(400), Value(500), Value(500)})}});
       }},
      {"article.add",
       [&](Fixture&, auto) {
         return obj({{"ids", frame}});
       }},
      {"article.remove",
       [&](Fixture& g, auto) {
         ok(g.engine, "article.add", obj({{"name", kMarked}, {"ids", frame}}));
         return obj({{"ids", frame}});
       }},
      {"article.options",
       [](Fixture&, auto) {
         return obj({{"export", Value(false)}});
       }},
      {"condition.options",
       [](Fixture&, auto) {
         return obj({{"visible", Value(false)}});
       }},
      {"style.exportTag",
       [](Fixture&, auto) {
         return obj({{"tag", "h1"}});
       }},
      {"style.paragraph.edit",
       [](Fixture&, std::string_view at) {
         return at == "name" ? obj({{"rename", "Renamed"}}) : Value(json::Object{});
       }},
      {"style.character.edit",
       [](Fixture&, auto) {
         return obj({{"chars", obj({{"tracking", Value(20)}})}});
       }},
      {"style.paragraph.delete",
       [](Fixture& g, std::string_view at) {
         if (at == "name") return Value(json::Object{});
         ok(g.engine, "style.paragraph.create", obj({{"name", "Gone"}}));
         ok(g.engine, "style.paragraph.apply", obj({{"name", "Gone"}}));
         return obj({{"name", "Gone"}});
       }},
      {"style.compositeFont.set",
       [](Fixture&, auto) {
         return obj({{"entries", Value(Array{obj({{"characters", ""}, {"family", "Noto Sans"}})})}});
       }},
      {"ink.options",
       [](Fixture& g, std::string_view at) {
         if (at == "ink") return obj({{"toProcess", Value(true)}});
         ok(g.engine, "swatch.create", obj({{"name", "Spot"}, {"color", "#ff0000"}, {"spot", Value(true)}}));
         return obj({{"ink", "Spot"}});
       }},
      {"swatch.moveToGroup",
       [](Fixture&, std::string_view at) {
         return at == "group" ? obj({{"swatches", Value(Array{Value(kMarked)})}})
                              : obj({{"swatches", Value(Array{})}, {"group", kMarked}});
       }},
      {"style.cell.edit",
       [](Fixture&, auto) {
         return obj({{"vj", "center"}});
       }},
      {"style.table.edit",
       [](Fixture&, auto) {
         return obj({{"spaceBefore", Value(4)}});
       }},
      {"find.objects",
       [&](Fixture& g, std::string_view at) {
         if (at == "layer")
           ok(g.engine, "object.setLayer", obj({{"layer", Value(layer_named(g, kMarked))}, {"ids", frame}}));
         else
           ok(g.engine, at == "fill" ? "object.fill" : "object.stroke",
              obj({{"swatch", kMarked}, {"ids", frame}}));
         return Value(json::Object{});
       }},
      {"find.changeObjects",
       [](Fixture&, auto) {
         return obj({{"kind", "text"}});
       }},
      {"variables.define",
       [](Fixture&, std::string_view at) {
         return at == "name" ? obj({{"text", "w"}}) : obj({{"name", "RH"}, {"type", "runningHeader"}});
       }},
      {"toc.generate",
       [](Fixture&, std::string_view at) {
         return at == "styles" ? obj({{"styles", Value(Array{})}})
                               : obj({{"entries", Value(Array{obj({{"level", Value(1)}})})}});
       }},
      {"toc.entries",
       [](Fixture& g, std::string_view at) {
         ok(g.engine, "style.paragraph.apply", obj({{"name", kMarked}}));
         return at == "styles" ? obj({{"styles", Value(Array{})}}) : obj({{"entries", Value(Array{})}});
       }},
      {"xref.insert",
       [](Fixture&, auto) {
         return obj({{"paragraph", "find"}});
       }},
      {"xref.setFormat",
       [](Fixture& g, auto) {
         ok(g.engine, "xref.insert", obj({{"paragraph", "find"}}));
         return Value(json::Object{});
       }},
      {"kestrova.importImages",
       [](Fixture& g, auto) {
         // The table needs a page with room for it.
         Document doc = clone_document(*g.engine.active_slot()->document);
         Page& page = make_mut(doc.spreads.front()).pages.front();
         page.width = 612, page.height = 792;
         g.engine.active_slot()->document = share(std::move(doc));
         return obj({{"imageToc", Value(true)}});
       }},
      {"object.layerOptions",
       [](Fixture& g, auto) {
         // A placed PDF, whose layers the names are.
         Document doc = clone_document(*g.engine.active_slot()->document);
         Asset asset;
         asset.id = issue_id(doc);
         asset.mime = "application/pdf";
         const std::string pdf =
             test::classic_pdf({"<</Type/Catalog/Pages 2 0 R>>", "<</Type/Pages/Kids[3 0 R]/Count 1>>",
                                "<</Type/Page/Parent 2 0 R/MediaBox[0 0 100 100]>>"});
         asset.bytes = share(Bytes(pdf.begin(), pdf.end()));
         Item item =
             new_item(issue_id(doc), doc.layers.front().id, Shape::Rectangle, rect_path({0, 0, 50, 50}));
         Graphic graphic;
         graphic.asset = asset.id;
         item.content = graphic;
         doc.assets.insert_or_assign(asset.id, share(std::move(asset)));
         const Id id = item.id;
         EXPECT_TRUE(insert_item(doc, SpreadList::Doc, 0, std::move(item)));
         g.engine.active_slot()->document = share(std::move(doc));
         return obj({{"ids", Value(Array{Value(id)})}});
       }},
  };
  const auto found = rows.find(command);
  return found == rows.end() ? Value(json::Object{}) : found->second(f, path);
}

// A value for a member the registry's description requires, from its name
// and its words: the fixture's frame, story or first page, a picture file,
// the first of the values it lists, an empty list or object of the kind it
// shows, else "Plain", which a record of every kind bears.
Value required_value(const Fixture& f, const std::string& member, std::string words) {
  const std::size_t start = words.find_first_not_of(' ');
  words = start == std::string::npos ? std::string() : words.substr(start);
  if (member == "ids") return Value(Array{Value(f.frame)});
  if (member == "id" || member == "frame") return Value(f.frame);
  if (member == "story") return Value(f.story);
  if (member == "index" || member == "para" || member == "page") return Value(0);
  if (member == "pages") return Value(Array{Value(0)});
  if (member == "to" || member == "rename") return Value("Renamed");
  if (words.find("file path") != std::string::npos) return Value(Array{Value(png_file(f.dir, "needed.png"))});
  if (words.starts_with("[{") || words.starts_with('{')) {
    // An object of its own required members.
    json::Object inner;
    for (const Required& member : required_members(words.substr(words.find('{'))))
      inner.insert_or_assign(member.names.front(), required_value(f, member.names.front(), member.words));
    if (words.starts_with('{')) return Value(std::move(inner));
    return Value(Array{Value(std::move(inner))});
  }
  if (words.starts_with('[')) return Value(Array{});
  std::string first = words.substr(0, std::min(words.find('|'), words.find(' ')));
  if (first.size() >= 2 && first.front() == '"' && first.back() == '"')
    return Value(first.substr(1, first.size() - 2));
  if (words.find('|') != std::string::npos && !first.empty() && first != "null") return Value(first);
  return Value("Plain");
}

// What the command needs beside the name at `path`, taken from the
// registry: a state of the fixture its availability check accepts (the
// first of a range of the story's words selected, the frame selected, the
// caret in a table cell), and a value for every member its description
// requires; then what makes it act on the record (acting_on).
Value needs_of(Fixture& f, const CommandSpec& spec, std::string_view path) {
  DocSlot& slot = *f.engine.active_slot();
  select_text(f, 0, 4);
  if (!spec.available(f.engine)) {
    const Selection text = clone_selection(slot.selection);
    slot.selection.text.reset();
    slot.selection.items = {f.frame};
    if (!spec.available(f.engine)) {
      slot.selection = clone_selection(text);
      select_text(f, 13, 13);
      ok(f.engine, "table.insert", obj({{"rows", Value(1)}, {"cols", Value(1)}}));
    }
  }
  Value args = acting_on(f, spec.id, path);
  for (const Required& member : required_members(spec.help)) {
    const std::string& first = member.names.front();
    const bool given = std::any_of(member.names.begin(), member.names.end(), [&](const std::string& name) {
      return (name != first && name == path) || path.starts_with(name + ".") || args.find(name);
    });
    // The member named is given too, so that the name takes its form ("names: [style names]").
    if (!given) args.as_object().insert_or_assign(first, required_value(f, first, member.words));
  }
  return args;
}

// Every argument the registry describes, given the name of a record of every
// kind in a document that holds it beside its twin: the twin is left as it
// was and no more or less used. An argument a row names as naming a record
// edits the record named, answers it, or refuses naming it; given a name no
// record holds it refuses, or makes a record of that name. An argument that
// names a record without its row reaches the twin, and fails here where it
// changes the twin or its command checks the name (one that stores any name
// unchecked reads as text kept as given).
TEST_F(OutsideArguments, EveryRecordIsFoundByTheNameAsGiven) {
  std::filesystem::create_directories(dir_);
  const std::filesystem::path was = std::filesystem::current_path();
  std::size_t walked = 0, records = 0;
  for (const CommandSpec& spec : command_registry()) {
    if (spec.id == "file.print") continue;
    std::map<std::string, std::string> words;
    described_arguments(spec.help, &words);
    for (const std::string& path : arguments_of(spec)) {
      std::vector<RecordName> kinds;
      for (const OwnTextArgument& row : own_text_arguments())
        if (row.command == spec.id && row.path == path &&
            (row.why == OwnText::Record || row.why == OwnText::MayName))
          kinds.push_back(row.names);
      const std::string what = cat(spec.id, " ", path);
      const std::filesystem::path here = dir_ / cat(walked++);
      std::filesystem::create_directories(here);
      std::filesystem::current_path(here);
      // A fixture of its own, the command's needs met, then the name given.
      Footprint twin, marked;
      const auto run = [&](const std::string& name, const std::string& folder, Fixture& f) {
        f = twin_fixture(here / folder);
        Value args = needs_of(f, spec, path);
        if (!name.empty()) set_at(args, path, name);
        twin = footprint(f.engine, kTwin);
        marked = footprint(f.engine, kMarked);
        const std::string before = document_to_pretty_json(*f.engine.active_slot()->document);
        const std::size_t docs = f.engine.docs.size();
        CommandResult r = run_command(f.engine, spec.id, std::move(args));
        const bool same_document = f.engine.active_slot() && f.engine.docs.size() == docs;
        const bool changed =
            same_document && document_to_pretty_json(*f.engine.active_slot()->document) != before;
        return std::make_tuple(std::move(r), same_document, changed);
      };
      Fixture f;
      auto [r, same_document, changed] = run(kMarked, "marked", f);
      const std::string answer = r ? json::to_compact(*r) : fmt_command_error(r.error());
      if (!same_document) continue;
      const Footprint twin_before = twin, marked_before = marked;
      // A command refused as it is without the name never read it: what it
      // needs is missing, and the walk would pass whatever it did with it.
      if (!r && (!kinds.empty() || names_a_kind(words[path]))) {
        Fixture without;
        auto [absent, absent_same, absent_changed] = run("", "without", without);
        EXPECT_TRUE(absent || fmt_command_error(absent.error()) != answer)
            << what << ": refused for what it lacks beside the name: " << answer;
      }
      const Footprint twin_after = footprint(f.engine, kTwin);
      EXPECT_TRUE(std::includes(twin_after.records.begin(), twin_after.records.end(),
                                twin_before.records.begin(), twin_before.records.end()))
          << what << ": the twin changed: " << answer;
      if (twin_after.uses != twin_before.uses) {
        // Text kept as given reads as the twin's name; a name no record
        // holds, kept as well, shows it.
        Fixture free;
        run("Zz free", "free", free);
        EXPECT_TRUE(kinds.empty() && footprint(free.engine, "Zz free").uses > 0)
            << what << ": the twin's uses changed: " << answer;
      }
      if (kinds.empty()) continue;
      ++records;
      if (!r) {
        EXPECT_NE(answer.find(kMarked), std::string::npos)
            << what << ": refused without naming it: " << answer;
      } else if (footprint(f.engine, kMarked) == marked_before && !changed &&
                 answer.find(kMarked) == std::string::npos) {
        // A query: it answers otherwise for the twin.
        Fixture g;
        auto [by_twin, twin_same, twin_changed] = run(kTwin, "twin", g);
        EXPECT_TRUE(!by_twin || json::to_compact(*by_twin) != answer)
            << what << ": answered as done with nothing done: " << answer;
      }
      // A name no record holds: refused by the door where the command acts on
      // the record; where it names a record to refer to or to make, the
      // command's own words hold.
      if (std::none_of(own_text_arguments().begin(), own_text_arguments().end(), [&](const auto& row) {
            return row.command == spec.id && row.path == path && row.why == OwnText::Record;
          }))
        continue;
      Fixture g;
      auto [none, none_same, none_changed] = run("Nobody\uE00Aholds", "unknown", g);
      const bool made = std::any_of(kinds.begin(), kinds.end(), [&](RecordName kind) {
        return none_same && document_holds_name(*g.engine.active_slot()->document, kind, "Nobody\uFFFDholds");
      });
      EXPECT_TRUE(!none || made) << what << ": a name no record holds answered " << json::to_compact(*none);
    }
  }
  std::filesystem::current_path(was);
  EXPECT_GT(records, 80u);
}

// A paragraph style, a swatch and a condition named with a mark (as an
// older program or a reader made them) beside twins named with U+FFFD, and
// a swatch so named in an .ase file: each command by the listed name reaches
// that record and leaves the twin; a name no record holds is refused.
TEST_F(OutsideArguments, ARecordIsReachedByTheNameTheDocumentGivesIt) {
  const std::string para = "Qq\uE00APara", swatch = "Qq\uE00ASw", condition = "Qq\uE00ACond";
  const auto twin_of = [](std::string name) { return name.replace(2, 3, "\uFFFD"); };
  const auto ready = [&](Fixture& f, std::string* from_ase) {
    Document doc = clone_document(*f.engine.active_slot()->document);
    for (const std::string& name : {para, twin_of(para)}) {
      ParagraphStyle style = doc.styles->paragraph.front();
      style.name = name;
      styles_mut(doc).paragraph.push_back(std::move(style));
    }
    for (const std::string& name : {swatch, twin_of(swatch)})
      doc.swatches.push_back(
          Swatch{name, SwatchColor{Color{Rgb{0.5f, 0, 0}}, ColorType::Process}, false, true, false});
    for (const std::string& name : {condition, twin_of(condition)})
      doc.conditions.push_back(Condition{name, {255, 0, 0}, true});
    f.engine.active_slot()->document = share(std::move(doc));
    // The .ase's name is outside text: it comes in mended, and said.
    const Swatch in{"Qq\uE00AAse", SwatchColor{Color{Rgb{0, 0.5f, 0}}, ColorType::Process}, false, true,
                    false};
    const std::vector<std::uint8_t> ase = write_ase_swatches(std::span<const Swatch>(&in, 1));
    const Value loaded =
        ok(f.engine, "swatch.load",
           obj({{"base64",
                 base64_encode(std::string_view(reinterpret_cast<const char*>(ase.data()), ase.size()))}}));
    EXPECT_TRUE(says(warnings_of(loaded), reserved_marks_warning(1))) << json::to_compact(loaded);
    *from_ase = "Qq\uFFFDAse";
  };
  const auto swatches = [](const Fixture& f) {
    std::vector<std::string> out;
    for (const Swatch& s : f.engine.active_slot()->document->swatches) out.push_back(s.name);
    return out;
  };
  const auto has = [](const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  const auto styles = [](const Fixture& f) {
    std::vector<std::string> out;
    for (const ParagraphStyle& s : f.engine.active_slot()->document->styles->paragraph) out.push_back(s.name);
    return out;
  };
  const auto conditions = [](const Fixture& f) {
    std::vector<std::string> out;
    for (const Condition& c : f.engine.active_slot()->document->conditions) out.push_back(c.name);
    return out;
  };
  const auto fill_of = [](const Fixture& f) {
    return item_by_id(*f.engine.active_slot()->document, f.frame)->fill.swatch;
  };
  struct Case {
    std::string what;
    std::function<Value(Fixture&, const std::string& ase)> args;
    std::string command;
    std::function<void(const Fixture&, const std::string& ase)> check;
  };
  const std::vector<Case> cases = {
      {"rename a paragraph style",
       [&](Fixture&, auto&) {
         return obj({{"name", para}, {"rename", "Renamed"}});
       },
       "style.paragraph.edit",
       [&](const Fixture& f, auto&) {
         EXPECT_TRUE(has(styles(f), "Renamed") && !has(styles(f), para) && has(styles(f), twin_of(para)));
       }},
      {"delete a paragraph style",
       [&](Fixture&, auto&) {
         return obj({{"name", para}});
       },
       "style.paragraph.delete",
       [&](const Fixture& f, auto&) { EXPECT_TRUE(!has(styles(f), para) && has(styles(f), twin_of(para))); }},
      {"apply a paragraph style",
       [&](Fixture&, auto&) {
         return obj({{"name", para}});
       },
       "style.paragraph.apply",
       [&](const Fixture& f, auto&) {
         EXPECT_EQ(story_by_id(*f.engine.active_slot()->document, f.story)->paras.front().style, para);
       }},
      {"rename a swatch",
       [&](Fixture&, auto&) {
         return obj({{"swatch", swatch}, {"name", "Renamed"}});
       },
       "swatch.addToSwatches",
       [&](const Fixture& f, auto&) {
         EXPECT_TRUE(has(swatches(f), "Renamed") && !has(swatches(f), swatch) &&
                     has(swatches(f), twin_of(swatch)));
       }},
      {"delete a swatch",
       [&](Fixture&, auto&) {
         return obj({{"name", swatch}});
       },
       "swatch.delete",
       [&](const Fixture& f, auto&) {
         EXPECT_TRUE(!has(swatches(f), swatch) && has(swatches(f), twin_of(swatch)));
       }},
      {"fill with a swatch",
       [&](Fixture& f, auto&) {
         return obj({{"swatch", swatch}, {"ids", Value(Array{Value(f.frame)})}});
       },
       "object.fill", [&](const Fixture& f, auto&) { EXPECT_EQ(fill_of(f), swatch); }},
      {"rename the .ase's swatch",
       [&](Fixture&, const std::string& ase) {
         return obj({{"swatch", ase}, {"name", "Renamed"}});
       },
       "swatch.addToSwatches",
       [&](const Fixture& f, const std::string& ase) {
         EXPECT_TRUE(has(swatches(f), "Renamed") && !has(swatches(f), ase));
       }},
      {"delete the .ase's swatch",
       [&](Fixture&, const std::string& ase) {
         return obj({{"name", ase}});
       },
       "swatch.delete",
       [&](const Fixture& f, const std::string& ase) { EXPECT_FALSE(has(swatches(f), ase)); }},
      {"fill with the .ase's swatch",
       [&](Fixture& f, const std::string& ase) {
         return obj({{"swatch", ase}, {"ids", Value(Array{Value(f.frame)})}});
       },
       "object.fill", [&](const Fixture& f, const std::string& ase) { EXPECT_EQ(fill_of(f), ase); }},
      {"rename a condition",
       [&](Fixture&, auto&) {
         return obj({{"name", condition}, {"to", "Renamed"}});
       },
       "condition.options",
       [&](const Fixture& f, auto&) {
         EXPECT_TRUE(has(conditions(f), "Renamed") && !has(conditions(f), condition) &&
                     has(conditions(f), twin_of(condition)));
       }},
      {"delete a condition",
       [&](Fixture&, auto&) {
         return obj({{"name", condition}});
       },
       "condition.delete",
       [&](const Fixture& f, auto&) {
         EXPECT_TRUE(!has(conditions(f), condition) && has(conditions(f), twin_of(condition)));
       }},
  };
  for (const Case& c : cases) {
    Fixture f = fixture(dir_);
    std::string ase;
    ready(f, &ase);
    const Value args = c.args(f, ase);
    const auto r = run_command(f.engine, c.command, args);
    ASSERT_TRUE(r) << c.what << ": " << fmt_command_error(r.error());
    EXPECT_TRUE(warnings_of(*r).empty()) << c.what << ": nothing was mended: " << json::to_compact(*r);
    SCOPED_TRACE(c.what);
    c.check(f, ase);
  }
  // A name no record holds: each command answers as it says for one, from
  // its own look-up. A fill or stroke stores the name (drawn without its
  // colour), a delete removes nothing and is answered so; the others refuse
  // naming it, the document as it was.
  struct Unheld {
    std::string command;
    Value args;
    std::string answer;
    std::function<bool(const Fixture&)> holds;  // what the answer left
  };
  const auto frame_of = [](const Fixture& f) {
    return item_by_id(*f.engine.active_slot()->document, f.frame);
  };
  const std::vector<Unheld> unheld = {
      {"object.fill", obj({{"swatch", "Nobody"}}), R"({"changed":1})",
       [&](const Fixture& f) { return frame_of(f)->fill.swatch == "Nobody"; }},
      {"object.stroke", obj({{"swatch", "Nobody"}}), R"({"changed":1})",
       [&](const Fixture& f) { return frame_of(f)->stroke.swatch == "Nobody"; }},
      {"find.changeObjects", obj({{"change", obj({{"fill", "Nobody"}})}}), "",
       [&](const Fixture& f) { return frame_of(f)->fill.swatch == "Nobody"; }},
      {"swatch.delete", obj({{"name", "Nobody"}}), "null",
       [&](const Fixture& f) { return swatches(f).size() == 7 && has(swatches(f), swatch); }},
      {"style.paragraph.delete", obj({{"name", "Nobody"}}), "null",
       [&](const Fixture& f) { return styles(f).size() == 4 && has(styles(f), para); }},
      {"list.delete", obj({{"name", "Nobody"}}), R"({"lists":[]})", nullptr},
      {"xml.deleteTag", obj({{"name", "Nobody"}}), "null", nullptr},
      {"style.paragraph.edit", obj({{"name", "Nobody"}, {"rename", "R"}}),
       "invalid parameters for `style.paragraph.edit`: no style `Nobody`", nullptr},
      {"condition.delete", obj({{"name", "Nobody"}}),
       "invalid parameters for `condition.delete`: no condition `Nobody`", nullptr},
      {"style.paragraph.apply", obj({{"name", "Nobody"}}),
       "invalid parameters for `style.paragraph.apply`: no paragraph style `Nobody`", nullptr},
  };
  for (const Unheld& c : unheld) {
    Fixture f = fixture(dir_);
    std::string ase;
    ready(f, &ase);
    Value with_ids = c.args;
    with_ids.as_object().insert_or_assign("ids", Value(Array{Value(f.frame)}));
    const std::string before = document_to_pretty_json(*f.engine.active_slot()->document);
    const auto r = run_command(f.engine, c.command, with_ids);
    const std::string answer = r ? json::to_compact(*r) : fmt_command_error(r.error());
    if (!c.answer.empty()) {
      EXPECT_EQ(answer, c.answer) << c.command;
    }
    if (c.holds) {
      EXPECT_TRUE(r && c.holds(f)) << c.command << ": " << answer;
    } else {
      EXPECT_TRUE(document_to_pretty_json(*f.engine.active_slot()->document) == before) << c.command;
    }
  }
}

// Every string argument the registry describes, holding a mark and a byte
// that is not UTF-8: the command makes no mark of it (the document holds
// what the same command makes of the mended text), and what it answers and
// the document it leaves are UTF-8 throughout.
TEST_F(OutsideArguments, EveryDescribedArgumentMakesNoMarkAndAnswersUtf8) {
  const std::string sent =
      "x\uE00Ay\xFF"
      "z";
  const std::string mended = "x\uFFFDy\uFFFDz";
  // Files the commands write land in a folder of the test's own.
  std::filesystem::create_directories(dir_);
  const std::filesystem::path was = std::filesystem::current_path();
  std::filesystem::current_path(dir_);
  std::size_t walked = 0;
  for (const CommandSpec& spec : command_registry()) {
    // The printer is a real one.
    if (spec.id == "file.print") continue;
    for (const std::string& path : arguments_of(spec)) {
      const auto run = [&](const std::string& text, std::string* answer) {
        // A folder of its own: no file an earlier command wrote is read.
        const std::filesystem::path here = dir_ / cat(walked, &text == &sent ? "m" : "p");
        std::filesystem::create_directories(here);
        std::filesystem::current_path(here);
        Fixture f = fixture(here / "files");
        const CommandResult r = run_command(f.engine, spec.id, value_at(path, text));
        *answer = r ? json::to_compact(*r) : fmt_command_error(r.error());
        const DocSlot* slot = f.engine.active_slot();
        const std::string held = slot ? document_to_pretty_json(*slot->document) : std::string();
        EXPECT_TRUE(is_valid_utf8(held)) << spec.id << " " << path << ": the document";
        return slot ? marks_held(f.engine) : 0;
      };
      std::string answer, plain_answer;
      const std::size_t marks = run(sent, &answer);
      const std::size_t plain = run(mended, &plain_answer);
      EXPECT_EQ(marks, plain) << spec.id << " " << path << ": " << answer;
      EXPECT_TRUE(is_valid_utf8(answer)) << spec.id << " " << path << ": " << answer;
      ++walked;
    }
  }
  std::filesystem::current_path(was);
  EXPECT_GT(walked, 1000u);
}

TEST_F(OutsideArguments, MakeNoMarksAndNoTextNoSaveCanWrite) {
  std::size_t mark_count = 0;
  const std::string marks = marks_text(&mark_count);
  const std::string invalid(kInvalidText);
  // The story's own text keeps the marks that need no record: page numbers,
  // breaks, and the variables the document defines.
  std::size_t kept_in_story = 0;
  {
    const Fixture f = fixture(dir_);
    const std::size_t variables = f.engine.active_slot()->document->textVariables.size();
    for (auto [at, c] : utf8::chars(marks))
      kept_in_story +=
          is_mark_without_record(c) && (c < kMarkFirstVariable || c - kMarkFirstVariable < variables);
  }
  std::size_t walked = 0;
  for (const Carrier& c : all_carriers()) {
    if (c.carries == Carries::Reader) continue;
    for (const bool with_marks : {true, false}) {
      const std::string& text = with_marks ? marks : invalid;
      const std::string what =
          cat(c.command, " ", c.argument, with_marks ? " with marks" : " with invalid UTF-8");
      Fixture f = fixture(dir_ / cat(walked));
      Value args = c.args(f, text);
      const std::size_t before = marks_held(f.engine);
      auto r = run_command(f.engine, c.command, args);
      ASSERT_TRUE(r) << what << ": " << fmt_command_error(r.error());
      ++walked;
      const std::vector<std::string> warnings = warnings_of(*r);
      const std::size_t after = marks_held(f.engine);
      if (with_marks && c.carries == Carries::OwnText) {
        EXPECT_EQ(after, before + kept_in_story) << what << ": the program's own text keeps its marks";
      } else {
        EXPECT_EQ(after, before + c.made + (with_marks && c.names_file ? mark_count : 0)) << what;
      }
      std::optional<std::string> said;
      if (!with_marks)
        said = invalid_utf8_warning(kInvalidCount);
      else if (c.carries == Carries::Marks)
        said = reserved_marks_warning(mark_count);
      else if (c.carries == Carries::OwnText)
        said = reserved_marks_warning(mark_count - kept_in_story);
      else if (c.carries == Carries::LeftOut)
        said = reserved_marks_left_out_warning(mark_count);
      if (said) {
        EXPECT_TRUE(says(warnings, *said)) << what << ": " << json::to_compact(*r);
      }
      // Saved, opened and saved again, the same bytes.
      const std::string bytes = saved(f.engine);
      auto reopened = read_project(bytes);
      ASSERT_TRUE(reopened) << what;
      auto again = write_project(*reopened);
      ASSERT_TRUE(again) << what;
      EXPECT_EQ(*again, bytes) << what;
    }
  }
  const auto rows = all_carriers();
  EXPECT_EQ(walked,
            2 * static_cast<std::size_t>(std::count_if(rows.begin(), rows.end(), [](const Carrier& c) {
              return c.carries != Carries::Reader;
            })));
}

// The program's own marks stay marks: Insert Special Character's (those that
// need no record) and a variable inserted.
TEST_F(OutsideArguments, KeepTheProgramsOwnMarks) {
  const auto text_of = [](const Fixture& f) {
    return story_by_id(*f.engine.active_slot()->document, f.story)->text;
  };
  Fixture f = fixture(dir_);
  ok(f.engine, "text.insert",
     obj({{"text", "\uE000\uE004\uE00A"}, {"raw", Value(true)}, {"special", Value(true)}}));
  EXPECT_EQ(text_of(f), "find <<Name>>\uE000\uE004\uFFFD") << "a footnote's mark needs its record";
  ok(f.engine, "variables.define", obj({{"name", "V"}, {"type", "custom"}, {"text", "v"}}));
  ok(f.engine, "variables.insert", obj({{"name", "V"}}));
  EXPECT_TRUE(has_variable_marker(text_of(f)));
}

// A note kept from an older file may hold the characters of marks: made
// text, they make none.
TEST_F(OutsideArguments, ANoteMadeTextMakesNoMarks) {
  Fixture f = fixture(dir_);
  const Value made = ok(f.engine, "note.new", text_arg("text", "n"));
  Document doc = clone_document(*f.engine.active_slot()->document);
  make_mut(story_by_id_mut(doc, f.story)->editorial.front()).text = "a\uE004b\uE00Ac";
  f.engine.active_slot()->document = share(std::move(doc));
  const Value r =
      ok(f.engine, "note.convertToText", obj({{"story", *made.find("story")}, {"id", *made.find("id")}}));
  EXPECT_EQ(story_by_id(*f.engine.active_slot()->document, f.story)->text, "find <<Name>>a\uFFFDb\uFFFDc");
  EXPECT_TRUE(says(warnings_of(r), reserved_marks_warning(2))) << json::to_compact(r);
}

}  // namespace outside_walk
}  // namespace
}  // namespace pm
