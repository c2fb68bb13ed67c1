#pragma once
// Lists that panels, dialogs, the shell and the automation server rebuild
// from program data whenever they show them: translated choice labels, the
// rows of the keyboard-shortcut editor, interface font keys, font and style
// names, gradient stops as JSON, one-line labels, the open documents and
// dropped paths. Each maps or filters its source in order.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json/value.h"
#include "ui/i18n/translate.h"

namespace pm {

struct CommandSpec;
struct UiActionInfo;
struct FontMenuEntry;
struct ParagraphStyle;
struct GradientStop;
struct DocSlot;

// A choice of a dialog field: the value sent and the English label shown.
struct ChoiceOption {
  std::string value;
  std::string label;
  friend bool operator==(const ChoiceOption&, const ChoiceOption&) = default;
};

// The options with their labels in the interface language (a label without
// a French form stays English and is recorded); values are never touched.
// Any record with a `label` text will do.
template <class Option>
std::vector<Option> translated_option_labels(std::span<const Option> options, bool french) {
  std::vector<Option> out(options.begin(), options.end());
  for (Option& o : out) o.label = std::string(localize_text(french, o.label));
  return out;
}

// One row of the keyboard-shortcut editor.
struct ShortcutRow {
  std::string id;
  std::string title;
  std::string path;  // menu titles joined by " › "; empty for interface actions
  friend bool operator==(const ShortcutRow&, const ShortcutRow&) = default;
};
// The editor's search: empty accepts all, else the lower-cased title or id
// must contain the text as given.
bool shortcut_row_matches(const ShortcutRow& row, std::string_view search);
// Commands with a default shortcut or a menu path, in registry order.
std::vector<ShortcutRow> shortcut_rows_from_commands(std::span<const CommandSpec> commands,
                                                     std::string_view search);
std::vector<ShortcutRow> shortcut_rows_from_actions(std::span<const UiActionInfo> actions,
                                                    std::string_view search);
// (id, current shortcut) of the interface actions, then of the commands,
// for the ids that have one. `shortcut_for` gives an id's current shortcut
// (the user's own first, else the default).
using ShortcutLookup = std::function<std::optional<std::string>(std::string_view id)>;
std::vector<std::pair<std::string, std::string>> shortcut_pairs(std::span<const std::string_view> action_ids,
                                                                std::span<const CommandSpec> commands,
                                                                const ShortcutLookup& shortcut_for);

// One face of the interface font set-up.
struct UiFaceName {
  std::string family;
  std::string style;
};
// The key the interface font set-up registers a face under.
std::string ui_face_key(const UiFaceName& face);
// The key of the next face from `position` on whose key is not taken yet,
// which is then taken; none once the list is done. Over two lists, the
// second follows the first.
std::optional<std::string> next_unregistered_face_key(std::span<const UiFaceName> faces,
                                                      std::size_t& position, std::set<std::string>& taken);
std::optional<std::string> next_unregistered_face_key(std::span<const UiFaceName> first,
                                                      std::span<const UiFaceName> second,
                                                      std::size_t& position, std::set<std::string>& taken);

// Each family's own name, or its second (native) name when it has one and
// English names are not asked for.
std::vector<std::string_view> font_family_display_names(std::span<const FontMenuEntry> families,
                                                        bool names_in_english);
// The paragraph style names a style may be based on: all but its own.
std::vector<std::string> based_on_style_names(std::span<const ParagraphStyle> styles,
                                              std::string_view edited);
// [{"color": "#rrggbb", "location": %, "midpoint": %, "opacity": %}, ...]
json::Value gradient_stops_to_json(std::span<const GradientStop> stops);
// Appends the text with control characters (C0, DEL, C1) and private-use
// characters shown as spaces.
void sanitize_list_label(std::string_view text, std::string& out);
// [{"dirty": bool, "title": name}, ...] of the open documents.
json::Value automation_document_list(std::span<const DocSlot> slots);
// The paths as UTF-8 texts.
std::vector<std::string> path_texts(std::span<const std::filesystem::path> paths);

}  // namespace pm
