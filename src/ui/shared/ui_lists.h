#pragma once
// The interface's small list rules: removing entries of its own lists by
// key, the candidates of the command search and the glyph filter, and the
// name lists its pickers and panels show. Each walks its source once in
// order and keeps that order; none sorts or removes duplicates.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/id.h"
#include "base/json/value.h"
#include "ui/state/ui_state.h"

namespace pm {

struct CommandSpec;
struct UiActionInfo;
struct ParagraphStyle;
struct CharacterStyle;
struct CellStyle;
struct TableStyle;
struct Swatch;
struct ColorGroup;
struct StrokeStyleDef;
struct DocSlot;
namespace ui {
struct LayoutSection;
}

// ---------------------------------------------------------- keyed removals
// Every entry whose key equals the given one, byte for byte, goes; callers
// that must report a missing key compare the length before and after.

void remove_saved_workspace(std::vector<SavedWorkspace>& list, std::string_view name);
void remove_floating_panel(std::vector<FloatingPanel>& list, std::string_view panel);
void remove_printer_profile(std::vector<PrinterProfile>& list, std::string_view name);

// A file opened in an external editor, keyed by the slot and the item.
struct ExternalEditWatch {
  std::uint64_t slot = 0;  // the document slot's unique number
  Id item = 0;
  std::string path{};
  friend bool operator==(const ExternalEditWatch&, const ExternalEditWatch&) = default;
};
void remove_external_edit_watch(std::vector<ExternalEditWatch>& list, std::uint64_t slot, Id item);

// Drops the sections that hold no text (start not below end), after their
// ends were clamped to a shortened text.
void remove_empty_sections(std::vector<ui::LayoutSection>& sections);

// -------------------------------------------------------- search and filters

// One entry of the application bar's search box.
struct SearchResult {
  std::string label{};
  std::string command{};
  std::optional<std::string> shortcut{};
  json::Value args{};  // {} for a command
  std::string kind{};  // "" for a command, "Paragraph Style" and the like for a style
};

// Appends every registered command that has a shortcut or a menu place,
// then every interface action, whose lower-cased label (else id) contains
// the lower-cased query; all of them for an empty query.
void command_search_results(std::vector<SearchResult>& results, std::string_view query_lower,
                            std::span<const CommandSpec> registry, std::span<const UiActionInfo> actions);

// The glyphs panel's filter: the code point parsed from "U+…", else a
// character of the query, else the glyph's hexadecimal code (at least four
// upper-case digits) containing the query upper-cased.
bool glyph_matches_query(std::string_view query, std::optional<char32_t> parsed, char32_t glyph);

// The text before the first "/" of each name that has one.
std::vector<std::string> style_group_prefixes(std::span<const std::string> names);

std::vector<std::string> visible_swatch_names(std::span<const Swatch> swatches);

// The numbers of the array, each formatted by the caller; other values are
// skipped.
std::vector<std::string> json_numbers_as_text(const json::Value& array,
                                              const std::function<std::string(double)>& format);

// The dropped paths whose file name is a placeable image, in drop order.
std::vector<std::string> dropped_image_paths(std::span<const std::string> paths);

// ------------------------------------------------------------- name lists

std::vector<std::string> paragraph_style_names(std::span<const ParagraphStyle> styles);
std::vector<std::string> character_style_names(std::span<const CharacterStyle> styles);
std::vector<std::string> cell_style_names(std::span<const CellStyle> styles);
std::vector<std::string> table_style_names(std::span<const TableStyle> styles);
std::vector<std::string> swatch_names(std::span<const Swatch> swatches);
std::vector<std::string> stroke_style_names(std::span<const StrokeStyleDef> styles);
std::vector<std::string> workspace_names(std::span<const SavedWorkspace> workspaces);
std::vector<std::string> floating_panel_ids(std::span<const FloatingPanel> panels);
// Every name of every colour group, as often as it occurs.
std::vector<std::string> grouped_swatch_names(std::span<const ColorGroup> groups);
// (stored name, name shown): the built-in names in the interface language.
std::vector<std::pair<std::string, std::string>> style_display_names(std::span<const std::string> names,
                                                                     std::string_view language);
// (display name, unsaved) of each open document; unsaved compares the
// snapshots' identity, never their contents.
std::vector<std::pair<std::string, bool>> document_tab_entries(std::span<const DocSlot> slots);
// "{path}: {message}" of each problem object; members that are not strings
// count as empty.
std::vector<std::string> problem_lines(std::span<const json::Value> problems);
// "{typed} → {replacement}".
std::vector<std::string> autocorrect_lines(std::span<const std::pair<std::string, std::string>> pairs);
// "{tag}:{value rounded, halves away from zero}".
std::vector<std::string> variation_setting_labels(std::span<const std::pair<std::string, float>> axes);

}  // namespace pm
