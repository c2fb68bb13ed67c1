// Every command of the registry, with the characters a story keeps for its
// marks and with bytes that are not UTF-8 in each argument that carries text
// from outside into a story or a record: no mark comes of them beyond those
// the command makes itself, the answer counts what was replaced, and the
// document saves and reopens the same.

#include "engine/outside_args.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/base64.h"
#include "base/strings.h"
#include "base/utf8.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_new.h"
#include "doc/story_marks.h"
#include "doc/text/outside_text.h"
#include "doc/text/story_ops.h"
#include "engine/command_error.h"
#include "engine/edit.h"
#include "engine/engine.h"
#include "engine/registry.h"
#include "engine/runner.h"
#include "engine_fixtures.h"
#include "format/project.h"
#include "images/pixmap.h"
#include "outside_fixtures.h"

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
  OwnText,  // the program's own story text: its marks stay, invalid UTF-8 mended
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
      {"table.setCell", "text", Carries::LeftOut,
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

// The commands none of whose arguments carry outside text into a story or
// a record that a story shows (names, numbers, choices, paths of files the
// program writes, its own files and clipboard).
// clang-format off
constexpr std::string_view kCarryNone[] = {
    "file.new", "file.newSample", "file.presets", "file.save", "file.saveAs", "file.saveACopy", "file.revert",
    "file.recovery.list", "file.recovery.save", "file.recovery.open", "file.serialize", "file.close",
    "file.activate", "snippet.export", "place.styles", "snippet.place", "place.load", "place.drop",
    "file.exportIdml", "file.exportPdf", "file.exportEpub", "file.exportFixedEpub", "file.printBooklet",
    "file.exportHtml", "file.exportText", "edit.undo", "edit.redo", "selection.set", "selection.toggle",
    "edit.selectAll", "edit.deselectAll", "edit.clear", "edit.copy", "edit.cut", "edit.pasteInto",
    "edit.duplicate", "endnote.delete", "endnote.list", "note.delete", "note.convertToText", "note.list",
    "line.create", "transform.move", "transform.resize", "transform.rotate", "transform.scale",
    "transform.again", "transform.clear", "transform.shear", "object.matchAttributes", "transform.flip",
    "transform.set", "transform.info", "object.arrange", "object.bringToFront", "object.bringForward",
    "object.sendBackward", "object.sendToBack", "object.group", "object.ungroup", "object.lock",
    "object.unlockAll", "object.hide", "object.showAll", "object.setFlags", "object.fill", "object.stroke",
    "object.opacity", "object.dropShadow", "object.innerShadow", "object.outerGlow", "object.exportOptions",
    "object.innerGlow", "object.bevel", "object.satin", "object.directionalFeather", "object.feather",
    "object.content", "object.textFrameOptions", "object.cornerOptions", "object.textWrap", "object.fit",
    "object.fittingOptions", "object.rename", "edit.stepAndRepeat", "path.create", "path.appendAnchor",
    "path.close", "path.moveAnchors", "object.align", "object.distribute", "tool.polygonSettings", "gap.move",
    "frame.grid", "object.clippingPath", "object.primaryTextFrame", "object.attributes", "object.globalLight",
    "object.label", "object.altText", "object.transparencyGroup", "object.findByLabel", "object.setLayer",
    "path.addAnchor", "path.deleteAnchor", "path.convertAnchor", "path.erase", "path.smooth", "article.list",
    "article.new", "article.add", "article.remove", "article.options", "article.delete",
    "object.makeCompoundPath", "object.releaseCompoundPath", "type.createOutlines", "object.pathfinder",
    "object.gradientFeather", "path.split", "book.new", "book.open", "book.close", "book.add", "book.remove",
    "book.styleSource", "book.list", "book.paginate", "book.syncStyles", "book.exportPdf", "button.set",
    "button.clear", "form.set", "form.clear", "form.list", "button.list", "color.settings", "color.loadProfile",
    "color.convert", "changes.track", "changes.list", "changes.accept", "changes.reject", "changes.acceptAll",
    "changes.rejectAll", "condition.list", "condition.new", "condition.options", "condition.delete",
    "condition.apply", "library.new", "library.open", "library.list", "library.json", "library.add",
    "library.place", "library.remove", "conveyor.collect", "conveyor.place", "conveyor.list", "conveyor.clear",
    "library.close", "list.define", "list.delete", "story.placeAndLink", "story.links", "story.updateLink",
    "story.unlink", "math.insert", "math.svg", "media.options", "media.get", "object.pdfLayers",
    "object.layerOptions", "liquid.pageRule", "liquid.object", "guide.liquid", "layout.createAlternate",
    "xml.tags", "xml.newTag", "xml.deleteTag", "xml.tagText", "xml.tag", "xml.mapStyle", "xml.structure",
    "file.exportXml", "xml.loadDtd", "xml.deleteDtd", "xml.validate", "strokeStyle.list", "strokeStyle.new",
    "strokeStyle.delete", "script.run", "states.create", "states.list", "states.show", "states.rename",
    "states.release", "page.transition", "page.transitions", "type.pathOptions", "object.qrCode",
    "select.firstAbove", "select.nextAbove", "select.nextBelow", "select.lastBelow", "select.container",
    "select.content", "select.nextInGroup", "select.previousInGroup", "object.convertShape", "file.package",
    "links.copyTo", "file.printers", "file.print", "text.placeCaret", "text.release", "text.extendTo",
    "text.selectWord", "text.select", "text.delete", "text.move", "text.exitToFrame", "story.setDirection",
    "story.get", "type.fillWithPlaceholder", "type.char", "type.para", "type.align", "type.alignLeft",
    "type.alignCenter", "type.alignRight", "type.justify", "type.bold", "type.italic", "type.underline",
    "type.allCaps", "type.tateChuYoko", "type.kenten", "type.storyDirection", "type.sizeUp", "type.sizeDown",
    "type.changeCase", "type.openType", "style.breakLink", "type.selectionAttrs", "style.compositeFont.list",
    "style.compositeFont.set", "style.exportTag", "style.paragraph.apply", "style.character.apply",
    "style.paragraph.create", "style.paragraph.edit", "style.paragraph.delete", "style.character.create",
    "style.character.edit", "style.list", "style.object.apply", "style.object.create", "swatch.create",
    "object.gradient", "style.group", "swatch.load", "swatch.save", "object.color", "swatch.addToSwatches",
    "swatch.addUnnamed", "swatch.delete", "ink.list", "ink.options", "swatch.newColorGroup",
    "swatch.moveToGroup", "swatch.ungroupColorGroup", "swatch.renameColorGroup", "style.cell.create",
    "style.cell.apply", "style.cell.edit", "style.table.create", "style.table.apply", "style.table.edit",
    "table.insert", "table.convertFromText", "table.convertToText", "table.insertRow", "table.insertRowAbove",
    "table.insertRowBelow", "table.insertColumn", "table.insertColumnLeft", "table.insertColumnRight",
    "table.deleteRow", "table.deleteColumn", "table.delete", "table.merge", "table.dropCells",
    "table.placeGraphic", "table.textCell", "table.moveRow", "table.moveColumn", "table.sortRows",
    "table.unmerge", "table.splitHorizontally", "table.splitVertically", "table.setRowHeight",
    "table.setColumnWidth", "table.distributeColumns", "table.options", "table.select", "table.selectTable",
    "table.selectRow", "table.selectColumn", "table.nextCell", "table.prevCell", "table.get",
    "layout.pages.insert", "layout.rotateSpreadView", "layout.pages.delete", "layout.pages.move",
    "layout.pages.duplicateSpread", "layout.pages.applyParent", "layout.parents.new", "layout.parents.edit",
    "layout.marginsAndColumns", "layout.documentSetup", "layout.pages.toSpread", "layout.spreadShuffle",
    "layout.pageSize", "layout.section", "layer.move", "layer.selectItems", "layer.new", "layer.set",
    "layer.delete", "layer.merge", "layer.deleteUnused", "layer.others", "layer.activate",
    "layout.overrideParentItems", "layout.removeOverrides", "layout.detachAll", "edit.transparencyBlendSpace",
    "prefs.set", "document.preferences", "document.inspect", "document.list", "tool.select", "tool.list",
    "document.history", "find.objects", "find.changeObjects", "find.find", "find.next", "variables.list",
    "variables.delete", "variables.insert", "toc.update", "toc.entries", "footnote.options", "footnote.list",
    "footnote.delete", "footnote.goToReference", "xref.insert", "anchor.create", "xref.list", "anchor.list",
    "xref.formats", "xref.defineFormat", "xref.setFormat", "index.list", "index.update", "anchored.insert",
    "anchored.options", "anchored.release", "anchored.list", "guide.add", "guide.move", "guide.delete",
    "guide.deleteAll", "guide.list", "layout.createGuides", "links.list", "links.relink", "links.relinkFolder",
    "links.update", "links.embed", "links.editTarget", "links.goTo", "font.list", "font.replace",
    "spelling.check", "hyphenation.addException", "hyphenation.removeException", "hyphenation.list",
    "spelling.setWords", "spelling.words", "spelling.addWord", "data.source.update", "data.source.remove",
    "data.fields", "data.placeholder.remove", "data.options", "data.preview", "data.preview.stop",
    "hyperlink.create", "hyperlink.delete", "hyperlink.list", "hyperlink.edit", "hyperlink.goToSource",
    "bookmark.rename", "bookmark.add", "bookmark.delete", "bookmark.list", "preflight.run",
    "kestrova.templates", "kestrova.newFromTemplate", "kestrova.applyBleed", "kestrova.printerTemplate",
    "kestrova.imageReferences", "kestrova.updateImageToc", "file.exportFolded", "kestrova.foldedTest",
};
// clang-format on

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

TEST_F(OutsideArguments, EveryCommandHasARow) {
  std::set<std::string_view> rows(std::begin(kCarryNone), std::end(kCarryNone));
  for (const Carrier& c : all_carriers()) rows.insert(c.command);
  std::set<std::string_view> registry;
  for (const CommandSpec& spec : command_registry()) {
    registry.insert(spec.id);
    EXPECT_TRUE(rows.contains(spec.id))
        << spec.id << " has no row: say which of its arguments carry outside text";
  }
  for (std::string_view id : rows) EXPECT_TRUE(registry.contains(id)) << id << " is in no registry";
  for (const Carrier& c : all_carriers())
    EXPECT_FALSE(std::find(std::begin(kCarryNone), std::end(kCarryNone), c.command) != std::end(kCarryNone))
        << c.command << " is in both tables";
  // The door's own list names carrying arguments only.
  for (const OutsideTextArgument& a : outside_text_arguments()) {
    const auto rows_of = all_carriers();
    EXPECT_TRUE(std::any_of(rows_of.begin(), rows_of.end(),
                            [&](const Carrier& c) {
                              return c.command == a.command && c.argument == a.path &&
                                     c.carries == Carries::Marks;
                            }))
        << a.command << " " << a.path;
  }
}

TEST_F(OutsideArguments, MakeNoMarksAndNoTextNoSaveCanWrite) {
  std::size_t mark_count = 0;
  const std::string marks = marks_text(&mark_count);
  const std::string invalid(kInvalidText);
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
        EXPECT_EQ(after, before + mark_count) << what << ": the program's own text keeps its marks";
      } else {
        EXPECT_EQ(after, before + c.made + (with_marks && c.names_file ? mark_count : 0)) << what;
      }
      std::optional<std::string> said;
      if (!with_marks)
        said = invalid_utf8_warning(kInvalidCount);
      else if (c.carries == Carries::Marks)
        said = reserved_marks_warning(mark_count);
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
