// The interactive and notes panels over a recording command table: what each
// control sends, what each panel shows without a document, and the number
// fields that send one command per edit.

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <functional>

#include "doc/edit/doc_items.h"
#include "engine/engine.h"
#include "geom/shapes.h"
#include "panel_driver.h"
#include "ui/app_state.h"
#include "ui/canvas/canvas_view.h"
#include "ui/panels/interactive/articles_panel.h"
#include "ui/panels/interactive/bookmarks_panel.h"
#include "ui/panels/interactive/buttons_panel.h"
#include "ui/panels/interactive/hyperlinks_panel.h"
#include "ui/panels/interactive/liquid_panel.h"
#include "ui/panels/interactive/media_panel.h"
#include "ui/panels/interactive/states_panel.h"
#include "ui/panels/interactive/transitions_panel.h"
#include "ui/panels/notes/notes_panel.h"
#include "ui/panels/notes/track_changes_panel.h"
#include "ui_commands_fixture.h"

namespace pm {
namespace {

using test::obj;
using test::PanelDriver;

json::Value json_list(std::initializer_list<json::Value> values) { return json::Value(json::Array(values)); }

class InteractivePanelsTest : public test::UiCommandsFixture, public ::testing::Test {
 protected:
  // A document of `pages` one-page spreads, the canvas laid out.
  void open_doc(std::size_t pages) {
    open_document(pages);
    app.canvas_rect = ScreenRect{0, 0, 800, 600};
  }
  void edit_doc(const std::function<void(Document&)>& fn) {
    Document d = *engine.docs[0].document;
    fn(d);
    engine.docs[0].document = share(std::move(d));
  }
  Id add_rect(Document& d, std::size_t spread = 0) {
    Item rect;
    rect.path = rect_path(Rect{20, 20, 120, 120});
    return insert_item(d, SpreadList::Doc, spread, std::move(rect)).value();
  }
  void view_page(std::size_t page) {
    canvas::go_to_page(app, page);
    ASSERT_EQ(canvas::visible_page(app), std::optional<std::size_t>(page));
  }
  std::string calls_text(std::string_view id) {
    std::string out;
    for (const json::Value& v : calls_of(id)) out += (out.empty() ? "" : " ") + json::to_compact(v);
    return out;
  }

  test::WidgetHarness ui;
};

// ------------------------------------------------------------ empty states

TEST_F(InteractivePanelsTest, WithoutADocumentEachPanelShowsItsEmptyState) {
  // The real command table: every list query is refused without a document.
  struct Case {
    const char* panel;
    void (*body)(UiApp&);
    const char* hint;  // nullptr: the panel draws nothing at all
  };
  const Case cases[] = {
      {"hyperlinks", &show_hyperlinks_panel,
       "No hyperlinks. Select text or a frame, type a URL and click New."},
      {"transitions", &show_transitions_panel, nullptr},
      {"trackChanges", &show_track_changes_panel, nullptr},
      {"media", &show_media_panel,
       "Select a placed video or sound (File \u203a Place a .mp4, .mov, .mp3, .wav \u2026)."},
      {"liquid", &show_liquid_panel, "No document."},
      {"states", &show_states_panel, "Select two or more objects (or a group) to make a multi-state object."},
      {"buttons", &show_buttons_panel, "Select an object to make it a button."},
      {"articles", &show_articles_panel, "No articles: exports follow page order."},
      {"bookmarks", &show_bookmarks_panel, "No bookmarks. They become the PDF outline."},
      {"notes", &show_notes_panel, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.panel);
    PanelDriver panel(ui, [&] { c.body(app); });
    const std::vector<std::string> shown = panel.frame();
    if (c.hint)
      EXPECT_NE(std::find(shown.begin(), shown.end(), c.hint), shown.end());
    else
      EXPECT_TRUE(shown.empty()) << shown.front();
    EXPECT_EQ(app.status_message, "");
  }
  // The buttons that need a selection cannot be pressed: the real commands
  // would have put their refusal into the status line.
  PanelDriver links(ui, [&] { show_hyperlinks_panel(app); });
  EXPECT_TRUE(links.click(PanelDriver::wrapper_id("New")));
  PanelDriver states(ui, [&] { show_states_panel(app); });
  EXPECT_TRUE(states.click(PanelDriver::wrapper_id("Convert Selection to Multi-State Object")));
  EXPECT_EQ(app.status_message, "");
}

// A hint is a sentence: in a narrow panel it wraps at the edge instead of
// running past it.
TEST_F(InteractivePanelsTest, HintsWrapAtANarrowPanelsEdge) {
  // Panels whose empty state is the hint alone (11-point text).
  const std::pair<const char*, void (*)(UiApp&)> cases[] = {
      {"media", &show_media_panel},
      {"buttons", &show_buttons_panel},
  };
  for (const auto& [name, body] : cases) {
    SCOPED_TRACE(name);
    PanelDriver panel(ui, [&] { body(app); });
    ImGui::GetIO().DisplaySize = ImVec2(160, 600);
    panel.frame();
    panel.frame();
    const ImGuiWindow* window = ImGui::FindWindowByName("test");
    ASSERT_NE(window, nullptr);
    EXPECT_LE(window->ContentSize.x, window->Size.x - 2 * window->WindowPadding.x + 1);
    EXPECT_GT(window->ContentSize.y, 1.5f * 11);  // more than one line
  }
}

// -------------------------------------------------------------- hyperlinks

TEST_F(InteractivePanelsTest, HyperlinkArgumentsAndDestinations) {
  const std::pair<const char*, const char*> creates[] = {
      {"mailto:x@y", R"({"email":"x@y"})"},
      {"MAILTO:x@y", R"({"url":"MAILTO:x@y"})"},
      {"https://example.org", R"({"url":"https://example.org"})"},
      {"mailto:", R"({"email":""})"},
      {" mailto:x@y", R"({"url":" mailto:x@y"})"},
  };
  for (const auto& [address, args] : creates)
    EXPECT_EQ(json::to_compact(hyperlink_create_args(address)), args) << address;
  const std::pair<json::Value, const char*> dests[] = {
      {obj({{"kind", "url"}, {"value", "https://a.b"}}), "https://a.b"},
      {obj({{"kind", "email"}, {"value", "x@y"}}), "mailto:x@y"},
      {obj({{"kind", "page"}, {"value", 0}}), "Page 1"},
      {obj({{"kind", "page"}, {"value", 4}}), "Page 5"},
      {obj({{"kind", "page"}, {"value", -1}}), R"({"kind":"page","value":-1})"},
      {obj({{"kind", "page"}, {"value", 1.5}}), R"({"kind":"page","value":1.5})"},
      {obj({{"kind", "email"}, {"value", 3}}), R"({"kind":"email","value":3})"},
      {json::Value(), "null"},
  };
  for (const auto& [dest, text] : dests) EXPECT_EQ(hyperlink_destination_text(dest), text);
}

TEST_F(InteractivePanelsTest, NewHyperlinkFromAMailAddressAndRowCommands) {
  command("hyperlink.create");
  command("hyperlink.list",
          json_list({obj({{"id", 7}, {"name", "Home"}, {"dest", obj({{"kind", "url"}, {"value", "h"}})}}),
                     obj({{"name", "No id"}})}));
  command("hyperlink.goToSource");
  command("hyperlink.delete");
  open_doc(1);
  edit_doc([&](Document& d) { engine.docs[0].selection.items = {add_rect(d)}; });
  PanelDriver panel(ui, [&] { show_hyperlinks_panel(app); });
  ASSERT_TRUE(panel.type_into(PanelDriver::raw_id("##new_hyperlink_url"), "mailto:x@y"));
  ASSERT_TRUE(panel.click(PanelDriver::wrapper_id("New")));
  ASSERT_TRUE(panel.click(PanelDriver::wrapper_id("New")));  // the field keeps the address
  EXPECT_EQ(calls_text("hyperlink.create"), R"({"email":"x@y"} {"email":"x@y"})");
  ASSERT_TRUE(panel.click(PanelDriver::wrapper_id("Home##link", {0})));
  ASSERT_TRUE(panel.click(PanelDriver::wrapper_id("Delete", {1})));
  EXPECT_EQ(calls_text("hyperlink.goToSource"), R"({"id":7})");
  EXPECT_EQ(calls_text("hyperlink.delete"), R"({"id":null})");
}

TEST_F(InteractivePanelsTest, AFailedNewHyperlinkNamesThePanel) {
  command("hyperlink.create", Err(CommandError::msg("bad address")));
  command("hyperlink.list", json::Value(json::Array{}));
  open_doc(1);
  edit_doc([&](Document& d) { engine.docs[0].selection.items = {add_rect(d)}; });
  PanelDriver panel(ui, [&] { show_hyperlinks_panel(app); });
  ASSERT_TRUE(panel.click(PanelDriver::wrapper_id("New")));
  EXPECT_EQ(calls_text("hyperlink.create"), R"({"url":"https://"})");
  EXPECT_EQ(app.status_message, "Hyperlinks: bad address");
}

// ------------------------------------------------------------- transitions

TEST_F(InteractivePanelsTest, ChoosingFadeRunsOnePageTransition) {
  command("page.transition");
  open_doc(3);
  view_page(1);
  PanelDriver panel(ui, [&] { show_transitions_panel(app); });
  EXPECT_FALSE(panel.showed("Speed"));
  ASSERT_TRUE(panel.pick("##transition_kind", "Fade"));
  panel.frame();
  EXPECT_EQ(calls_text("page.transition"), R"({"duration":1.0,"horizontal":false,"kind":"fade","spread":1})");
  // Choosing None where nothing is stored runs nothing.
  ASSERT_TRUE(panel.pick("##transition_kind", "None"));
  EXPECT_EQ(calls_of("page.transition").size(), 1u);
}

TEST_F(InteractivePanelsTest, DraggingTheSpeedSendsOneCommandWhenTheDragEnds) {
  command("page.transition");
  open_doc(2);
  edit_doc([](Document& d) {
    d.spreads[0] = share([&] {
      Spread s = *d.spreads[0];
      s.pages[0].transition = PageTransition{TransitionKind::Box, 2.0, true};
      return s;
    }());
  });
  view_page(0);
  PanelDriver panel(ui, [&] { show_transitions_panel(app); });
  EXPECT_TRUE(panel.showed("Inward"));
  std::size_t during_drag = 0;
  ASSERT_TRUE(panel.drag(PanelDriver::raw_id("##transition_speed"), 60, 6,
                         [&] { during_drag += calls_of("page.transition").size(); }));
  EXPECT_EQ(during_drag, 0u);
  const auto calls = calls_of("page.transition");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_GT(calls[0].find("duration")->as_f64(), 2.0);
  EXPECT_EQ(calls[0].find("kind")->as_string(), "box");
  EXPECT_EQ(calls[0].find("horizontal")->as_bool(), true);
  // Apply to All Spreads sends the stored values with "all".
  ASSERT_TRUE(panel.click(PanelDriver::wrapper_id("Apply to All Spreads")));
  EXPECT_EQ(json::to_compact(calls_of("page.transition").back()),
            R"({"all":true,"duration":2.0,"horizontal":true,"kind":"box"})");
}

TEST_F(InteractivePanelsTest, DirectionBoxFollowsTheKindAndNoneClearsAStoredTransition) {
  command("page.transition");
  open_doc(1);
  view_page(0);
  const std::pair<TransitionKind, const char*> kinds[] = {
      {TransitionKind::Box, "Inward"},
      {TransitionKind::Blinds, "Horizontal"},
      {TransitionKind::Split, "Horizontal"},
      {TransitionKind::Dissolve, nullptr},
  };
  PanelDriver panel(ui, [&] { show_transitions_panel(app); });
  for (const auto& [kind, direction] : kinds) {
    edit_doc([&](Document& d) {
      Spread s = *d.spreads[0];
      s.pages[0].transition = PageTransition{kind, 3.5, true};
      d.spreads[0] = share(std::move(s));
    });
    const std::vector<std::string> shown = panel.frame();
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Speed"), shown.end());
    for (const char* label : {"Inward", "Horizontal"})
      EXPECT_EQ(std::find(shown.begin(), shown.end(), label) != shown.end(),
                direction != nullptr && std::string_view(label) == direction)
          << label;
  }
  EXPECT_TRUE(calls_of("page.transition").empty());  // showing a stored transition sends nothing
  ASSERT_TRUE(panel.pick("##transition_kind", "None"));
  EXPECT_EQ(calls_text("page.transition"), R"({"duration":3.5,"horizontal":true,"kind":"none","spread":0})");
}

TEST_F(InteractivePanelsTest, ABareCaretMakesNoHyperlink) {
  command("hyperlink.create");
  command("hyperlink.list", json::Value(json::Array{}));
  open_doc(1);
  engine.docs[0].selection.text = TextSelection{};  // anchor and focus at 0
  PanelDriver panel(ui, [&] { show_hyperlinks_panel(app); });
  ASSERT_TRUE(panel.click(PanelDriver::wrapper_id("New")));
  EXPECT_TRUE(calls_of("hyperlink.create").empty());
  engine.docs[0].selection.text->focus = 4;
  ASSERT_TRUE(panel.click(PanelDriver::wrapper_id("New")));
  EXPECT_EQ(calls_text("hyperlink.create"), R"({"url":"https://"})");
}

// ---------------------------------------------------------------- buttons

TEST_F(InteractivePanelsTest, ChoicesTextGivesTheTrimmedPieces) {
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {" red, ,green,blue,", {"red", "green", "blue"}}, {"", {}},         {",,", {}},
      {"\u00a0one\u2003, two", {"one", "two"}},         {"a b", {"a b"}},
  };
  for (const auto& [text, pieces] : cases) EXPECT_EQ(form_choices_from_text(text), pieces) << text;
}

TEST_F(InteractivePanelsTest, ButtonPageFieldSendsTheTypedPageOnce) {
  command("button.set");
  command("form.set");
  command("form.clear");
  open_doc(6);
  edit_doc([&](Document& d) {
    const Id id = add_rect(d);
    item_by_id_mut(d, id)->button = ButtonAction{GoToPage{4}};
    engine.docs[0].selection.items = {id};
  });
  PanelDriver panel(ui, [&] { show_buttons_panel(app); });
  EXPECT_TRUE(panel.showed("Page"));
  ASSERT_TRUE(panel.type_into(PanelDriver::raw_id("##button_page"), "2", true));
  EXPECT_EQ(calls_text("button.set"), R"({"action":"page","page":1})");
  // A drag sends its value once, when the pointer is released.
  std::size_t during_drag = 0;
  ASSERT_TRUE(panel.drag(PanelDriver::raw_id("##button_page"), -30, 5,
                         [&] { during_drag += calls_of("button.set").size() - 1; }));
  EXPECT_EQ(during_drag, 0u);
  const auto calls = calls_of("button.set");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_LT(calls[1].find("page")->as_u64(), 4u);
  // Typing past the document's end stops at its last page.
  ASSERT_TRUE(panel.type_into(PanelDriver::raw_id("##button_page"), "99", true));
  EXPECT_EQ(json::to_compact(calls_of("button.set").back()), R"({"action":"page","page":5})");
}

TEST_F(InteractivePanelsTest, ButtonActionsAndFormFields) {
  command("button.set", Err(CommandError::msg("no page")));
  command("form.set");
  command("form.clear");
  open_doc(2);
  Id id = 0;
  edit_doc([&](Document& d) {
    id = add_rect(d);
    FormField f;
    f.kind = FieldKind::ComboBox;
    f.name = "colour";
    f.options = {"cyan"};
    item_by_id_mut(d, id)->formField = f;
    engine.docs[0].selection.items = {id};
  });
  PanelDriver panel(ui, [&] { show_buttons_panel(app); });
  ASSERT_TRUE(panel.pick("##button_action", "Go To URL"));
  EXPECT_EQ(calls_text("button.set"), R"({"action":"url","page":0,"url":"https://"})");
  EXPECT_EQ(app.status_message, "Buttons: no page");
  ASSERT_TRUE(panel.type_into(PanelDriver::raw_id("##form_choices"), " red, ,green,blue,"));
  EXPECT_EQ(calls_text("form.set"),
            R"({"kind":"comboBox","name":"colour","options":["red","green","blue"],"value":""})");
  ASSERT_TRUE(panel.pick("##form_kind", "Combo Box"));  // the current kind again
  ASSERT_TRUE(panel.pick("##form_kind", "Not a form field"));
  EXPECT_EQ(json::to_compact(calls_of("form.set").back()), R"({"kind":"comboBox"})");
  EXPECT_EQ(calls_of("form.clear").size(), 1u);
  ASSERT_TRUE(panel.click(PanelDriver::wrapper_id("Required")));
  EXPECT_EQ(json::to_compact(calls_of("form.set").back()), R"({"kind":"comboBox","required":true})");
}

TEST_F(InteractivePanelsTest, UrlButtonsKeepTheirAddressAndSendAnEditedOne) {
  command("button.set");
  open_doc(3);
  edit_doc([&](Document& d) {
    const Id id = add_rect(d);
    item_by_id_mut(d, id)->button = ButtonAction{GoToUrl{"http://x.org"}};
    engine.docs[0].selection.items = {id};
  });
  PanelDriver panel(ui, [&] { show_buttons_panel(app); });
  ASSERT_TRUE(panel.pick("##button_action", "Go To Page"));
  EXPECT_EQ(calls_text("button.set"), R"({"action":"page","page":0,"url":"http://x.org"})");
  ASSERT_TRUE(panel.type_into(PanelDriver::raw_id("##button_url_text"), "http://y.org"));
  EXPECT_EQ(json::to_compact(calls_of("button.set").back()), R"({"action":"url","url":"http://y.org"})");
  EXPECT_EQ(calls_of("button.set").size(), 2u);
}

TEST_F(InteractivePanelsTest, FormEditorShowsWhatTheKindAllows) {
  open_doc(1);
  Id id = 0;
  edit_doc([&](Document& d) {
    id = add_rect(d);
    engine.docs[0].selection.items = {id};
  });
  struct Case {
    FieldKind kind;
    std::vector<const char*> shown, hidden;
  };
  const Case cases[] = {
      {FieldKind::Signature, {"Name", "Required"}, {"Default", "Choices", "Multiline", "Checked by default"}},
      {FieldKind::TextField, {"Name", "Default", "Required", "Multiline"}, {"Choices", "Checked by default"}},
      {FieldKind::CheckBox, {"Checked by default", "Required"}, {"Default", "Choices", "Multiline"}},
      {FieldKind::ListBox, {"Default", "Choices"}, {"Multiline"}},
  };
  PanelDriver panel(ui, [&] { show_buttons_panel(app); });
  for (const Case& c : cases) {
    edit_doc([&](Document& d) {
      FormField f;
      f.kind = c.kind;
      item_by_id_mut(d, id)->formField = f;
    });
    const std::vector<std::string> shown = panel.frame();
    for (const char* t : c.shown) EXPECT_NE(std::find(shown.begin(), shown.end(), t), shown.end()) << t;
    for (const char* t : c.hidden) EXPECT_EQ(std::find(shown.begin(), shown.end(), t), shown.end()) << t;
  }
}

// --------------------------------------------------------------- bookmarks

TEST_F(InteractivePanelsTest, NewBookmarkForThePageInViewAndRows) {
  command("bookmark.add");
  command("bookmark.list",
          json_list({obj({{"name", "Start"}, {"page", 0}}), obj({{"name", "Bad"}, {"page", -2}})}));
  command("bookmark.delete");
  open_doc(4);
  view_page(2);
  PanelDriver panel(ui, [&] { show_bookmarks_panel(app); });
  ASSERT_TRUE(panel.click(PanelDriver::wrapper_id("New Bookmark for This Page")));
  EXPECT_EQ(calls_text("bookmark.add"), R"({"page":3})");
  ASSERT_TRUE(panel.click(PanelDriver::wrapper_id("Bad##bookmark", {1})));  // a bad page is the first one
  EXPECT_EQ(canvas::visible_page(app), std::optional<std::size_t>(0));
  ASSERT_TRUE(panel.click(PanelDriver::wrapper_id("Delete", {1})));
  EXPECT_EQ(calls_text("bookmark.delete"), R"({"index":1})");
  // Without a canvas, the first page.
  app.canvas_rect.reset();
  ASSERT_TRUE(panel.click(PanelDriver::wrapper_id("New Bookmark for This Page")));
  EXPECT_EQ(json::to_compact(calls_of("bookmark.add").back()), R"({"page":1})");
}

// ------------------------------------------------------------------ notes

TEST_F(InteractivePanelsTest, NoteGoToSelectsTheAnchorAndListIsAskedOncePerRevision) {
  command("note.list",
          json_list({obj({{"story", 5}, {"id", 9}, {"at", 120}, {"author", "Ana"}, {"text", "Check"}})}));
  command("text.select");
  command("note.convertToText");
  command("note.new");
  open_doc(1);
  PanelDriver panel(ui, [&] { show_notes_panel(app); });
  ASSERT_TRUE(panel.click(PanelDriver::wrapper_id("Go To", {0})));
  EXPECT_EQ(calls_text("text.select"), R"({"anchor":120,"focus":123,"story":5})");
  ASSERT_TRUE(panel.click(PanelDriver::wrapper_id("Convert to Text", {0})));
  EXPECT_EQ(calls_text("note.convertToText"), R"({"id":9,"story":5})");
  EXPECT_EQ(calls_of("note.list").size(), 1u);  // many frames, one revision
  bump_revision(engine.docs[0]);
  panel.frame();
  EXPECT_EQ(calls_of("note.list").size(), 2u);
  // Without a text insertion point no note can be made, whatever the text.
  ASSERT_TRUE(panel.type_into(PanelDriver::raw_id("##new_note_text"), "  hello \n"));
  ASSERT_TRUE(panel.click(PanelDriver::wrapper_id("New Note at Cursor")));
  EXPECT_TRUE(calls_of("note.new").empty());
  engine.docs[0].selection.text = TextSelection{};
  ASSERT_TRUE(panel.click(PanelDriver::wrapper_id("New Note at Cursor")));
  EXPECT_EQ(calls_text("note.new"), R"({"text":"hello"})");
}

// ---------------------------------------------------------------- liquid

TEST_F(InteractivePanelsTest, LiquidGuideOnTheSecondPageOfTheThirdSpread) {
  command("guide.liquid");
  command("liquid.pageRule");
  command("liquid.object");
  open_doc(3);
  edit_doc([](Document& d) {
    Spread s = *d.spreads[2];
    Page second = s.pages[0];
    second.id = 9001;
    second.x = second.width;
    Guide g;
    g.orientation = Orientation::Vertical;
    g.position = 36;
    second.guides = {Guide{}, g};
    s.pages.push_back(second);
    d.spreads[2] = share(std::move(s));
  });
  view_page(3);
  PanelDriver panel(ui, [&] { show_liquid_panel(app); });
  EXPECT_TRUE(panel.showed("Vertical at 36.0"));
  ASSERT_TRUE(panel.click(PanelDriver::wrapper_id("Vertical at 36.0", {1})));
  EXPECT_EQ(calls_text("guide.liquid"), R"({"index":1,"on":true,"page":1,"spread":2})");
  ASSERT_TRUE(panel.pick("##liquid_rule", "Object-based"));
  EXPECT_EQ(calls_text("liquid.pageRule"), R"({"pages":[4],"rule":"objectBased"})");
}

TEST_F(InteractivePanelsTest, LiquidObjectRowShowsTheDefaultsAndSendsOneKey) {
  command("liquid.object");
  command("layout.createAlternate");
  open_doc(1);
  edit_doc([&](Document& d) {
    Spread s = *d.spreads[0];
    s.pages[0].liquid = LiquidRule::ObjectBased;
    d.spreads[0] = share(std::move(s));
    engine.docs[0].selection.items = {add_rect(d)};
  });
  view_page(0);
  PanelDriver panel(ui, [&] { show_liquid_panel(app); });
  ASSERT_TRUE(panel.click(PanelDriver::wrapper_id("Pin top")));
  ASSERT_TRUE(panel.click(PanelDriver::wrapper_id("Resize width")));
  EXPECT_EQ(calls_text("liquid.object"), R"({"pinTop":true} {"resizeWidth":false})");
  // The alternate layout starts from its defaults, its name in the
  // interface's language.
  ASSERT_TRUE(panel.click(PanelDriver::wrapper_id("Create")));
  EXPECT_EQ(calls_text("layout.createAlternate"),
            app.french ? R"({"height":768.0,"name":"Tablette H","width":1024.0})"
                       : R"({"height":768.0,"name":"Tablet H","width":1024.0})");
}

// ---------------------------------------------------------- track changes

TEST_F(InteractivePanelsTest, ChangeExcerpts) {
  const std::string hundred(100, 'x');
  const std::string greek = "\u03b1\u03b2\u03b3\u03b4\u03b5\u03b6\u03b7\u03b8\u03b9\u03ba";
  const std::pair<std::string, std::string> cases[] = {
      {"one\ntwo", "one\u00b6two"},
      {hundred, std::string(40, 'x')},
      {greek + greek + greek + greek + greek, greek + greek + greek + greek},
      {"", ""},
  };
  for (const auto& [text, excerpt] : cases) EXPECT_EQ(tracked_change_excerpt(text), excerpt) << text;
}

TEST_F(InteractivePanelsTest, TrackChangesRowsSwitchAndSettling) {
  command("changes.list",
          json_list({obj({{"story", 3}, {"start", 0}, {"end", 4}, {"kind", "inserted"}, {"text", "New "}}),
                     obj({{"story", 3}, {"start", 10}, {"end", 12}, {"kind", "deleted"}, {"text", "ab"}})}));
  command("changes.track");
  command("text.select");
  command("changes.accept");
  command("changes.reject");
  command("changes.acceptAll");
  open_doc(1);
  PanelDriver panel(ui, [&] { show_track_changes_panel(app); });
  panel.frame();
  const std::string rows = PanelDriver::child_window("track_changes_rows");
  ASSERT_TRUE(panel.click(PanelDriver::wrapper_id("Track Changes in All Stories")));
  EXPECT_EQ(calls_text("changes.track"), R"({"on":true})");
  ASSERT_TRUE(
      panel.click(PanelDriver::wrapper_id("Deleted \u201c"
                                          "ab\u201d##change",
                                          {1}, rows.c_str())));
  EXPECT_EQ(calls_text("text.select"), R"({"anchor":10,"focus":12,"story":3})");
  ASSERT_TRUE(panel.click(PanelDriver::wrapper_id("Reject", {1}, rows.c_str())));
  ASSERT_TRUE(panel.click(PanelDriver::wrapper_id("Accept", {0}, rows.c_str())));
  EXPECT_EQ(calls_text("changes.reject"), R"({"start":10,"story":3})");
  EXPECT_EQ(calls_text("changes.accept"), R"({"start":0,"story":3})");
  ASSERT_TRUE(panel.click(PanelDriver::wrapper_id("Accept All")));
  EXPECT_EQ(calls_text("changes.acceptAll"), "{}");
  EXPECT_EQ(calls_of("changes.list").size(), 1u);
}

// ------------------------------------------------- states, media, articles

TEST_F(InteractivePanelsTest, StatesHighlightTheActiveOneAndShowByIndex) {
  command("states.list", obj({{"states", json_list({"A", "B", "C"})}, {"active", 2}}));
  command("states.show");
  command("states.release");
  open_doc(1);
  PanelDriver panel(ui, [&] { show_states_panel(app); });
  panel.frame();
  ASSERT_TRUE(panel.click(PanelDriver::wrapper_id("A##state", {0})));
  ASSERT_TRUE(panel.click(PanelDriver::wrapper_id("Release to Objects")));
  EXPECT_EQ(calls_text("states.show"), R"({"index":0})");
  EXPECT_EQ(calls_text("states.release"), "{}");
}

TEST_F(InteractivePanelsTest, AFailedConversionNamesThePanel) {
  command("states.list", obj({{"states", json_list({})}}));
  command("states.create", Err(CommandError::msg("two or more objects")));
  open_doc(1);
  edit_doc([&](Document& d) { engine.docs[0].selection.items = {add_rect(d)}; });
  PanelDriver panel(ui, [&] { show_states_panel(app); });
  ASSERT_TRUE(panel.click(PanelDriver::wrapper_id("Convert Selection to Multi-State Object")));
  EXPECT_EQ(app.status_message, "Object States: two or more objects");
}

TEST_F(InteractivePanelsTest, MediaOptionsAndACancelledPosterDialog) {
  command("media.get", obj({{"kind", "video"}, {"name", "clip.mp4"}, {"loop", true}, {"poster", 4}}));
  command("media.options");
  open_doc(1);
  int asked = 0;
  app.services.pick_file = [&](std::string_view purpose) {
    ++asked;
    EXPECT_EQ(purpose, "place");
    return std::optional<std::string>();
  };
  PanelDriver panel(ui, [&] { show_media_panel(app); });
  ASSERT_TRUE(panel.click(PanelDriver::wrapper_id("Choose Image\u2026")));
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(calls_of("media.options").empty());
  ASSERT_TRUE(panel.click(PanelDriver::wrapper_id("Loop")));
  ASSERT_TRUE(panel.click(PanelDriver::wrapper_id("None")));
  EXPECT_EQ(calls_text("media.options"), R"({"loop":false} {"poster":null})");
  app.services.pick_file = [](std::string_view) { return std::optional<std::string>("/tmp/p.png"); };
  ASSERT_TRUE(panel.click(PanelDriver::wrapper_id("Choose Image\u2026")));
  EXPECT_EQ(json::to_compact(calls_of("media.options").back()), R"({"poster":{"path":"/tmp/p.png"}})");
}

TEST_F(InteractivePanelsTest, APosterThatFailsNamesThePanelAlsoWhenTheDialogAnswersLater) {
  command("media.get", obj({{"kind", "audio"}, {"name", "a.mp3"}}));
  command("media.options", Err(CommandError::msg("not an image")));
  open_doc(1);
  PathAnswer answer;
  app.services.start_pick_file = [&](std::string_view, PathAnswer done) { answer = std::move(done); };
  PanelDriver panel(ui, [&] { show_media_panel(app); });
  EXPECT_FALSE(panel.showed("None"));  // no poster: no way to remove one
  ASSERT_TRUE(panel.click(PanelDriver::wrapper_id("Choose Image\u2026")));
  ASSERT_TRUE(answer);
  EXPECT_TRUE(calls_of("media.options").empty());
  answer(app, std::string("/tmp/song.txt"));
  EXPECT_EQ(calls_text("media.options"), R"({"poster":{"path":"/tmp/song.txt"}})");
  EXPECT_EQ(app.status_message, "Media: not an image");
}

TEST_F(InteractivePanelsTest, ArticleRowsCountAndAddNeedsASelection) {
  command("article.list", json_list({obj({{"name", "Story"}, {"items", json_list({1})}})}));
  command("article.options");
  command("article.add");
  command("article.delete");
  open_doc(1);
  // The document holds the article the list shows: a command finds it by
  // its name there.
  edit_doc([](Document& d) {
    Article story;
    story.name = "Story";
    d.articles.push_back(story);
  });
  PanelDriver panel(ui, [&] { show_articles_panel(app); });
  EXPECT_TRUE(panel.showed("1 objects"));
  ASSERT_TRUE(panel.click(PanelDriver::wrapper_id("Add", {0})));       // disabled
  ASSERT_TRUE(panel.click(PanelDriver::wrapper_id("##export", {0})));  // missing "export" is ticked
  ASSERT_TRUE(panel.click(PanelDriver::wrapper_id("Delete", {0})));
  EXPECT_EQ(calls_text("article.options"), R"({"export":false,"name":"Story"})");
  EXPECT_EQ(calls_text("article.delete"), R"({"name":"Story"})");
  EXPECT_TRUE(calls_of("article.add").empty());
}

}  // namespace
}  // namespace pm
