#include "ui/menus/menu_states.h"

#include <algorithm>
#include <array>
#include <variant>

#include "color/settings.h"
#include "doc/document.h"
#include "doc/edit/doc_items.h"
#include "engine/engine.h"
#include "engine/registry.h"
#include "ui/app_state.h"
#include "ui/dialogs/dialog_host.h"
#include "ui/export/export_flows.h"
#include "ui/state/action_table.h"

namespace pm {

namespace {

CheckState check(bool on) { return on ? CheckState::Checked : CheckState::Unchecked; }

const DocSlot* active_slot(const UiApp& app) {
  std::optional<std::size_t> index = active_document_index(app);
  return index ? &app.engine.docs[*index] : nullptr;
}

const json::Value* member(const json::Value& args, std::string_view key) {
  if (!args.is_object()) return nullptr;
  const json::Object& o = args.as_object();
  auto it = o.find(std::string(key));
  return it == o.end() ? nullptr : &it->second;
}

// A string member, "" when missing or of another type.
std::string_view text_member(const json::Value& args, std::string_view key) {
  const json::Value* v = member(args, key);
  return v && v->is_string() ? std::string_view(v->as_string()) : std::string_view();
}

bool any_spread_rotated(const Document& doc) {
  return std::any_of(doc.spreads.begin(), doc.spreads.end(), [](const Shared<Spread>& s) {
    return !s->pages.empty() && s->pages.front().viewRotation != 0;
  });
}

// The story of the text caret or range, else of the first selected text frame.
Shared<Story> story_in_question(const DocSlot& slot) {
  const Document& doc = *slot.document;
  if (slot.selection.text) return story_by_id(doc, slot.selection.text->ref.story);
  for (Id id : slot.selection.items) {
    Shared<Item> item = item_by_id(doc, id);
    if (!item) continue;
    if (const auto* frame = std::get_if<TextFrame>(&item->content)) return story_by_id(doc, frame->story);
  }
  return nullptr;
}

bool holds_graphic(const Item& item) {
  if (std::holds_alternative<Graphic>(item.content)) return true;
  if (const auto* group = std::get_if<Group>(&item.content))
    return std::any_of(group->items.begin(), group->items.end(),
                       [](const Shared<Item>& child) { return holds_graphic(*child); });
  return false;
}

constexpr std::array<std::string_view, 5> kThemeNames = {"dark", "mediumDark", "mediumLight", "light",
                                                         "highContrast"};

}  // namespace

CheckState menu_item_check_state(const UiApp& app, std::string_view id, const json::Value& args) {
  const UiState& s = app.state;
  struct Flag {
    std::string_view id;
    bool UiState::*member;
  };
  static constexpr Flag kFlags[] = {
      {"view.rulers", &UiState::rulers},
      {"view.guides", &UiState::guides},
      {"view.frameEdges", &UiState::frameEdges},
      {"view.baselineGrid", &UiState::baselineGrid},
      {"view.textThreads", &UiState::textThreads},
      {"view.hiddenCharacters", &UiState::hiddenCharacters},
      {"view.taggedFrames", &UiState::taggedFrames},
      {"view.tagMarkers", &UiState::tagMarkers},
      {"view.proofColors", &UiState::proofColors},
      {"view.overprintPreview", &UiState::overprintPreview},
      {"view.smartGuides", &UiState::smartGuides},
      {"view.snapToGuides", &UiState::snapToGuides},
      {"view.snapToDocumentGrid", &UiState::snapToDocumentGrid},
      {"edit.dynamicSpelling", &UiState::dynamicSpelling},
      {"window.controlBar", &UiState::controlBar},
      {"window.taskBar", &UiState::taskBar},
      {"window.toolsDoubleColumn", &UiState::toolsDoubleColumn},
  };
  for (const Flag& f : kFlags)
    if (f.id == id) return check(s.*f.member);

  if (id == "view.flattenerPreview") return check(app.flattener_preview);
  if (id == "view.fastDisplay") return check(s.displayQuality == DisplayQuality::Fast);
  if (id == "view.typicalDisplay") return check(s.displayQuality == DisplayQuality::Typical);
  if (id == "view.highQualityDisplay") return check(s.displayQuality == DisplayQuality::High);
  if (id == "view.togglePreview") return check(s.screenMode == ScreenMode::Preview);
  if (id == "window.split") return check(app.split_view);
  if (id == "window.newWindow") return check(app.second_window);
  if (id == "changes.track") {
    const DocSlot* slot = active_slot(app);
    return check(slot && slot->document->settings.trackChanges);
  }
  if (id == "app.flattener") return check(text_member(args, "preset") == s.flattener);
  if (id == "app.language") return check(text_member(args, "lang") == s.language);
  if (id == "window.brightness") {
    const json::Value* v = member(args, "brightness");
    return check(v && v->is_string() &&
                 v->as_string() == kThemeNames[static_cast<std::size_t>(s.brightness)]);
  }
  if (id == "view.proofSetup") {
    const json::Value* target = member(args, "target");
    if (target && target->is_string())
      return check(target->as_string() == proof_target_id(s.proofSetup.target));
    if (member(args, "simulatePaper")) return check(s.proofSetup.simulatePaper);
    return CheckState::NotToggle;
  }
  if (id == "view.rotateSpread") {
    const json::Value* angle = member(args, "angle");
    bool zero = angle && ((angle->kind() == json::Kind::U64 && angle->as_u64() == 0) ||
                          (angle->kind() == json::Kind::I64 && angle->as_i64() == 0));
    if (!zero) return CheckState::NotToggle;
    const DocSlot* slot = active_slot(app);
    return check(slot && !any_spread_rotated(*slot->document));
  }
  if (id == "type.storyDirection") {
    const json::Value* vertical = member(args, "vertical");
    const DocSlot* slot = active_slot(app);
    if (!vertical || !vertical->is_bool() || !slot) return CheckState::NotToggle;
    Shared<Story> story = story_in_question(*slot);
    if (!story) return CheckState::NotToggle;
    return check(vertical->as_bool() == story->vertical);
  }
  return CheckState::NotToggle;
}

std::optional<std::string> menu_item_unready_reason(const UiApp& app, std::string_view id) {
  if (std::optional<std::string> dialog = dialog_opened_by(app, id);
      dialog && !dialog_available(app, *dialog))
    return std::string(kDialogNotAvailable);
  // An edition command this copy was built without.
  if (id.starts_with("kestrova.") && !find_command(id)) return std::string(kNotInThisVersion);
  return export_unavailable_reason(app, id);
}

bool menu_item_enabled(const UiApp& app, std::string_view id) {
  if (menu_item_unready_reason(app, id) || !entry_allowed_over_start_screen(app, id)) return false;
  const DocSlot* slot = active_slot(app);
  if (id == "app.quickToc" || id == "app.tocDialog" || id == "app.bleedDialog" || id == "app.exportFolded")
    return slot != nullptr;
  if (id == "app.editOriginal" || id == "app.editWith") {
    if (!slot) return false;
    return std::any_of(slot->selection.items.begin(), slot->selection.items.end(), [&](Id item_id) {
      Shared<Item> item = item_by_id(*slot->document, item_id);
      return item && holds_graphic(*item);
    });
  }
  if (find_ui_action(id)) return slot || id.starts_with("app.") || id.starts_with("window.");
  // The command also takes ids from a script; from the menu it clears the
  // selection, so with none (or a bare caret) it would do nothing, as Copy.
  if (id == "edit.clear")
    return slot &&
           ((slot->selection.text && !slot->selection.text->is_caret()) || !slot->selection.items.empty());
  if (const CommandSpec* command = find_command(id))
    return !command->available || command->available(app.engine).has_value();
  // Nothing here knows a reason to refuse it: whatever runs it answers.
  return true;
}

}  // namespace pm
