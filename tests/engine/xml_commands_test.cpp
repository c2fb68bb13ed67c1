// The XML family: its registry rows, tags and tagging, the structure XML
// export, DTD loading and validation (against xmllint), and XML import.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/json/writer.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/validate.h"
#include "doc/text/story_edit.h"
#include "doc/text/text_unicode.h"
#include "engine/cmd/xml/xml.h"
#include "engine/registry.h"
#include "engine/runner.h"
#include "engine_fixtures.h"

namespace pm {
namespace {

namespace fs = std::filesystem;
using json::Value;
using test::obj;

struct XmlFixture : ::testing::Test {
  Engine engine = engine_new();
  std::vector<Id> frames;

  void SetUp() override { add_document(engine, doc_slot_new(test::sample_document(2, 0))); }
  DocSlot& slot() { return *engine.active_slot(); }
  const Document& doc() { return *slot().document; }

  // A text frame at (x, y), 100 × 20, showing `text`, tagged `tag` when
  // not empty.
  Id frame(double x, double y, std::string_view text, std::string_view tag = {}) {
    Document d = *slot().document;
    auto made =
        new_text_frame(d, SpreadList::Doc, 0, Rect{x, y, x + 100, y + 20}, std::nullopt, text, ParaFormat{});
    EXPECT_TRUE(made.has_value());
    if (!tag.empty()) item_by_id_mut(d, made->first)->xmlTag = std::string(tag);
    slot().document = share(std::move(d));
    frames.push_back(made->first);
    return made->first;
  }
  Id story_of(Id frame_id) { return std::get<TextFrame>(item_by_id(doc(), frame_id)->content).story; }

  Value run(std::string_view id, Value args = Value(json::Object{})) {
    auto r = run_command(engine, id, std::move(args));
    EXPECT_TRUE(r.has_value()) << id << ": " << (r ? "" : fmt_command_error(r.error()));
    EXPECT_TRUE(validate_document(doc()).has_value());
    return r ? *r : Value();
  }
  Value run_json(std::string_view id, std::string_view args) { return run(id, *json::parse(args)); }

  // The command fails with `message` and changes nothing: document,
  // revision, undo history and journal stay as they were.
  void refused(std::string_view id, std::string_view args, std::string_view message) {
    const Shared<Document> before = slot().document;
    const auto revision = slot().revision;
    const auto undo = slot().undo.size();
    const auto journal = engine.journal.size();
    auto r = run_command(engine, id, *json::parse(args));
    ASSERT_FALSE(r.has_value()) << id << " " << args;
    EXPECT_EQ(fmt_command_error(r.error()), message) << id << " " << args;
    EXPECT_TRUE(same(before, slot().document));
    EXPECT_EQ(slot().revision, revision);
    EXPECT_EQ(slot().undo.size(), undo);
    EXPECT_EQ(engine.journal.size(), journal);
  }
  std::string exported() { return run("file.exportXml").find("text")->as_string(); }
  std::vector<std::string> tag_names() {
    std::vector<std::string> out;
    for (const XmlTag& t : doc().xml.tags) out.push_back(t.name);
    return out;
  }
};

std::string xml_test_dir() {
  const fs::path dir = fs::temp_directory_path() / ("pm_xml_test_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  return dir.string();
}

bool xml_tool_ok(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}
bool have_xmllint() { return xml_tool_ok("xmllint --version"); }

void write_xml_test_file(const std::string& path, std::string_view text) {
  std::ofstream(path, std::ios::binary) << text;
}

TEST(XmlRegistry, RowsInOrderAtTheirPlace) {
  struct Row {
    const char* id;
    const char* title;
    const char* menu;
    bool changes, edits;
  };
  const Row rows[] = {
      {"xml.tags", "Tags", "", false, false},
      {"xml.newTag", "New Tag", "Window>Utilities>Tags", true, true},
      {"xml.deleteTag", "Delete Tag", "", true, true},
      {"xml.tagText", "Tag Text", "", true, true},
      {"xml.tag", "Tag Frame", "", true, true},
      {"xml.mapStyle", "Map Styles to Tags", "", true, true},
      {"xml.structure", "Structure", "", false, false},
      {"file.exportXml", "Export XML\u2026", "File", true, false},
      {"xml.loadDtd", "Load DTD\u2026", "Window>Utilities>Tags", true, true},
      {"xml.deleteDtd", "Delete DTD", "", true, true},
      {"xml.validate", "Validate from Root Element", "", false, false},
      {"file.importXml", "Import XML\u2026", "File", true, true},
  };
  const auto registry = command_registry();
  std::size_t at = 0;
  while (at < registry.size() && registry[at].id != "layout.createAlternate") ++at;
  ASSERT_LT(at + 13, registry.size());
  for (const Row& row : rows) {
    const CommandSpec& spec = registry[++at];
    EXPECT_EQ(spec.id, row.id);
    EXPECT_EQ(spec.title, row.title) << row.id;
    std::string menu;
    for (auto m : spec.menu) menu += (menu.empty() ? "" : ">") + std::string(m);
    EXPECT_EQ(menu, row.menu) << row.id;
    EXPECT_EQ(spec.changes_state, row.changes) << row.id;
    EXPECT_EQ(spec.edits_document, row.edits) << row.id;
    EXPECT_FALSE(spec.shortcut.has_value()) << row.id;
  }
  EXPECT_EQ(registry[at + 1].id, "strokeStyle.list");
  EXPECT_EQ(
      find_command("xml.validate")->help,
      "{} \u2014 check the structure (as exported) against the loaded DTD \u2192 {valid, problems: [{path, "
      "message}]}");
  EXPECT_EQ(find_command("file.importXml")->help,
            "{path | text} \u2014 each element's content goes into the next text frame with that tag (child "
            "elements of mapped tags become paragraphs in their style) \u2192 {placed, unmatched}");
}

TEST_F(XmlFixture, TagsNamesAndPalette) {
  EXPECT_EQ(run("xml.tags"), *json::parse(R"({"dtd":false,"root":"Root","styleMap":[],"tags":[]})"));
  EXPECT_EQ(run_json("xml.newTag", R"({"name":"  title \n"})"), *json::parse(R"({"name":"title"})"));
  EXPECT_EQ(run_json("xml.newTag", R"({"name":"title"})"), *json::parse(R"({"name":"title"})"));
  EXPECT_EQ(tag_names(), (std::vector<std::string>{"title"}));
  for (const char* bad : {"1a", "a b", "a:b", "   ", "-x", ".x"})
    refused("xml.newTag", std::string(R"({"name":")") + bad + "\"}",
            std::string("invalid parameters for `xml.newTag`: `") +
                std::string(trim_unicode_white_space(bad)) + "` isn't a valid XML name");
  for (const char* good : {"_a", "\u00e9", "a-b.c_d", "a1"})
    run_json("xml.newTag", std::string(R"({"name":")") + good + "\"}");
  run_json("xml.newTag", R"({"name":"g"})");
  run_json("xml.newTag", R"({"name":"h"})");  // the seventh
  ASSERT_EQ(doc().xml.tags.size(), 7u);
  EXPECT_EQ(doc().xml.tags[1].color, (std::array<std::uint8_t, 3>{60, 140, 220}));
  EXPECT_EQ(doc().xml.tags[5].color, (std::array<std::uint8_t, 3>{200, 170, 40}));
  EXPECT_EQ(doc().xml.tags[6].color, (std::array<std::uint8_t, 3>{230, 120, 40}));
  run_json("xml.deleteTag", R"({"name":"_a"})");
  run_json("xml.newTag", R"({"name":"i"})");
  EXPECT_EQ(doc().xml.tags.back().color, (std::array<std::uint8_t, 3>{230, 120, 40}));
  run_json("xml.deleteTag", R"({"name":"nosuch"})");
}

TEST_F(XmlFixture, TaggingFramesAndMappingStyles) {
  const Id a = frame(0, 0, "A"), b = frame(0, 40, "B");
  refused("xml.tag", R"({"tag":"t","ids":[]})", "invalid parameters for `xml.tag`: select objects to tag");
  refused("xml.tag", R"({"tag":"1a","ids":[1]})",
          "invalid parameters for `xml.tag`: `1a` isn't a valid XML name");
  refused("xml.tag", R"({"tag":"t"})", "invalid parameters for `xml.tag`: select objects to tag");
  const auto undo = slot().undo.size();
  run("xml.tag",
      obj({{"tag", Value("t")},
           {"ids", Value(json::Array{Value(std::to_string(a)), Value(a), Value(-1), Value(9999)})}}));
  EXPECT_EQ(slot().undo.size(), undo + 1);
  EXPECT_EQ(item_by_id(doc(), a)->xmlTag, "t");
  EXPECT_EQ(item_by_id(doc(), b)->xmlTag, "");
  slot().selection.items = {a, b};
  run_json("xml.tag", R"({"tag":null})");
  EXPECT_EQ(item_by_id(doc(), a)->xmlTag, "");
  EXPECT_EQ(tag_names(), (std::vector<std::string>{"t"}));

  refused("xml.mapStyle", R"({"style":"Nope","tag":"p"})",
          "invalid parameters for `xml.mapStyle`: no paragraph style `Nope`");
  refused("xml.mapStyle", R"({"style":"[Basic Paragraph]","tag":"1a"})",
          "invalid parameters for `xml.mapStyle`: `1a` isn't a valid XML name");
  run_json("xml.mapStyle", R"({"style":"[Basic Paragraph]","tag":"p"})");
  run_json("xml.mapStyle", R"({"style":"[No Paragraph Style]","tag":"q"})");
  run_json("xml.mapStyle", R"({"style":"[Basic Paragraph]","tag":"p2"})");
  EXPECT_EQ(run("xml.tags").find("styleMap")->as_array().size(), 2u);
  EXPECT_EQ(doc().xml.styleMap.back().first, "[Basic Paragraph]");
  run_json("xml.mapStyle", R"({"style":"[Basic Paragraph]","tag":null})");
  EXPECT_EQ(doc().xml.styleMap.size(), 1u);

  run("xml.tag", obj({{"tag", Value("q")}, {"ids", Value(json::Array{Value(a), Value(b)})}}));
  run_json("xml.deleteTag", R"({"name":"q"})");
  EXPECT_EQ(item_by_id(doc(), a)->xmlTag, "");
  EXPECT_TRUE(doc().xml.styleMap.empty());
  EXPECT_EQ(tag_names(), (std::vector<std::string>{"t", "p", "p2"}));
}

TEST_F(XmlFixture, TagTextIsOneStepAndMakesItsTagOnlyOnSuccess) {
  const Id f = frame(0, 0, "one two three", "para");
  refused("xml.tagText", R"({"tag":"em"})", "invalid parameters for `xml.tagText`: select some text");
  const Id story = story_of(f);
  slot().selection.text = TextSelection{f, TextRef{story, std::nullopt}, 4, 7};
  refused("xml.tagText", R"({"tag":"1a"})",
          "invalid parameters for `xml.tagText`: `1a` isn't a valid XML name");
  const auto undo = slot().undo.size();
  const auto journal = engine.journal.size();
  run_json("xml.tagText", R"({"tag":"em"})");
  EXPECT_EQ(slot().undo.size(), undo + 1);
  EXPECT_EQ(engine.journal.size(), journal + 1);
  EXPECT_EQ(engine.journal.back().id, "xml.tagText");
  EXPECT_EQ(tag_names(), (std::vector<std::string>{"em"}));
  EXPECT_EQ(exported(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Root>\n  <para>one <em>two</em> "
            "three</para>\n"
            "</Root>\n");
  run_json("xml.tagText", R"({"tag":null})");
  EXPECT_NE(exported().find("<para>one two three</para>"), std::string::npos);

  // Formatting that fails leaves no tag behind.
  static std::vector<CommandSpec> refusing(command_registry().begin(), command_registry().end());
  for (CommandSpec& spec : refusing)
    if (spec.id == "type.char")
      spec.run = [](Engine&, Value) -> CommandResult {
        return Err(invalid_params_error("type.char", "refused"));
      };
  engine.commands = refusing;
  refused("xml.tagText", R"({"tag":"strong"})", "invalid parameters for `type.char`: refused");
  EXPECT_EQ(tag_names(), (std::vector<std::string>{"em"}));
}

// Every editing command of the family is one undo step that undo takes back.
TEST_F(XmlFixture, EachEditIsOneUndoStep) {
  const Id f = frame(0, 0, "text", "t");
  const std::vector<std::pair<std::string, std::string>> edits{
      {"xml.newTag", R"({"name":"n"})"},
      {"xml.tag", "{\"tag\":\"u\",\"ids\":[" + std::to_string(f) + "]}"},
      {"xml.mapStyle", R"({"style":"[Basic Paragraph]","tag":"p"})"},
      {"xml.loadDtd", R"({"text":"<!ELEMENT Root ANY>"})"},
      {"file.importXml", R"({"text":"<r><u>new</u></r>"})"},
      {"xml.deleteTag", R"({"name":"u"})"},
      {"xml.deleteDtd", "{}"},
  };
  for (const auto& [id, args] : edits) {
    const Shared<Document> before = slot().document;
    const auto undo = slot().undo.size();
    run_json(id, args);
    EXPECT_EQ(slot().undo.size(), undo + 1) << id;
    EXPECT_FALSE(same(before, slot().document)) << id;
    run("edit.undo");
    EXPECT_TRUE(*before == *slot().document) << id;
    run("edit.redo");
  }
}

TEST_F(XmlFixture, ExportForms) {
  EXPECT_EQ(exported(), "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Root>\n</Root>\n");
  EXPECT_TRUE(run("xml.structure").find("elements")->as_array().empty());
  frame(200, 100, "right", "b");
  frame(0, 100, "left", "a");
  frame(0, 99.95, "above", "c");  // a tenth higher, though less than 0.1 pt
  const Id three = frame(0, 300, "x &<>\"' y\nsecond\u2028line\nthird", "story");
  Document d = doc();
  Styles styles = *d.styles;
  ParagraphStyle head;
  head.name = "Head";
  styles.paragraph.push_back(head);
  d.styles = share(std::move(styles));
  slot().document = share(std::move(d));
  const std::string plain = exported();
  EXPECT_EQ(
      plain,
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Root>\n  <c>above</c>\n  <a>left</a>\n"
      "  <b>right</b>\n  <story>x &amp;&lt;&gt;&quot;' y\nsecond\nline\nthird</story>\n</Root>\n");
  EXPECT_EQ(plain_story_text("a\uE00Bb\uE1FF\u2028c\uE200"), "ab\nc\uE200");
  Document m = doc();
  story_by_id_mut(m, story_of(three))->paras.mut()[1].style = "Head";
  slot().document = share(std::move(m));
  run_json("xml.mapStyle", R"({"style":"Head","tag":"h"})");
  run_json("xml.newTag", R"({"name":"unused"})");
  EXPECT_NE(exported().find(
                "  <story>\n    x &amp;&lt;&gt;&quot;' y\n    <h>second\nline</h>\n    third\n  </story>\n"),
            std::string::npos);
  const Value structure = run("xml.structure");
  EXPECT_EQ(structure.find("elements")->as_array()[3].find("text")->as_string(),
            "x &<>\"' y\nsecond\nline\nthird");
  const Value without_path = run("file.exportXml");
  EXPECT_EQ(without_path.find("bytes")->as_u64(), without_path.find("text")->as_string().size());

  // Characters XML 1.0 forbids are dropped: an XML reader takes the file.
  frame(10, 500, "bell\a tab\v esc\x1B nul\x01 \xEF\xBF\xBE end", "t");
  const std::string controls = exported();
  EXPECT_NE(controls.find("<t>bell tab esc nul  end</t>"), std::string::npos) << controls;
  if (xml_tool_ok("python3 -c 'import xml.dom.minidom'")) {
    const std::string file = xml_test_dir() + "/controls.xml";
    write_xml_test_file(file, controls);
    EXPECT_TRUE(
        xml_tool_ok("python3 -c 'import sys, xml.dom.minidom; xml.dom.minidom.parse(sys.argv[1])' " + file));
    fs::remove(file);
  }

  // Names that would make the file ill-formed are refused, nothing written.
  const std::string dir = xml_test_dir();
  const std::string path = dir + "/out.xml";
  write_xml_test_file(path, "old");
  Document bad = doc();
  bad.xml.root = "1a";
  slot().document = share(std::move(bad));
  refused("file.exportXml", "{\"path\":\"" + path + "\"}",
          "invalid parameters for `file.exportXml`: `1a` isn't a valid XML name");
  std::ifstream in(path);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
  Document bad_item = doc();
  bad_item.xml.root = "doc";
  item_by_id_mut(bad_item, three)->xmlTag = "a b";
  slot().document = share(std::move(bad_item));
  refused("file.exportXml", "{}", "invalid parameters for `file.exportXml`: `a b` isn't a valid XML name");
  Document fixed = doc();
  item_by_id_mut(fixed, three)->xmlTag = "story";
  slot().document = share(std::move(fixed));

  const Value written = run("file.exportXml", obj({{"path", Value(path)}}));
  EXPECT_EQ(written.find("path")->as_string(), path);
  EXPECT_EQ(written.find("bytes")->as_u64(), fs::file_size(path));
  for (const auto& entry : fs::directory_iterator(dir)) EXPECT_EQ(entry.path().filename(), "out.xml");
  if (have_xmllint()) {
    EXPECT_TRUE(xml_tool_ok("xmllint --noout --nonet " + path));
  }
  auto failed = run_command(engine, "file.exportXml", obj({{"path", Value(dir + "/missing/x.xml")}}));
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(fmt_command_error(failed.error()).rfind(dir + "/missing/x.xml: ", 0), 0u);
  fs::remove_all(dir);
}

TEST_F(XmlFixture, DtdCommands) {
  refused("xml.validate", "{}", "command `xml.validate` is not available right now: load a DTD first");
  refused("xml.deleteDtd", "{}", "command `xml.deleteDtd` is not available right now: no DTD loaded");
  refused("xml.loadDtd", R"({"text":""})", "invalid parameters for `xml.loadDtd`: no element declarations");
  refused("xml.loadDtd", R"({"path":7})", "invalid parameters for `xml.loadDtd`: `path` or `text` required");
  refused("xml.loadDtd", R"({"text":"<!ELEMENT x (b | c, d)>"})",
          "invalid parameters for `xml.loadDtd`: <!ELEMENT x>: mixed `,` and `|` in one group");
  auto missing = run_command(engine, "xml.loadDtd", *json::parse(R"({"path":"/nonexistent/a.dtd"})"));
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(fmt_command_error(missing.error()).rfind("/nonexistent/a.dtd: ", 0), 0u);
  const std::string dir = xml_test_dir();
  write_xml_test_file(dir + "/bad.dtd", "<!ELEMENT a EMPTY>\xff");
  refused("xml.loadDtd", "{\"path\":\"" + dir + "/bad.dtd\"}",
          dir + "/bad.dtd: stream did not contain valid UTF-8");
  write_xml_test_file(dir + "/good.dtd", "<!ELEMENT a EMPTY>");
  EXPECT_EQ(run("xml.loadDtd", obj({{"path", Value(dir + "/good.dtd")}})), *json::parse(R"({"elements":1})"));
  EXPECT_EQ(doc().xml.dtd, "<!ELEMENT a EMPTY>");
  fs::remove_all(dir);
  Document reset = doc();
  reset.xml = XmlSettings{};
  slot().document = share(std::move(reset));

  EXPECT_EQ(
      run_json(
          "xml.loadDtd",
          R"({"text":"<!ELEMENT book (chapter*)><!ELEMENT chapter ANY><!ELEMENT book EMPTY>","path":"/nonexistent"})"),
      *json::parse(R"({"elements":3})"));
  EXPECT_EQ(tag_names(), (std::vector<std::string>{"book", "chapter"}));
  EXPECT_EQ(doc().xml.tags[1].color, (std::array<std::uint8_t, 3>{60, 140, 220}));
  EXPECT_EQ(doc().xml.root, "book");
  run_json("xml.loadDtd", R"({"text":"<!ELEMENT 1x ANY><!ELEMENT a:b ANY><!ELEMENT sec ANY>"})");
  EXPECT_EQ(tag_names(), (std::vector<std::string>{"book", "chapter", "sec"}));
  EXPECT_EQ(doc().xml.tags[2].color, (std::array<std::uint8_t, 3>{70, 170, 90}));
  EXPECT_EQ(doc().xml.root, "book");
  EXPECT_EQ(doc().xml.dtd, "<!ELEMENT 1x ANY><!ELEMENT a:b ANY><!ELEMENT sec ANY>");
  EXPECT_EQ(run("xml.deleteDtd"), Value());
  EXPECT_EQ(tag_names().size(), 3u);
  refused("xml.validate", "{}", "command `xml.validate` is not available right now: load a DTD first");

  Document d = doc();
  d.xml = XmlSettings{};
  d.xml.root = "doc";
  slot().document = share(std::move(d));
  const Id f = frame(0, 0, "word", "title");
  run_json("xml.loadDtd", R"({"text":"<!ELEMENT doc (title)><!ELEMENT title (#PCDATA)>"})");
  EXPECT_EQ(run("xml.validate"), *json::parse(R"({"problems":[],"valid":true})"));
  run("xml.tag", obj({{"tag", Value()}, {"ids", Value(json::Array{Value(f)})}}));
  EXPECT_EQ(
      run("xml.validate"),
      *json::parse(
          R"j({"problems":[{"message":"`doc` contains nothing; the DTD asks for (title)","path":"doc"}],"valid":false})j"));
}

// xml.validate and xmllint give the same verdict on twenty documents.
TEST_F(XmlFixture, ValidateAgreesWithXmllint) {
  if (!have_xmllint()) GTEST_SKIP() << "xmllint is not installed (libxml2-utils)";
  const std::string dtd =
      "<!ELEMENT doc (title, (para | note)*, end?)>\n<!ELEMENT title (#PCDATA)>\n<!ELEMENT para (#PCDATA | "
      "em)*>\n"
      "<!ELEMENT note (#PCDATA)>\n<!ELEMENT end EMPTY>\n<!ELEMENT em (#PCDATA)>\n<!ELEMENT box EMPTY>\n"
      "<!ELEMENT sec (p+)>\n<!ELEMENT p (#PCDATA)>\n";
  // Tags of frames top to bottom; "" for an empty frame text.
  const std::vector<std::vector<std::pair<std::string, std::string>>> documents{
      {{"title", "T"}},
      {{"title", "T"}, {"para", "a"}, {"note", "n"}},
      {{"title", "T"}, {"para", "a"}, {"end", ""}},
      {{"para", "a"}},
      {},
      {{"title", "T"}, {"end", "x"}},
      {{"title", "T"}, {"end", ""}, {"para", "a"}},
      {{"title", "T"}, {"title", "U"}},
      {{"title", "T"}, {"box", ""}},
      {{"title", "T"}, {"other", "o"}},
      {{"title", "T"}, {"para", ""}, {"para", ""}, {"note", ""}},
      {{"title", ""}},
      {{"title", "a & b < c"}},
      {{"end", ""}},
      {{"title", "T"}, {"note", "n"}, {"note", "n"}, {"para", "p"}, {"end", ""}},
      {{"title", "T"}, {"sec", "s"}},
      {{"note", "n"}, {"title", "T"}},
      {{"title", "T"}, {"para", "p"}, {"end", ""}, {"end", ""}},
      {{"title", "T\nmore"}},
      {{"title", "T"}, {"em", "e"}},
  };
  const std::string dir = xml_test_dir();
  write_xml_test_file(dir + "/s.dtd", dtd);
  for (std::size_t i = 0; i < documents.size(); ++i) {
    Document d = test::sample_document(1, 0);
    d.xml.root = "doc";
    slot().document = share(std::move(d));
    double y = 0;
    for (const auto& [tag, text] : documents[i]) frame(0, y += 30, text, tag);
    run("xml.loadDtd", obj({{"text", Value(dtd)}}));
    const Value result = run("xml.validate");
    std::string text = exported();
    text.replace(text.find(" standalone=\"yes\""), 17, "");
    const std::string file = dir + "/d" + std::to_string(i) + ".xml";
    write_xml_test_file(file, text);
    const bool lint_valid = xml_tool_ok("xmllint --noout --nonet --dtdvalid " + dir + "/s.dtd " + file);
    EXPECT_EQ(result.find("valid")->as_bool(), lint_valid) << "document " << i << "\n" << text;
    EXPECT_TRUE(xml_tool_ok("xmllint --noout --nonet " + file)) << text;
  }
  fs::remove_all(dir);
}

TEST_F(XmlFixture, ImportRoundTripAndFaults) {
  const Id a = frame(0, 0, "first & <one>", "a");
  const Id b = frame(0, 40, "second\nline", "b");
  const Id a2 = frame(0, 80, "third", "a");
  const std::string text = exported();
  for (Id f : {a, b, a2}) {
    Document d = doc();
    Story* s = story_by_id_mut(d, story_of(f));
    *s = story_new_with_text(s->id, "", ParaFormat{});
    s->frames = {f};
    slot().document = share(std::move(d));
  }
  EXPECT_EQ(run("file.importXml", obj({{"text", Value(text)}})),
            *json::parse(R"({"placed":3,"unmatched":0})"));
  EXPECT_EQ(story_by_id(doc(), story_of(a))->text, "first & <one>");
  EXPECT_EQ(story_by_id(doc(), story_of(b))->text, "second\nline");
  EXPECT_EQ(story_by_id(doc(), story_of(a2))->text, "third");
  EXPECT_EQ(exported(), text);

  EXPECT_EQ(run_json("file.importXml", R"({"text":"<r><a>x</a><a>y</a><a>z</a><g href='q'/></r>"})"),
            *json::parse(R"({"placed":2,"unmatched":2})"));
  // The markers go, and are named.
  EXPECT_EQ(run_json("file.importXml", R"({"text":"<r><a>&lt;b&gt;&nbsp;&#65; \uE00B\uE1FF\uE200</a></r>"})"),
            *json::parse("{\"placed\":1,\"unmatched\":0,\"warnings\":[\"2 character(s) of the ranges "
                         "U+E000\u2013U+E010 and U+E100\u2013U+E1FF were left out\"]}"));
  EXPECT_EQ(story_by_id(doc(), story_of(a))->text, "<b>A \uE200");

  refused("file.importXml", R"({"text":"<r><a></b></r>"})",
          "invalid parameters for `file.importXml`: not well-formed XML: ill-formed document: expected "
          "`</a>`, but "
          "`</b>` was found");
  refused("file.importXml", R"({"text":"<r><a>&#0;</a></r>"})",
          "invalid parameters for `file.importXml`: not well-formed XML: invalid character reference: 0x0 "
          "character is "
          "not permitted in XML");
  refused("file.importXml", "{}", "invalid parameters for `file.importXml`: `path` or `text` required");

  // An entity bomb and an outside entity expand nothing and read nothing.
  std::string bomb = "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY l0 \"ha\">";
  for (int i = 1; i < 10; ++i)
    bomb += "<!ENTITY l" + std::to_string(i) + " \"" + [&] {
      std::string s;
      for (int k = 0; k < 10; ++k) s += "&l" + std::to_string(i - 1) + ";";
      return s;
    }() + "\">";
  bomb += "<!ENTITY file SYSTEM \"file:///etc/hostname\">]><r><a>[&l9;&file;]</a></r>";
  EXPECT_EQ(run("file.importXml", obj({{"text", Value(bomb)}})),
            *json::parse(R"({"placed":1,"unmatched":0})"));
  EXPECT_EQ(story_by_id(doc(), story_of(a))->text, "[]");

  // A text of more lines than one import makes paragraphs is refused
  // before anything is made.
  std::string lines = "<r><a>";
  for (int i = 0; i <= 200'000; ++i) lines += "x\n";
  refused("file.importXml", json::to_compact(obj({{"text", Value(lines + "</a></r>")}})),
          "invalid parameters for `file.importXml`: the XML makes 200001 paragraphs; one import takes at "
          "most 200000");
}

}  // namespace
}  // namespace pm
