// Edits beside and inside the stories the program makes itself (the endnote
// story, rebuilt from the endnotes; a live caption, written from its
// picture): each such story is judged alone. What its rebuild would undo is
// left out and named, the rest of the edit goes through; an edit that is
// nothing but that share is refused; nothing is answered as made and then
// dropped.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/json/value.h"
#include "base/strings.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/note_ops.h"
#include "engine/engine.h"
#include "engine/registry.h"
#include "engine/runner.h"
#include "format/project.h"
#include "random_walk_rows.h"

namespace pm {
namespace generated_story_edit {

using json::Value;

constexpr std::string_view kEndnotesRefused =
    "refused: the change was not made: the endnote frame lists the endnotes; edit the endnotes themselves";
constexpr std::string_view kCaptionRefused =
    "refused: the change was not made: a live caption's text is made from its picture";
constexpr std::string_view kEndnotesLeftOut =
    "the endnote frame lists the endnotes: what the change made there was left out; edit the endnotes "
    "themselves";
constexpr std::string_view kCaptionLeftOut =
    "1 live caption(s) keep the text made from their picture: what the change made there was left out";

// The sample document (body story 23, picture 33) with an endnote, so an
// endnote frame, and a live caption of the picture.
struct Desk {
  Engine engine = engine_new();
  Id body = 23, body_frame = 0;
  Id endnotes = 0, endnote_frame = 0;
  Id caption = 0, caption_frame = 0;
  std::string caption_text;

  Desk() {
    engine.commands = command_registry();
    answer("file.newSample");
    answer("text.select", R"({"story": 23, "anchor": 5, "focus": 5})");
    answer("endnote.insert", R"({"text": "First note"})");
    endnotes = *doc().endnoteStory;
    endnote_frame = doc().stories.at(endnotes)->frames.front();
    body_frame = doc().stories.at(body)->frames.front();
    const Value made = answer("object.caption", R"({"live": true, "text": "{name}", "ids": [33]})");
    caption_frame = made.find("ids")->as_array().front().as_u64();
    caption = std::get<TextFrame>(item_by_id(doc(), caption_frame)->content).story;
    caption_text = story(caption).text;
    answer("edit.deselectAll");
  }
  const Document& doc() const { return *engine.active_slot()->document; }
  const Story& story(Id id) const { return *doc().stories.at(id); }
  std::string run(std::string_view id, const std::string& args = "{}") {
    auto parsed = json::parse(args);
    EXPECT_TRUE(parsed.has_value()) << args;
    auto r = run_command(engine, id, parsed ? *parsed : Value());
    return r ? json::to_compact(*r) : cat("refused: ", fmt_command_error(r.error()));
  }
  Value answer(std::string_view id, const std::string& args = "{}") {
    auto r = run_command(engine, id, *json::parse(args));
    EXPECT_TRUE(r.has_value()) << id << " " << args << ": " << (r ? "" : fmt_command_error(r.error()));
    return r ? *r : Value();
  }
  void select(Id story, std::size_t from, std::size_t to) {
    answer("text.select", cat(R"({"story": )", story, R"(, "anchor": )", from, R"(, "focus": )", to, "}"));
  }
  // The document saved and opened again.
  Document reopened() const {
    auto bytes = write_project(doc());
    if (!bytes) {
      ADD_FAILURE() << "not written";
      return doc();
    }
    auto back = read_project(*bytes);
    if (!back) {
      ADD_FAILURE() << "not read";
      return doc();
    }
    return std::move(*back);
  }
};

// A change throughout the document, Accept All and Change Case over several
// frames change the body; the generated story's share is left out and said.
TEST(GeneratedStories, AnEditOverManyStoriesChangesTheBodyAndNamesWhatItLeftOut) {
  {
    Desk d;
    const std::string name = d.caption_text;
    ASSERT_FALSE(name.empty());
    d.select(d.body, 0, 0);
    d.answer("text.insert", R"({"text": ")" + name + R"( "})");
    // A caret after the caption's text stays inside the text it keeps.
    d.select(d.caption, name.size(), name.size());
    const std::string answer =
        d.run("find.change", R"({"find": ")" + name + R"(", "change": "a longer blue name"})");
    EXPECT_EQ(answer, R"({"count":1,"warnings":[")" + std::string(kCaptionLeftOut) + R"("]})");
    EXPECT_TRUE(d.story(d.body).text.starts_with("a longer blue name ")) << d.story(d.body).text;
    EXPECT_EQ(d.story(d.caption).text, name);
    const auto& caret = d.engine.active_slot()->selection.text;
    ASSERT_TRUE(caret.has_value());
    EXPECT_LE(caret->end(), name.size());
  }
  {
    Desk d;
    d.answer("changes.track", R"({"on": true})");
    d.select(d.body, 0, 4);
    d.answer("text.delete");
    d.select(d.caption, 0, 2);
    d.answer("text.delete");
    ASSERT_EQ(d.run("changes.list").find("\"story\":" + std::to_string(d.caption)) == std::string::npos,
              false);
    const std::string body = d.story(d.body).text;
    EXPECT_EQ(d.run("changes.acceptAll"),
              R"({"changes":1,"warnings":[")" + std::string(kCaptionLeftOut) + R"("]})");
    EXPECT_EQ(d.story(d.body).text, body.substr(4));
    EXPECT_EQ(d.story(d.caption).text, d.caption_text);
  }
  for (const bool endnote : {true, false}) {
    Desk d;
    const Id other = endnote ? d.endnote_frame : d.caption_frame;
    const Id other_story = endnote ? d.endnotes : d.caption;
    const std::string kept = d.story(other_story).text;
    d.answer("selection.set", cat(R"({"ids": [)", d.body_frame, ", ", other, "]}"));
    EXPECT_EQ(d.run("type.changeCase", R"({"case": "upper"})"),
              cat(R"({"warnings":[")", endnote ? kEndnotesLeftOut : kCaptionLeftOut, R"("]})"))
        << endnote;
    const std::string& text = d.story(d.body).text;
    EXPECT_EQ(text.find_first_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos) << text;
    EXPECT_EQ(d.story(other_story).text, kept);
  }
}

// What changes formatting alone inside the endnote story, which its rebuild
// would put back, is refused with the document as it was; in a live caption
// it is kept, and the saved document holds it.
TEST(GeneratedStories, FormattingInsideTheEndnoteStoryIsRefusedAndInACaptionKept) {
  const struct {
    const char* id;
    const char* args;
  } edits[] = {
      {"type.char", R"({"attrs": {"size": 20}})"},
      {"type.char", R"({"attrs": {"fill": "Black"}})"},
      {"style.character.apply", R"({"name": "Strong"})"},
      {"style.paragraph.apply", R"({"name": "Heading"})"},
      {"condition.apply", R"({"name": "Draft"})"},
      {"text.delete", "{}"},  // with changes tracked: a tracked deletion
      {"type.ruby", R"({"text": "ru"})"},
      {"xml.tagText", R"({"tag": "para"})"},
  };
  for (const bool endnote : {true, false}) {
    for (const auto& e : edits) {
      Desk d;
      d.answer("style.character.create", R"({"name": "Strong", "chars": {"size": 14}})");
      d.answer("style.paragraph.create", R"({"name": "Heading"})");
      d.answer("condition.new", R"({"name": "Draft"})");
      d.answer("changes.track", R"({"on": true})");
      const Id story = endnote ? d.endnotes : d.caption;
      d.select(story, 1, 4);
      const Shared<Document> before = d.engine.active_slot()->document;
      const std::string answer = d.run(e.id, e.args);
      const std::string what = cat(endnote ? "endnotes " : "caption ", e.id, " ", e.args, ": ", answer);
      if (endnote) {
        EXPECT_EQ(answer, kEndnotesRefused) << what;
        EXPECT_TRUE(same(d.engine.active_slot()->document, before)) << what;
        continue;
      }
      EXPECT_FALSE(answer.starts_with("refused")) << what;
      const Shared<Story> was = before->stories.at(story);
      EXPECT_FALSE(*was == d.story(story) && equal_values(before->styles, d.doc().styles)) << what;
      const Document back = d.reopened();
      EXPECT_TRUE(back.stories.at(story)->chars == d.story(story).chars &&
                  back.stories.at(story)->paras == d.story(story).paras)
          << what;
      EXPECT_EQ(d.story(story).text, d.caption_text) << what;
    }
  }
}

// A style the note options name, renamed, is renamed there too: the
// endnote list rebuilt after the edit is made in it, and nothing is left out.
TEST(GeneratedStories, TheEndnoteListFollowsARenameOfItsStyle) {
  Desk d;
  d.answer("style.paragraph.create", R"({"name": "Notes"})");
  d.answer("endnote.options", R"({"paraStyle": "Notes"})");
  d.answer("footnote.options", R"({"paraStyle": "Notes"})");
  EXPECT_EQ(d.run("style.paragraph.edit", R"({"name": "Notes", "rename": "Endnote Text"})"), "null");
  EXPECT_EQ(d.doc().endnoteOptions.paraStyle, "Endnote Text");
  EXPECT_EQ(d.doc().footnoteOptions.paraStyle, "Endnote Text");
  const Story& list = d.story(d.endnotes);
  ASSERT_GE(list.paras.size(), 2u);
  EXPECT_EQ(list.paras[1].style, "Endnote Text");
}

// The first text hyperlink over the story, none when there is none.
std::optional<HyperlinkSourceText> link_over(const Document& doc, Id story) {
  for (const Hyperlink& h : doc.hyperlinks)
    if (const auto* t = std::get_if<HyperlinkSourceText>(&h.source); t && t->story == story) return *t;
  return std::nullopt;
}
// The text a hyperlink over the story covers.
std::string linked_text(const Document& doc, Id story) {
  const auto range = link_over(doc, story);
  const std::string& text = doc.stories.at(story)->text;
  if (!range || range->start > range->end || range->end > text.size()) return "<no link within the text>";
  return text.substr(range->start, range->end - range->start);
}

// A hyperlink over the last word of the endnote story and one over the
// caption's last bytes.
void link_generated_stories(Desk& d) {
  for (const Id story : {d.endnotes, d.caption}) {
    const std::string& text = d.story(story).text;
    const std::size_t from = story == d.endnotes ? text.rfind(' ') + 1 : text.size() / 2;
    d.select(story, from, text.size());
    d.answer("hyperlink.create", R"({"url": "https://example.org/"})");
  }
  d.answer("edit.deselectAll");
}

// A hyperlink over the text of a generated story stays on that text: an
// edit there that the story's rebuild would undo is refused with the link
// where it was, or left out with the link; a field is never placed there;
// the rebuild of the endnote list and the refresh of a caption move the
// link with the text it covers.
TEST(GeneratedStories, AHyperlinkInAGeneratedStoryStaysOnItsText) {
  struct Case {
    const char* name;
    bool endnote;
    std::size_t from, to;  // the text selected in the story first, none when equal and past its end
    const char* id;
    const char* args;  // $STORY the generated story
    std::string_view answer;
  };
  const Case cases[] = {
      {"caption: the first letters deleted", false, 0, 2, "text.delete", "{}", kCaptionRefused},
      {"caption: text typed before the link", false, 0, 0, "text.insert", R"({"text": "Zed "})",
       kCaptionRefused},
      {"caption: a field placed at a caret", false, 1, 1, "data.placeholder.add", R"({"field": "Name"})",
       "refused: invalid parameters for `data.placeholder.add`: a live caption's text is made from its "
       "picture: a field cannot go "
       "there"},
      {"caption: a field by story", false, 99, 99, "data.placeholder.add",
       R"({"field": "Name", "story": $STORY, "at": 1})",
       "refused: invalid parameters for `data.placeholder.add`: a live caption's text is made from its "
       "picture: a field cannot go "
       "there"},
      {"caption: a hyperlink field over its text", false, 99, 99, "data.placeholder.add",
       R"({"field": "Name", "role": "hyperlink", "story": $STORY, "at": 0, "end": 2})",
       "refused: invalid parameters for `data.placeholder.add`: a live caption's text is made from its "
       "picture: a field cannot go "
       "there"},
      {"endnotes: text typed before the link", true, 1, 1, "text.insert", R"({"text": "Zed"})",
       kEndnotesRefused},
      {"endnotes: the text set", true, 99, 99, "story.setText", R"({"story": $STORY, "text": "Other text"})",
       kEndnotesRefused},
      {"endnotes: a field placed at a caret", true, 1, 1, "data.placeholder.add", R"({"field": "Name"})",
       "refused: invalid parameters for `data.placeholder.add`: the endnote frame lists the endnotes: a "
       "field cannot go there"},
      {"endnotes: a field by story", true, 99, 99, "data.placeholder.add",
       R"({"field": "Name", "story": $STORY, "at": 1})",
       "refused: invalid parameters for `data.placeholder.add`: the endnote frame lists the endnotes: a "
       "field cannot go there"},
  };
  for (const Case& c : cases) {
    Desk d;
    d.answer("data.source.select", R"({"bytes": "TmFtZQpBZGEK", "name": "names.csv"})");  // Name, Ada
    link_generated_stories(d);
    const Id story = c.endnote ? d.endnotes : d.caption;
    if (c.from <= d.story(story).text.size()) d.select(story, c.from, c.to);
    std::string args = c.args;
    if (const std::size_t at = args.find("$STORY"); at != std::string::npos)
      args.replace(at, 6, std::to_string(story));
    const Document before = d.doc();
    const std::string answer = d.run(c.id, args);
    EXPECT_EQ(answer, c.answer) << c.name;
    EXPECT_EQ(d.story(story).text, before.stories.at(story)->text) << c.name;
    EXPECT_TRUE(d.doc().hyperlinks == before.hyperlinks) << c.name;
    EXPECT_TRUE(d.doc().dataMerge.placeholders.empty()) << c.name;
  }
  {
    // A change throughout the document: the body changes, the caption's
    // share and its link are left out.
    Desk d;
    link_generated_stories(d);
    const std::string name = d.caption_text;
    d.select(d.body, 0, 0);
    d.answer("text.insert", R"({"text": ")" + name + R"( "})");
    const auto link = link_over(d.doc(), d.caption);
    EXPECT_EQ(d.run("find.change", R"({"find": ")" + name + R"(", "change": "a longer blue name"})"),
              R"({"count":1,"warnings":[")" + std::string(kCaptionLeftOut) + R"("]})");
    EXPECT_TRUE(d.story(d.body).text.starts_with("a longer blue name "));
    EXPECT_TRUE(link_over(d.doc(), d.caption) == link);
  }
  {
    // An endnote before the linked one: the list is made again, and the
    // link keeps to its note's text.
    Desk d;
    link_generated_stories(d);
    const std::string linked = linked_text(d.doc(), d.endnotes);
    EXPECT_EQ(linked, "note");
    d.select(d.body, 1, 1);
    d.answer("endnote.insert", R"({"text": "An earlier one"})");
    EXPECT_NE(d.story(d.endnotes).text.find("An earlier one"), std::string::npos);
    EXPECT_EQ(linked_text(d.doc(), d.endnotes), linked) << d.story(d.endnotes).text;
    d.answer("edit.undo");
    EXPECT_EQ(linked_text(d.doc(), d.endnotes), linked);
  }
  {
    // A caption made again from its picture: the link stays on what it
    // still covers, within the new text.
    Desk d;
    d.answer("object.altText", R"({"text": "A photo editor", "ids": [33]})");
    const Value made = d.answer("object.caption", R"({"live": true, "text": "{altText}", "ids": [33]})");
    const Id frame = made.find("ids")->as_array().front().as_u64();
    const Id caption = std::get<TextFrame>(item_by_id(d.doc(), frame)->content).story;
    ASSERT_EQ(d.story(caption).text, "A photo editor");
    d.select(caption, 8, 14);
    d.answer("hyperlink.create", R"({"url": "https://example.org/"})");
    d.answer("object.altText", R"({"text": "A photo editor at work", "ids": [33]})");
    EXPECT_EQ(linked_text(d.doc(), caption), "editor");
    d.answer("object.altText", R"({"text": "An editor", "ids": [33]})");
    EXPECT_EQ(linked_text(d.doc(), caption), "editor");
    d.answer("object.altText", R"({"text": "Pic", "ids": [33]})");
    const auto range = link_over(d.doc(), caption);
    ASSERT_TRUE(range.has_value());
    EXPECT_LE(range->end, d.story(caption).text.size());
  }
}

// Where the endnote list no longer matches the endnote options (a file so
// written), the next edit makes it again: a link that edit made, edited or
// deleted over the list is done, and the others keep to their words.
TEST(GeneratedStories, ALinkMadeEditedOrDeletedOverAListMadeAgainIsDone) {
  for (const std::string_view what : {"create", "edit", "delete"}) {
    Desk d;
    link_generated_stories(d);
    const Hyperlink kept = d.doc().hyperlinks.front();
    ASSERT_EQ(linked_text(d.doc(), d.endnotes), "note");
    Document doc = d.doc();
    doc.endnoteOptions.prefix = "[";
    doc.endnoteOptions.suffix = "]";
    d.engine.active_slot()->document = share(std::move(doc));
    const std::string& heading = d.doc().endnoteOptions.heading;
    std::optional<Hyperlink> want = kept;
    if (what == "create") {
      d.select(d.endnotes, 0, heading.size());
      const Value made = d.answer("hyperlink.create", R"({"url": "https://example.org/heading"})");
      want = Hyperlink{made.find("ids")->as_array().front().as_u64(), "https://example.org/heading",
                       HyperlinkSourceText{d.endnotes, 0, heading.size()},
                       DestUrl{"https://example.org/heading"}};
    } else if (what == "edit") {
      d.answer("hyperlink.edit", cat(R"({"id": )", kept.id, R"(, "url": "https://example.org/edited"})"));
      want->dest = DestUrl{"https://example.org/edited"};
    } else {
      d.answer("hyperlink.delete", cat(R"({"id": )", kept.id, "}"));
      want.reset();
    }
    const std::string& list = d.story(d.endnotes).text;
    EXPECT_NE(list.find("[1]"), std::string::npos) << what << ": " << list;
    std::vector<Hyperlink> over;
    for (const Hyperlink& h : d.doc().hyperlinks)
      if (const auto* t = std::get_if<HyperlinkSourceText>(&h.source); t && t->story == d.endnotes)
        over.push_back(h);
    if (what == "delete") {
      EXPECT_TRUE(over.empty()) << what;
      continue;
    }
    const auto found =
        std::find_if(over.begin(), over.end(), [&](const Hyperlink& h) { return h.id == want->id; });
    ASSERT_NE(found, over.end()) << what;
    if (what == "create") {
      EXPECT_TRUE(*found == *want) << what;
    }
    EXPECT_TRUE(found->dest == want->dest) << what;
    // The link that was there keeps to its word in the list made again.
    const auto note =
        std::find_if(over.begin(), over.end(), [&](const Hyperlink& h) { return h.id == kept.id; });
    ASSERT_NE(note, over.end()) << what;
    const auto& range = std::get<HyperlinkSourceText>(note->source);
    EXPECT_EQ(list.substr(range.start, range.end - range.start), "note") << what;
  }
}

// Two versions of a story alike but for the revision.
bool alike(const Story& a, const Story& b) {
  Story c = b;
  c.rev = a.rev;
  return a == c;
}
bool alike(const Shared<Story>& a, const Shared<Story>& b) { return same(a, b) || (a && b && alike(*a, *b)); }
Shared<Story> story_in(const Document& doc, Id id) {
  const auto found = doc.stories.find(id);
  return found == doc.stories.end() ? nullptr : found->second;
}

// Whether `now` differs from `was` in a spread or a story but the story
// `apart`: the text and the objects an edit changes (what it defines, a
// style or a tag made for a selection it could not format, goes with it).
// An endnote made in the plain document, which has no endnote list, brings
// a new list with its frame, which the real document has already: that
// list is no change of the edit's.
bool changed_apart_from(const Document& was, const Document& now, Id apart) {
  const bool new_list = !was.endnoteStory && now.endnoteStory;
  if (!new_list && !equal_values(was.spreads, now.spreads)) return true;
  for (const auto& [id, story] : now.stories) {
    if (id == apart || (new_list && id == *now.endnoteStory)) continue;
    const auto then = was.stories.find(id);
    if (then == was.stories.end() || !alike(then->second, story)) return true;
  }
  return false;
}

// A filled argument form, or none when it names what this walk does not
// give (a file, a note, a hyperlink: nothing to do with the text).
// What the walks put for each placeholder of a command's argument forms:
// a body frame and a second frame, the story the edit is aimed at, a layer.
std::map<std::string, std::string> walk_values(Id body, Id second, Id story, Id layer) {
  return {{"TEXT", "Zed"},
          {"NAME", "Zed"},
          {"NUM", "2"},
          {"NUM1", "2"},
          {"REAL", "12"},
          {"ANGLE", "30"},
          {"BOOL", "true"},
          {"XY", "[60, 60]"},
          {"RECT", "[300, 300, 400, 400]"},
          {"POS", "1"},
          {"END", "4"},
          {"ITEM", cat(body)},
          {"FRAME", cat(body)},
          {"ITEMS", cat("[", body, ", ", second, "]")},
          {"STORY", cat(story)},
          {"SWATCH", "Black"},
          {"TAG", "para"},
          {"LAYER", cat(layer)},
          {"PAGE1", "1"}};
}

std::optional<std::string> fill(std::string_view form, const std::map<std::string, std::string>& values) {
  std::string out;
  for (std::size_t at = 0; at < form.size();) {
    if (form[at] != '$') {
      out += form[at++];
      continue;
    }
    std::size_t end = at + 1;
    while (end < form.size() &&
           ((form[end] >= 'A' && form[end] <= 'Z') || (form[end] >= '0' && form[end] <= '9')))
      ++end;
    const auto value = values.find(std::string(form.substr(at + 1, end - at - 1)));
    if (value == values.end()) return std::nullopt;
    out += value->second;
    at = end;
  }
  return out;
}

// Every command of the registry that edits a document, with each of its
// argument forms, run over a body frame beside the endnote frame or a live
// caption (both selected), over a range of text inside either, and with
// nothing selected: beside the document where the generated story is an
// ordinary one (no endnote list, no live caption), what the command made of
// the generated story is kept, or named in the answer, or the command is
// refused when it made nothing else; it is never refused for the generated
// story when it changed more, and what it made elsewhere is the same.
TEST(GeneratedStories, EveryCommandKeepsOrRefusesOrNamesItsShareOfAGeneratedStory) {
  Desk real, plain;
  {
    // The same document in which the two stories are no longer generated.
    Document doc = plain.doc();
    doc.endnoteStory.reset();
    item_by_id_mut(doc, plain.caption_frame)->liveCaption.reset();
    plain.engine.active_slot()->document = share(std::move(doc));
  }
  for (Desk* d : {&real, &plain}) {
    d->answer("style.character.create", R"({"name": "Strong", "chars": {"size": 14}})");
    d->answer("style.paragraph.create", R"({"name": "Heading"})");
    d->answer("condition.new", R"({"name": "Draft"})");
    link_generated_stories(*d);
  }
  const Shared<Document> real_base = real.engine.active_slot()->document;
  const Shared<Document> plain_base = plain.engine.active_slot()->document;
  struct Place {
    const char* name;
    Id story;      // the generated story
    bool objects;  // the body frame and the generated story's frame selected, else a range of it
  };
  const Place places[] = {
      {"the body and the endnote frame", real.endnotes, true},
      {"the body and a live caption", real.caption, true},
      {"text in the endnote story", real.endnotes, false},
      {"text in a live caption", real.caption, false},
      {"nothing selected, beside the endnotes", real.endnotes, false},
      {"nothing selected, beside a live caption", real.caption, false},
  };
  std::map<std::string_view, const random_walk::Row*> forms;
  for (const random_walk::Row& row : random_walk::rows()) forms[row.id] = &row;
  const std::string left_out[] = {std::string(kEndnotesLeftOut), std::string(kCaptionLeftOut)};
  std::size_t runs = 0, touched = 0;
  for (const CommandSpec& spec : real.engine.commands) {
    if (!spec.edits_document) continue;
    const auto row = forms.find(spec.id);
    ASSERT_NE(row, forms.end()) << spec.id << " has no argument forms in the random walk";
    for (std::size_t p = 0; p < std::size(places); ++p) {
      const Place& place = places[p];
      const Id frame = place.story == real.endnotes ? real.endnote_frame : real.caption_frame;
      std::map<std::string, std::string> values =
          walk_values(real.body_frame, frame, place.story, real.doc().layers.front().id);
      values.insert({{"PSTYLE", "Heading"}, {"CSTYLE", "Strong"}});
      for (std::string_view form : row->second->forms) {
        const std::optional<std::string> args = fill(form, values);
        if (!args) continue;
        std::string answers[2];
        Desk* desks[2] = {&real, &plain};
        for (int k = 0; k < 2; ++k) {
          DocSlot& slot = *desks[k]->engine.active_slot();
          slot.document = k == 0 ? real_base : plain_base;
          slot.undo.clear();
          slot.redo.clear();
          desks[k]->answer("edit.deselectAll");
          if (p < 2)
            desks[k]->answer("selection.set", cat(R"({"ids": [)", real.body_frame, ", ", frame, "]}"));
          else if (p < 4)
            desks[k]->select(place.story, 1, 4);
          answers[k] = desks[k]->run(spec.id, *args);
        }
        ++runs;
        const std::string what = cat(spec.id, " ", *args, " over ", place.name, ": ", answers[0]);
        ASSERT_EQ(real.engine.docs.size(), 1u) << what;
        ASSERT_EQ(plain.engine.docs.size(), 1u) << what;
        const Document& now = real.doc();
        const Document& made = plain.doc();
        const bool refused_for_it = answers[0] == kEndnotesRefused || answers[0] == kCaptionRefused;
        const bool made_elsewhere =
            !answers[1].starts_with("refused") && changed_apart_from(*plain_base, made, place.story);
        const bool made_there = !answers[1].starts_with("refused") &&
                                !alike(story_in(*plain_base, place.story), story_in(made, place.story));
        if (made_there) ++touched;
        if (refused_for_it) {
          EXPECT_FALSE(made_elsewhere)
              << what << "\n  refused whole, where it changes more than " << place.name;
          continue;
        }
        if (answers[0].starts_with("refused")) continue;
        // What it made of the generated story is kept, or named.
        if (made_there && !alike(story_in(now, place.story), story_in(made, place.story))) {
          const bool named = answers[0].find(left_out[0]) != std::string::npos ||
                             answers[0].find(left_out[1]) != std::string::npos;
          EXPECT_TRUE(named) << what << "\n  answered as made and dropped in " << place.name;
        }
        // A hyperlink over the generated story's text stays on it.
        for (const Id story : {real.endnotes, real.caption}) {
          const auto then = link_over(*real_base, story);
          const auto kept = now.stories.find(story);
          if (kept == now.stories.end()) continue;
          const auto link = link_over(now, story);
          if (kept->second->text == real_base->stories.at(story)->text)
            EXPECT_TRUE(link == then) << what << "\n  the link over story " << story << " moved";
          else
            EXPECT_TRUE(link && link->start <= link->end && link->end <= kept->second->text.size())
                << what << "\n  the link over story " << story << " is not within its text";
        }
        // What it made elsewhere is made.
        if (answers[1].starts_with("refused")) continue;
        for (const auto& [id, story] : made.stories) {
          if (id == real.endnotes || id == real.caption) continue;
          const auto kept = now.stories.find(id);
          EXPECT_TRUE(kept != now.stories.end() && alike(kept->second, story)) << what << "\n  story " << id;
        }
      }
    }
  }
  // The walk reached the generated stories.
  EXPECT_GT(touched, 40u) << runs << " runs";
  std::printf("%zu runs, %zu changed a generated story\n", runs, touched);
}

// The numbers an answer gives as `id` or `ids`, at any depth.
void answered_ids(const Value& v, bool named, std::vector<Id>& out) {
  if (named && v.kind() == json::Kind::U64) out.push_back(v.as_u64());
  if (v.is_array())
    for (const Value& e : v.as_array()) answered_ids(e, named, out);
  if (v.is_object())
    for (const auto& [key, e] : v.as_object()) answered_ids(e, named || key == "id" || key == "ids", out);
}
// The ids of every record the document holds, at any depth of its mapping.
void held_ids(const Value& v, std::vector<Id>& out) {
  if (v.is_array())
    for (const Value& e : v.as_array()) held_ids(e, out);
  if (!v.is_object()) return;
  for (const auto& [key, e] : v.as_object()) {
    if (key == "id" && e.kind() == json::Kind::U64) out.push_back(e.as_u64());
    held_ids(e, out);
  }
}

// The endnote lists of the document that do not hold what their endnotes
// make of them, found the long way (every story walked for each list), as
// "list N: held ... made ...".
std::string lists_apart_from_their_endnotes(const Document& doc) {
  std::string out;
  for (const Id list : endnote_lists(doc)) {
    const Story made = collect_list_endnotes(doc, list);
    const Story& held = *doc.stories.at(list);
    if (made.text != held.text || !(made.paras == held.paras) || !(made.chars == held.chars))
      out += cat("\n  list ", list, ": held \"", held.text, "\", made \"", made.text, "\"");
  }
  return out;
}

// Every command of the registry that edits a document, with each of its
// argument forms, over words of the endnote list, of another record's
// list, of the body, over the body and list frames, and with nothing
// selected: in the document a merge has just made from a template holding
// an endnote, a field and links over the endnote list and a caption, and
// in one whose endnote list no longer matches its options (so that the
// next edit makes the list again). Every id the answer gives is in the
// document after it, a link it made from selected words lies over those
// words, and each endnote list (each record's) holds what its endnotes
// make of it.
TEST(GeneratedStories, EveryIdAnAnswerGivesIsInTheDocumentAfterIt) {
  struct Made {
    const char* name;
    Shared<Document> doc;
    Id list = 0, other_list = 0, body = 23, body_frame = 0, list_frame = 0;
  };
  Desk d;
  std::vector<Made> made;
  {
    Desk t;
    link_generated_stories(t);
    t.answer("data.source.select", R"({"bytes": "TmFtZQpBZGEgTG92ZWxhY2UKQm9iCg==", "name": "names.csv"})");
    t.select(t.body, 2, 2);
    t.answer("data.placeholder.add", R"({"field": "Name"})");
    t.answer("data.merge");
    Made m{"a merged document", t.engine.active_slot()->document};
    EXPECT_EQ(lists_apart_from_their_endnotes(*m.doc), "");
    m.list = t.endnotes;
    m.body_frame = t.body_frame;
    m.list_frame = t.endnote_frame;
    // The second record's list: the other story that begins as the list.
    for (const auto& [id, story] : m.doc->stories)
      if (id != t.endnotes && story->text.starts_with(m.doc->endnoteOptions.heading)) m.other_list = id;
    EXPECT_NE(m.other_list, 0u);
    made.push_back(m);
  }
  {
    Desk t;
    link_generated_stories(t);
    Document doc = t.doc();
    doc.endnoteOptions.prefix = "[";
    doc.endnoteOptions.suffix = "]";
    made.push_back({"a document whose endnote list does not match its options", share(std::move(doc)),
                    t.endnotes, t.caption, t.body, t.body_frame, t.endnote_frame});
  }
  std::map<std::string_view, const random_walk::Row*> forms;
  for (const random_walk::Row& row : random_walk::rows()) forms[row.id] = &row;
  std::size_t runs = 0, checked = 0;
  for (const Made& m : made) {
    const Document& base = *m.doc;
    const std::string& list_text = base.stories.at(m.list)->text;
    const std::size_t word = list_text.rfind(' ') + 1;
    const Hyperlink* over_list = nullptr;
    for (const Hyperlink& h : base.hyperlinks)
      if (const auto* t = std::get_if<HyperlinkSourceText>(&h.source); t && t->story == m.list)
        over_list = &h;
    ASSERT_NE(over_list, nullptr) << m.name;
    Id endnote_story = 0, endnote = 0;
    for (const auto& [id, story] : base.stories)
      if (!story->endnotes.empty()) {
        endnote_story = id;
        endnote = story->endnotes.front()->id;
      }
    struct Place {
      const char* name;
      Id story;  // words of it selected, or the frames when 0
      std::size_t from, to;
    };
    const Place places[] = {
        {"the last word of the endnote list", m.list, word, list_text.size()},
        {"words of another record's list, or of a live caption", m.other_list, 0, 4},
        {"words of the body", m.body, 0, 4},
        {"the body and the list frames", 0, 0, 0},
        {"nothing selected", 0, 1, 1},
    };
    std::map<std::string, std::string> values =
        walk_values(m.body_frame, m.list_frame, m.list, base.layers.front().id);
    values.insert({{"HYPERLINK", cat(over_list->id)},
                   {"ENDNOTE", cat(R"("story": )", endnote_story, R"(, "id": )", endnote)}});
    for (const CommandSpec& spec : d.engine.commands) {
      if (!spec.edits_document) continue;
      const auto row = forms.find(spec.id);
      ASSERT_NE(row, forms.end()) << spec.id << " has no argument forms in the random walk";
      for (const Place& place : places) {
        for (std::string_view form : row->second->forms) {
          const std::optional<std::string> args = fill(form, values);
          if (!args) continue;
          d.engine.docs.resize(1);
          d.engine.active = 0;
          DocSlot& slot = *d.engine.active_slot();
          slot.document = m.doc;
          slot.undo.clear();
          slot.redo.clear();
          d.answer("edit.deselectAll");
          std::string words;
          if (place.story) {
            d.select(place.story, place.from, place.to);
            words = base.stories.at(place.story)->text.substr(place.from, place.to - place.from);
          } else if (place.from == 0) {
            d.answer("selection.set", cat(R"({"ids": [)", m.body_frame, ", ", m.list_frame, "]}"));
          }
          auto parsed = json::parse(*args);
          ASSERT_TRUE(parsed.has_value()) << *args;
          const auto r = run_command(d.engine, spec.id, *parsed);
          ++runs;
          if (!r || d.engine.docs.size() != 1 || !d.engine.active_slot()) continue;
          // What a command left unchanged holds what it held.
          if (!same(d.engine.active_slot()->document, m.doc)) {
            EXPECT_EQ(lists_apart_from_their_endnotes(d.doc()), "")
                << m.name << ": " << spec.id << " " << *args << " over " << place.name;
          }
          std::vector<Id> given;
          answered_ids(*r, false, given);
          if (given.empty()) continue;
          ++checked;
          const std::string what =
              cat(m.name, ": ", spec.id, " ", *args, " over ", place.name, ": ", json::to_compact(*r));
          const Document& after = d.doc();
          std::vector<Id> held;
          held_ids(json::to_value(after), held);
          std::sort(held.begin(), held.end());
          for (const Id id : given) {
            EXPECT_TRUE(std::binary_search(held.begin(), held.end(), id))
                << what << "\n  " << id << " is not in the document";
            const auto link = std::find_if(after.hyperlinks.begin(), after.hyperlinks.end(),
                                           [&](const Hyperlink& h) { return h.id == id; });
            const bool new_link = link != after.hyperlinks.end() &&
                                  std::none_of(base.hyperlinks.begin(), base.hyperlinks.end(),
                                               [&](const Hyperlink& h) { return h.id == id; });
            const auto* on = new_link ? std::get_if<HyperlinkSourceText>(&link->source) : nullptr;
            if (!on || on->story != place.story) continue;
            const std::string& text = after.stories.at(on->story)->text;
            ASSERT_TRUE(on->start <= on->end && on->end <= text.size()) << what;
            EXPECT_EQ(text.substr(on->start, on->end - on->start), words) << what;
          }
        }
      }
    }
  }
  EXPECT_GT(checked, 40u) << runs << " runs";
  std::printf("%zu runs, %zu answers with ids\n", runs, checked);
}

}  // namespace generated_story_edit
}  // namespace pm
