// What each paste gives, through the menu entries the window runs, for
// every kind of thing copied or cut last (here or by another program) and
// every place it is pasted: one table, each pasted cell one undo step and
// saved and reopened the same.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "base/json/value.h"
#include "compose/compose_cache.h"
#include "doc/edit/doc_geometry.h"
#include "engine/command.h"
#include "engine/engine.h"
#include "format/project.h"
#include "images/pixmap.h"
#include "support/test_output.h"
#include "ui/app_state.h"

namespace pm {
namespace {

// What the system clipboard offers, as the window's services see it.
struct SystemClipboard {
  std::optional<std::string> text;  // none: no owner, or no text offered
  std::uint64_t taken = 0;          // times another program took it
};

template <class Services, class Count>
void offer_taken_count(Services& services, Count count) {
  if constexpr (requires { services.clipboard_taken_count = count; }) services.clipboard_taken_count = count;
}

std::string picture_file() {
  static const std::string path = [] {
    const std::filesystem::path png = test::kept_output_file("clipboard", "table-picture.png");
    Pixmap pixmap;
    pixmap.width = 4;
    pixmap.height = 4;
    pixmap.pixels = PixelBytes(std::vector<std::uint8_t>(4 * 4 * 4, 90));
    const std::vector<std::uint8_t> bytes = encode_png(pixmap);
    std::ofstream(png, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return png.string();
  }();
  return path;
}

class Desk {
 public:
  Desk() {
    app.canvas_rect = ScreenRect{0, 0, 800, 600};  // text pasted without a caret goes to the view's centre
    app.services.read_clipboard = [this] {
      ClipboardContent c;
      c.text = system.text;
      return c;
    };
    offer_taken_count(app.services, [this] { return system.taken; });
    run("file.new", "{}");
    alpha =
        story_of(run("frame.create", R"({"rect":[40,40,300,140],"content":"text","text":"first alpha"})"));
    // "first" in bold: a paste keeps it, Paste Without Formatting does not.
    select_text(alpha, 0, 5);
    run("type.char", R"({"attrs":{"fontStyle":"Bold"}})");
    second = run("frame.create", R"({"rect":[40,200,300,300],"content":"text","text":"second story here"})");
    target_story = story_of(second);
    text_frame = id_of(run("frame.create", R"({"rect":[40,320,300,380],"content":"text","text":"framed"})"));
    r1 = id_of(run("frame.create", R"({"rect":[320,40,380,100]})"));
    r2 = id_of(run("frame.create", R"({"rect":[400,40,460,100]})"));
    const Id r3 = id_of(run("frame.create", R"({"rect":[320,120,380,180]})"));
    const Id r4 = id_of(run("frame.create", R"({"rect":[400,120,460,180]})"));
    group = id_of(run("object.group", ids_json({r3, r4})));
    run("edit.deselectAll", "{}");
    picture = id_of(run("file.place", "{\"path\":\"" + picture_file() + "\",\"x\":480,\"y\":40}"));
    empty = id_of(run("frame.create", R"({"rect":[320,300,420,400]})"));
    run("edit.deselectAll", "{}");
  }

  json::Value run(std::string_view id, const std::string& args) {
    CommandResult r = run_ui_command(app, id, *json::parse(args));
    EXPECT_TRUE(r.has_value()) << id << " " << args << ": " << (r ? "" : fmt_command_error(r.error()));
    return r ? *r : json::Value();
  }
  static Id id_of(const json::Value& v) { return v.is_object() && v.find("id") ? v.find("id")->as_u64() : 0; }
  static Id story_of(const json::Value& v) {
    return v.is_object() && v.find("story") ? v.find("story")->as_u64() : 0;
  }
  static std::string ids_json(std::vector<Id> ids) {
    std::string out = "{\"ids\":[";
    for (std::size_t i = 0; i < ids.size(); ++i) out += (i ? "," : "") + std::to_string(ids[i]);
    return out + "]}";
  }

  // The menu entry, and the frame after it that hands a copy's text to the
  // system clipboard.
  void menu(std::string_view id) {
    activate_menu_entry(app, id, json::Value());
    if (app.pending_clipboard_text) {
      system.text = *app.pending_clipboard_text;
      app.pending_clipboard_text.reset();
    }
  }
  void select(std::vector<Id> ids) { run("selection.set", ids_json(std::move(ids))); }
  void select_text(Id story, std::size_t anchor, std::size_t focus) {
    run("text.select", "{\"story\":" + std::to_string(story) + ",\"anchor\":" + std::to_string(anchor) +
                           ",\"focus\":" + std::to_string(focus) + "}");
  }

  Engine engine = engine_new();
  UiApp app{engine};
  SystemClipboard system;
  Id alpha = 0;  // story
  json::Value second;
  Id target_story = 0;
  Id text_frame = 0, r1 = 0, r2 = 0, group = 0, picture = 0, empty = 0;
};

struct Copied {
  std::string_view name;
  void (*make)(Desk&);
};

void copy_text(Desk& d) {
  d.select_text(d.alpha, 0, 5);
  d.menu("edit.copy");
}

// A cut takes what it cut out of the document.
void expect_cut(Desk& d, std::vector<Id> ids) {
  for (Id id : ids) EXPECT_FALSE(item_by_id(*d.engine.active_slot()->document, id)) << "cut left " << id;
}

const Copied kCopied[] = {
    {"nothing", [](Desk&) {}},
    {"text copied", copy_text},
    {"text cut",
     [](Desk& d) {
       d.select_text(d.alpha, 0, 6);
       d.menu("edit.cut");
       EXPECT_EQ(d.engine.active_slot()->document->stories.at(d.alpha)->text, "alpha")
           << "the cut left its text";
     }},
    {"frame copied",
     [](Desk& d) {
       d.select({d.text_frame});
       d.menu("edit.copy");
     }},
    {"frame cut",
     [](Desk& d) {
       d.select({d.text_frame});
       d.menu("edit.cut");
       expect_cut(d, {d.text_frame});
     }},
    {"two frames copied",
     [](Desk& d) {
       d.select({d.r1, d.r2});
       d.menu("edit.copy");
     }},
    {"two frames cut",
     [](Desk& d) {
       d.select({d.r1, d.r2});
       d.menu("edit.cut");
       expect_cut(d, {d.r1, d.r2});
     }},
    {"group copied",
     [](Desk& d) {
       d.select({d.group});
       d.menu("edit.copy");
     }},
    {"group cut",
     [](Desk& d) {
       d.select({d.group});
       d.menu("edit.cut");
       expect_cut(d, {d.group});
     }},
    {"picture copied",
     [](Desk& d) {
       d.select({d.picture});
       d.menu("edit.copy");
     }},
    {"picture cut",
     [](Desk& d) {
       d.select({d.picture});
       d.menu("edit.cut");
       expect_cut(d, {d.picture});
     }},
    {"text, then a frame cut",
     [](Desk& d) {
       copy_text(d);
       d.select({d.r1});
       d.menu("edit.cut");
       expect_cut(d, {d.r1});
     }},
    {"a frame, then text",
     [](Desk& d) {
       d.select({d.r1});
       d.menu("edit.copy");
       copy_text(d);
     }},
    {"outside text after ours",
     [](Desk& d) {
       copy_text(d);
       d.system = {"outside words", d.system.taken + 1};
     }},
    {"outside picture after ours",
     [](Desk& d) {
       copy_text(d);
       d.system = {std::nullopt, d.system.taken + 1};
     }},
    {"outside text ending in a space",
     [](Desk& d) {
       copy_text(d);
       d.system = {"outside words ", d.system.taken + 1};
     }},
    {"outside picture after our frame",
     [](Desk& d) {
       d.select({d.r1});
       d.menu("edit.copy");
       d.system = {std::nullopt, d.system.taken + 1};
     }},
};

struct Place {
  std::string_view name;
  void (*make)(Desk&);
};

const Place kPlaces[] = {
    {"nothing selected", [](Desk& d) { d.run("edit.deselectAll", "{}"); }},
    {"a frame selected", [](Desk& d) { d.select({d.empty}); }},
    {"caret", [](Desk& d) { d.select_text(d.target_story, 7, 7); }},
    {"text range", [](Desk& d) { d.select_text(d.target_story, 7, 12); }},
    {"another document", [](Desk& d) { d.run("file.new", "{}"); }},
};

constexpr std::string_view kPastes[] = {"edit.paste", "edit.pasteInPlace", "edit.pasteWithoutFormatting",
                                        "edit.pasteInto"};

// Expected, per thing copied or cut last (in the order of kCopied), per place
// (kPlaces), per paste (kPastes).
constexpr std::string_view kExpected[std::size(kCopied)][std::size(kPlaces)][std::size(kPastes)] = {
    // nothing
    {
        {"says empty", "greyed", "greyed", "greyed"},
        {"says empty", "greyed", "greyed", "greyed"},
        {"says empty", "says empty", "says empty", "greyed"},
        {"says empty", "says empty", "says empty", "greyed"},
        {"says empty", "greyed", "greyed", "greyed"},
    },
    // text copied
    {
        {"+T'*first*'@688,491", "greyed", "greyed", "greyed"},
        {"+T'*first*'@688,491", "greyed", "greyed", "greyed"},
        {"story'second *first*story here'", "story'second *first*story here'",
         "story'second firststory here'", "says no objects"},
        {"story'second *first* here'", "story'second *first* here'", "story'second first here'",
         "says no objects"},
        {"+T'*first*'@688,491", "greyed", "greyed", "greyed"},
    },
    // text cut
    {
        {"+T'*first* '@688,491", "greyed", "greyed", "greyed"},
        {"+T'*first* '@688,491", "greyed", "greyed", "greyed"},
        {"story'second *first* story here'", "story'second *first* story here'",
         "story'second first story here'", "says no objects"},
        {"story'second *first*  here'", "story'second *first*  here'", "story'second first  here'",
         "says no objects"},
        {"+T'*first* '@688,491", "greyed", "greyed", "greyed"},
    },
    // frame copied
    {
        {"+T'framed'@52,332", "+T'framed'@40,320", "greyed", "says select a frame"},
        {"+T'framed'@52,332", "+T'framed'@40,320", "greyed", "frame holds F1"},
        {"says objects are no text", "says objects are no text", "says objects are no text",
         "says select a frame"},
        {"says objects are no text", "says objects are no text", "says objects are no text",
         "says select a frame"},
        {"+T'framed'@52,332", "+T'framed'@40,320", "greyed", "says select a frame"},
    },
    // frame cut
    {
        {"+T'framed'@52,332", "+T'framed'@40,320", "greyed", "says select a frame"},
        {"+T'framed'@52,332", "+T'framed'@40,320", "greyed", "frame holds F1"},
        {"says objects are no text", "says objects are no text", "says objects are no text",
         "says select a frame"},
        {"says objects are no text", "says objects are no text", "says objects are no text",
         "says select a frame"},
        {"+T'framed'@52,332", "+T'framed'@40,320", "greyed", "says select a frame"},
    },
    // two frames copied
    {
        {"+R@332,52+R@412,52", "+R@320,40+R@400,40", "greyed", "says select a frame"},
        {"+R@332,52+R@412,52", "+R@320,40+R@400,40", "greyed", "frame holds F2"},
        {"story'second [obj][obj]story here'", "story'second [obj][obj]story here'",
         "says objects are no text", "says select a frame"},
        {"story'second [obj][obj] here'", "story'second [obj][obj] here'", "says objects are no text",
         "says select a frame"},
        {"+R@332,52+R@412,52", "+R@320,40+R@400,40", "greyed", "says select a frame"},
    },
    // two frames cut
    {
        {"+R@332,52+R@412,52", "+R@320,40+R@400,40", "greyed", "says select a frame"},
        {"+R@332,52+R@412,52", "+R@320,40+R@400,40", "greyed", "frame holds F2"},
        {"story'second [obj][obj]story here'", "story'second [obj][obj]story here'",
         "says objects are no text", "says select a frame"},
        {"story'second [obj][obj] here'", "story'second [obj][obj] here'", "says objects are no text",
         "says select a frame"},
        {"+R@332,52+R@412,52", "+R@320,40+R@400,40", "greyed", "says select a frame"},
    },
    // group copied
    {
        {"+G2@332,132", "+G2@320,120", "greyed", "says select a frame"},
        {"+G2@332,132", "+G2@320,120", "greyed", "frame holds F1"},
        {"story'second [obj]story here'", "story'second [obj]story here'", "says objects are no text",
         "says select a frame"},
        {"story'second [obj] here'", "story'second [obj] here'", "says objects are no text",
         "says select a frame"},
        {"+G2@332,132", "+G2@320,120", "greyed", "says select a frame"},
    },
    // group cut
    {
        {"+G2@332,132", "+G2@320,120", "greyed", "says select a frame"},
        {"+G2@332,132", "+G2@320,120", "greyed", "frame holds F1"},
        {"story'second [obj]story here'", "story'second [obj]story here'", "says objects are no text",
         "says select a frame"},
        {"story'second [obj] here'", "story'second [obj] here'", "says objects are no text",
         "says select a frame"},
        {"+G2@332,132", "+G2@320,120", "greyed", "says select a frame"},
    },
    // picture copied
    {
        {"+P@492,52", "+P@480,40", "greyed", "says select a frame"},
        {"+P@492,52", "+P@480,40", "greyed", "frame holds F1"},
        {"story'second [obj]story here'", "story'second [obj]story here'", "says objects are no text",
         "says select a frame"},
        {"story'second [obj] here'", "story'second [obj] here'", "says objects are no text",
         "says select a frame"},
        {"+P@492,52", "+P@480,40", "greyed", "says select a frame"},
    },
    // picture cut
    {
        {"+P@492,52", "+P@480,40", "greyed", "says select a frame"},
        {"+P@492,52", "+P@480,40", "greyed", "frame holds F1"},
        {"story'second [obj]story here'", "story'second [obj]story here'", "says objects are no text",
         "says select a frame"},
        {"story'second [obj] here'", "story'second [obj] here'", "says objects are no text",
         "says select a frame"},
        {"+P@492,52", "+P@480,40", "greyed", "says select a frame"},
    },
    // text, then a frame cut
    {
        {"+R@332,52", "+R@320,40", "greyed", "says select a frame"},
        {"+R@332,52", "+R@320,40", "greyed", "frame holds F1"},
        {"story'second [obj]story here'", "story'second [obj]story here'", "says objects are no text",
         "says select a frame"},
        {"story'second [obj] here'", "story'second [obj] here'", "says objects are no text",
         "says select a frame"},
        {"+R@332,52", "+R@320,40", "greyed", "says select a frame"},
    },
    // a frame, then text
    {
        {"+T'*first*'@688,491", "+R@320,40", "greyed", "says select a frame"},
        {"+T'*first*'@688,491", "+R@320,40", "greyed", "frame holds F1"},
        {"story'second *first*story here'", "story'second *first*story here'",
         "story'second firststory here'", "says select a frame"},
        {"story'second *first* here'", "story'second *first* here'", "story'second first here'",
         "says select a frame"},
        {"+T'*first*'@688,491", "+R@320,40", "greyed", "says select a frame"},
    },
    // outside text after ours
    {
        {"+T'outside words'@662,491", "greyed", "greyed", "greyed"},
        {"+T'outside words'@662,491", "greyed", "greyed", "greyed"},
        {"story'second outside wordsstory here'", "story'second outside wordsstory here'",
         "story'second outside wordsstory here'", "says no objects"},
        {"story'second outside words here'", "story'second outside words here'",
         "story'second outside words here'", "says no objects"},
        {"+T'outside words'@662,491", "greyed", "greyed", "greyed"},
    },
    // outside picture after ours
    {
        {"says no text", "greyed", "greyed", "greyed"},
        {"says no text", "greyed", "greyed", "greyed"},
        {"says no text", "says no text", "says no text", "says no objects"},
        {"says no text", "says no text", "says no text", "says no objects"},
        {"says no text", "greyed", "greyed", "greyed"},
    },
    // outside text ending in a space
    {
        {"+T'outside words '@654,491", "greyed", "greyed", "greyed"},
        {"+T'outside words '@654,491", "greyed", "greyed", "greyed"},
        {"story'second outside words story here'", "story'second outside words story here'",
         "story'second outside words story here'", "says no objects"},
        {"story'second outside words  here'", "story'second outside words  here'",
         "story'second outside words  here'", "says no objects"},
        {"+T'outside words '@654,491", "greyed", "greyed", "greyed"},
    },
    // outside picture after our frame
    {
        {"says no text", "+R@320,40", "greyed", "says select a frame"},
        {"says no text", "+R@320,40", "greyed", "says another program's"},
        {"says no text", "says no text", "says no text", "says select a frame"},
        {"says no text", "says no text", "says no text", "says select a frame"},
        {"says no text", "+R@320,40", "greyed", "says select a frame"},
    },
};

// Story text with its markers named.
std::string shown_text(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (static_cast<unsigned char>(text[i]) == 0xEE && i + 2 < text.size()) {
      out += "[obj]";
      i += 2;
      continue;
    }
    out.push_back(text[i]);
  }
  return out;
}

// Story text with its markers named and its bold runs between stars.
std::string shown_story(const Story& story) {
  std::string out;
  std::size_t at = 0;
  for (const CharRun& run : story.chars) {
    const std::string piece = shown_text(std::string_view(story.text).substr(at, run.len));
    at += run.len;
    const bool bold = run.format.over.fontStyle == std::optional<std::string>("Bold");
    out += bold && !piece.empty() ? "*" + piece + "*" : piece;
  }
  return out;
}

std::string item_kind(const Document& doc, const Item& item) {
  if (const auto* tf = std::get_if<TextFrame>(&item.content)) {
    const Shared<Story> story = doc.stories.contains(tf->story) ? doc.stories.at(tf->story) : nullptr;
    return "T'" + (story ? shown_story(*story) : std::string("?")) + "'";
  }
  if (const auto* g = std::get_if<Group>(&item.content))
    return (item.shape == Shape::Group ? "G" : "F") + std::to_string(g->items.size());
  if (std::holds_alternative<Graphic>(item.content)) return "P";
  return "R";
}

// What the paste did to the document: new top-level items, the target
// story's text, a frame now holding pasted items; or what was said.
std::string outcome(const Desk& d, const Document& before, const Document& after, bool same_slot) {
  std::set<Id> old_ids;
  for (const auto& spread : before.spreads)
    for (const auto& item : spread->items) old_ids.insert(item->id);
  std::string out;
  for (const auto& spread : after.spreads)
    for (const auto& item : spread->items)
      if (!old_ids.contains(item->id)) {
        // Where it landed: the top left corner of its bounds.
        const Rect box = item_bounds(*item);
        out += "+" + item_kind(after, *item) + "@" + std::to_string(std::lround(box.x0)) + "," +
               std::to_string(std::lround(box.y0));
        if (const auto* tf = std::get_if<TextFrame>(&item->content))
          if (compose_story_cached(*d.engine.cache, after, tf->story)->overset) out += "(overset)";
      }
  if (!out.empty()) out += " ";
  if (same_slot) {
    const auto was = before.stories.find(d.target_story);
    const auto is = after.stories.find(d.target_story);
    if (was != before.stories.end() && is != after.stories.end() && was->second->text != is->second->text)
      out += "story'" + shown_story(*is->second) + "'";
    for (const auto& spread : after.spreads)
      for (const auto& item : spread->items)
        if (item->id == d.empty && std::holds_alternative<Group>(item->content))
          out += "frame holds " + item_kind(after, *item);
  }
  if (out.ends_with(' ')) out.pop_back();
  return out.empty() ? "(changed)" : out;
}

// The status line's refusals, by a short name.
std::string said(const std::string& status) {
  const std::pair<std::string_view, std::string_view> known[] = {
      {"clipboard is empty", "empty"},
      {"the clipboard holds no text", "no text"},
      {"the copied objects cannot be pasted as text", "objects are no text"},
      {"the clipboard holds no objects", "no objects"},
      {"select one frame to paste into", "select a frame"},
      {"the clipboard holds what another program copied", "another program's"},
  };
  for (const auto& [text, name] : known)
    if (status.find(text) != std::string::npos) return std::string(name);
  return status;
}

std::string run_cell(const Copied& copied, const Place& place, std::string_view paste) {
  Desk d;
  copied.make(d);
  place.make(d);
  const std::optional<std::size_t> slot_index = d.engine.active;
  const Shared<Document> before = d.engine.active_slot()->document;
  const bool had_text = d.engine.active_slot()->selection.text.has_value();
  const std::size_t steps = d.engine.active_slot()->undo.size();
  d.app.status_message.clear();
  d.menu(paste);
  const DocSlot& slot = *d.engine.active_slot();
  if (d.engine.active != slot_index) return "(another document became active)";
  if (slot.document == before) {
    for (const CommandSpec& c : d.engine.commands)
      if (c.id == paste && !c.available(d.engine)) return "greyed";
    return "says " + said(d.app.status_message);
  }
  const bool other_document = d.engine.docs.size() > 1;
  std::string out = outcome(d, *before, *slot.document, !other_document);
  if (had_text && !slot.selection.text) out += " (caret gone)";
  if (!d.app.status_message.empty()) out += " says " + said(d.app.status_message);
  // Saved and reopened the same. (What a picture from another document
  // brings is checked where moves between documents are.)
  auto written = write_project(*slot.document);
  if (!written) {
    out += " [not saved: " + written.error().text + "]";
  } else if (other_document && out.find("+P") != std::string::npos) {
  } else if (auto reopened = read_project(*written); !reopened) {
    out += " [refused at reopen: " + reopened.error().text + "]";
  } else if (document_to_pretty_json(*reopened) != document_to_pretty_json(*slot.document)) {
    out += " [reopened differently]";
  }
  // One undo takes the whole paste back.
  if (slot.undo.size() <= steps) out += " [no undo step]";
  (void)run_ui_command(d.app, "edit.undo", json::Object{});
  if (document_to_pretty_json(*d.engine.active_slot()->document) != document_to_pretty_json(*before))
    out += " [one undo leaves some]";
  return out;
}

// A cell reads: what was said ("says …", or "greyed" when the entry is
// unavailable) and nothing changed; or the new items (+T'its text' a text
// frame, +R a frame, +G2 a group of two, +P a picture) with where they
// landed (@x,y their top left; "(overset)" a text frame too small for its
// text), the target story's text ([obj] an inline object, *bold* the bold
// "first" kept its format) or what the selected frame now holds. Each cut
// is checked to have taken what it cut.
TEST(ClipboardTable, EachPasteGivesWhatWasCopiedOrCutLast) {
  for (std::size_t c = 0; c < std::size(kCopied); ++c)
    for (std::size_t p = 0; p < std::size(kPlaces); ++p)
      for (std::size_t q = 0; q < std::size(kPastes); ++q) {
        const std::string got = run_cell(kCopied[c], kPlaces[p], kPastes[q]);
        EXPECT_EQ(got, kExpected[c][p][q])
            << "CELL " << kCopied[c].name << " | " << kPlaces[p].name << " | " << kPastes[q] << " => " << got;
      }
}

}  // namespace
}  // namespace pm
