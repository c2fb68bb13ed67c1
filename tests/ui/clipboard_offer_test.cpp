// What the pastes read of the system clipboard at the moment they run: who
// holds it and what it offers, and a copy made here that has not reached it.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/json/value.h"
#include "doc/document.h"
#include "doc/edit/doc_items.h"
#include "doc/text/story_ops.h"
#include "engine/engine.h"
#include "engine/registry.h"
#include "ui/app_state.h"

namespace pm {
namespace {

struct OfferDesk {
  OfferDesk() {
    app.services.read_clipboard = [this] { return ClipboardContent{text, other, replaced}; };
    app.services.clipboard_taken_count = [this] { return taken; };
    run("file.new", "{}");
    story = run("frame.create", R"({"rect":[40,40,300,140],"content":"text","text":"alpha beta"})")
                .find("story")
                ->as_u64();
    r1 = run("frame.create", R"({"rect":[320,40,380,100]})").find("id")->as_u64();
    r2 = run("frame.create", R"({"rect":[400,40,460,100]})").find("id")->as_u64();
    run("edit.deselectAll", "{}");
  }
  json::Value run(std::string_view id, const std::string& args) {
    CommandResult r = run_ui_command(app, id, *json::parse(args));
    EXPECT_TRUE(r.has_value()) << id << " " << args;
    return r ? *r : json::Value();
  }
  void caret_at_end() {
    run("text.select", "{\"story\":" + std::to_string(story) + ",\"anchor\":10,\"focus\":10}");
  }
  std::string story_text() const { return story_by_id(*engine.active_slot()->document, story)->text; }

  Engine engine = engine_new();
  UiApp app{engine};
  std::optional<std::string> text;  // what the clipboard offers as text
  std::uint64_t taken = 0;
  std::optional<bool> other;  // asked at paste time; none: cannot be told
  std::size_t replaced = 0;   // C1 controls the read replaced
  Id story = 0, r1 = 0, r2 = 0;
};

// With nothing copied here, the clipboard asked at paste time tells a
// picture another program holds from a clipboard nobody holds, whatever the
// count of takings says; where it cannot be told, the count decides.
TEST(ClipboardOffer, PasteAsksWhoHoldsTheClipboard) {
  struct Case {
    std::optional<bool> other;
    std::uint64_t taken;
    const char* says;
  };
  const Case cases[] = {
      {true, 0, "the clipboard holds no text"},
      {false, 1, "clipboard is empty"},
      {std::nullopt, 1, "the clipboard holds no text"},
      {std::nullopt, 0, "clipboard is empty"},
  };
  for (const Case& c : cases) {
    OfferDesk d;
    d.other = c.other;
    d.taken = c.taken;
    d.caret_at_end();
    activate_menu_entry(d.app, "edit.paste", json::Value());
    EXPECT_NE(d.app.status_message.find(c.says), std::string::npos)
        << c.taken << " " << c.other.has_value() << ": " << d.app.status_message;
    EXPECT_EQ(d.story_text(), "alpha beta");
  }
}

// Text the clipboard gave with an invalid byte, or with characters its form
// could not carry (replaced by U+FFFD as it was read): the paste gives the
// valid characters as they are, U+FFFD for the rest, and says so.
TEST(ClipboardOffer, APasteSaysWhatItsTextLost) {
  struct Case {
    const char* given;
    std::size_t replaced;
    const char* pasted;
    const char* says;
  };
  const Case cases[] = {
      {"ok \xc3\xa9 \xff end", 0, "ok \u00e9 \ufffd end",
       "1 invalid UTF-8 sequence(s) were replaced by U+FFFD"},
      {"a\ufffdb\ufffd", 2, "a\ufffdb\ufffd",
       "2 control character(s) or noncharacter(s) were replaced by U+FFFD"},
      {"plain", 0, "plain", ""},
  };
  for (const Case& c : cases) {
    OfferDesk d;
    d.text = c.given;
    d.replaced = c.replaced;
    d.other = false;
    d.app.state.language.clear();  // the English interface
    d.caret_at_end();
    d.app.status_message.clear();
    activate_menu_entry(d.app, "edit.paste", json::Value());
    EXPECT_EQ(d.story_text(), std::string("alpha beta") + c.pasted) << c.pasted;
    if (*c.says)
      EXPECT_NE(d.app.status_message.find(c.says), std::string::npos) << d.app.status_message;
    else
      EXPECT_EQ(d.app.status_message, "") << c.pasted;
  }
}

// A paste run before the frame that hands a copy to the system clipboard
// pastes that copy, not what the clipboard held before it.
TEST(ClipboardOffer, APasteRightAfterACopyTakesTheCopy) {
  OfferDesk d;
  d.text = "older";
  d.other = false;
  d.run("text.select", "{\"story\":" + std::to_string(d.story) + ",\"anchor\":0,\"focus\":5}");
  activate_menu_entry(d.app, "edit.copy", json::Value());
  ASSERT_TRUE(d.app.pending_clipboard_text);
  d.caret_at_end();
  activate_menu_entry(d.app, "edit.paste", json::Value());
  EXPECT_EQ(d.story_text(), "alpha betaalpha");
}

// Paste in Place at an insertion point is a text paste: another program's
// text there is pasted, as Paste does. Paste Into takes the objects copied
// here only while nothing another program copied since is on the clipboard.
TEST(ClipboardOffer, PasteInPlaceAndPasteIntoReadTheClipboard) {
  OfferDesk d;
  d.caret_at_end();
  activate_menu_entry(d.app, "edit.pasteInPlace", json::Value());
  EXPECT_NE(d.app.status_message.find("`edit.pasteInPlace`: clipboard is empty"), std::string::npos)
      << d.app.status_message;
  d.text = " outside";
  ASSERT_TRUE(find_command("edit.pasteInPlace")->available(d.engine).has_value());
  activate_menu_entry(d.app, "edit.pasteInPlace", json::Value());
  EXPECT_EQ(d.story_text(), "alpha beta outside");

  for (const bool picture : {true, false}) {
    OfferDesk e;
    e.run("selection.set", "{\"ids\":[" + std::to_string(e.r1) + "]}");
    activate_menu_entry(e.app, "edit.copy", json::Value());
    e.text = *e.app.pending_clipboard_text;
    e.app.pending_clipboard_text.reset();
    e.other = false;
    e.run("selection.set", "{\"ids\":[" + std::to_string(e.r2) + "]}");
    // Another program's picture, or its text, arrives after the copy.
    e.text = picture ? std::nullopt : std::optional<std::string>("their words");
    e.other = picture;
    const Shared<Document> before = e.engine.active_slot()->document;
    activate_menu_entry(e.app, "edit.pasteInto", json::Value());
    EXPECT_TRUE(same(e.engine.active_slot()->document, before)) << picture;
    EXPECT_EQ(e.app.status_message,
              "the clipboard holds what another program copied; Paste Into takes objects copied here")
        << picture;
    // Nothing newer: the copied frame goes in.
    e.text = std::string();
    e.other = false;
    activate_menu_entry(e.app, "edit.pasteInto", json::Value());
    EXPECT_FALSE(same(e.engine.active_slot()->document, before)) << picture << e.app.status_message;
  }
}

}  // namespace
}  // namespace pm
