#pragma once
// The one constructor of the open dialog: the opener's start fields
// completed with the dialog's constant defaults and brought into the form
// its body edits. Reads no interface or document state.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json/value.h"
#include "geom/units.h"
#include "ui/app_state.h"

namespace pm {

struct FootnoteOptions;
struct TextFrameOptions;
struct NoteRule;
struct Styles;
enum class NoteRestart : std::uint8_t;
enum class AffixIn : std::uint8_t;

// A start value that is not an object gives only the constant defaults.
OpenDialog dialog_defaults(std::string_view id, json::Value start);

// The unit the Rectangle dialog ("frameSize") shows and reads its lengths
// in: the active document's horizontal unit, picas without a document.
Unit frame_size_unit(const UiApp& app);

// The text frames Text Frame Options edits: the text frames selected, or
// the frames of the story holding the text selection.
std::vector<Id> selected_text_frame_ids(const UiApp& app);
// Their options, in that order, and the first of them (none when nothing
// selected is a text frame).
std::vector<const TextFrameOptions*> selected_text_frames_options(const UiApp& app);
const TextFrameOptions* selected_text_frame_options(const UiApp& app);

// Runs the command once with each of `runs` (a form over objects the
// command takes one at a time, or each with values of its own), as the one
// undo step of the form's OK; stops at the first refusal and gives it, else
// the last answer.
CommandResult run_form_command_on_each(UiApp& app, std::string_view id, std::vector<json::Value> runs);

enum class PresetIntent : std::uint8_t { Print, Web, Mobile };

// One row of the page-size presets of New Document and Document Setup.
struct PagePreset {
  std::string_view name;
  double width = 0;  // points
  double height = 0;
  Unit unit = Unit::Points;  // the unit a chosen preset writes its size in
  PresetIntent intent = PresetIntent::Print;
};

extern const std::array<PagePreset, 16> kPagePresets;

// The first preset within half a point of the size, or "Custom".
std::string_view recognised_page_preset(double width, double height);

// The footnote options in their project form, the start values of the
// Footnote Options dialog; a number that is not finite is written as null.
json::Value footnote_options_to_json(const FootnoteOptions& options);
json::Value footnote_restart_to_json(NoteRestart restart);
json::Value footnote_affix_in_to_json(AffixIn affix_in);
json::Value note_rule_to_json(const NoteRule& rule);

// A paragraph style's export tag and class, copied; none when the style has
// no export tag.
std::optional<std::pair<std::string, std::string>> paragraph_export_tag(const Styles& styles,
                                                                        std::string_view name);

}  // namespace pm
