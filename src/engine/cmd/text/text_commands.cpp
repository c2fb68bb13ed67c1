#include "engine/cmd/text/text_commands.h"

#include "engine/availability.h"
#include "engine/cmd/shared/menus.h"
#include "engine/cmd/shared/text_targets.h"
#include "engine/cmd/text/attrs.h"
#include "engine/cmd/text/caret.h"
#include "engine/cmd/text/format.h"
#include "engine/cmd/text/story.h"
#include "engine/cmd/text/text_handlers_b.h"
#include "engine/cmd/text/typing.h"

namespace pm {

namespace {
constexpr std::string_view kStoryDirectionMenu[] = {"Type", "Story Column Direction"};
constexpr std::string_view kNone = "{}";
}  // namespace

std::vector<CommandSpec> register_text_commands() {
  const auto state = [](std::optional<std::string_view> shortcut, std::string_view id, std::string_view title,
                        std::string_view help, Availability available, CommandHandler run) {
    return CommandSpec{shortcut, id, title, {}, help, available, run, true, false};
  };
  const auto edit = [](std::optional<std::string_view> shortcut, std::string_view id, std::string_view title,
                       std::span<const std::string_view> menu, std::string_view help, Availability available,
                       CommandHandler run) {
    return CommandSpec{shortcut, id, title, menu, help, available, run, true, true};
  };
  return {
      state(std::nullopt, "text.placeCaret", "Place Caret",
            "{frame, point: [x,y] (spread coords)} \u2014 converts empty frames to text frames",
            require_document, handle_text_place_caret),
      edit(std::nullopt, "text.release", "Release", {},
           "{frame, point, moved: bool, copy?: bool} \u2014 ends a press in text: a drag that started in the "
           "selected text moves (copy: duplicates) it to the point; a click places the caret",
           require_document, handle_text_release),
      state(std::nullopt, "text.extendTo", "Extend Text Selection", "{frame, point}", require_document,
            handle_text_extend_to),
      state(std::nullopt, "text.selectWord", "Select Word", "{frame, point}", require_document,
            handle_text_select_word),
      state(
          std::nullopt, "text.select", "Select Text",
          "{story, anchor, focus} (UTF-8 byte offsets into the story text, as find.find reports them: \u00e1 "
          "or \u2014 counts 2 or 3)",
          require_document, handle_text_select),
      edit(std::nullopt, "text.insert", "Type", {},
           "{text, raw?: bool (no typographer's quotes), special?: bool (Insert Special Character: page "
           "numbers, breaks and variables stay marks)} \u2014 replaces the selected text",
           require_text_caret, handle_text_insert),
      edit(std::nullopt, "text.delete", "Delete Text", {}, "{forward?: bool, word?: bool}",
           require_text_caret, handle_text_delete),
      state(std::nullopt, "text.move", "Move Caret",
            "{dir: left|right|up|down|lineStart|lineEnd|storyStart|storyEnd, extend?, word?}",
            require_text_caret, handle_text_move),
      state(std::nullopt, "text.exitToFrame", "Select Frame", kNone, require_document,
            handle_text_exit_to_frame),
      edit(std::nullopt, "story.setDirection", "Story Column Direction", kStoryDirectionMenu,
           "{story?, direction: leftToRight|rightToLeft} \u2014 column progression, independent of paragraph "
           "direction",
           require_document, handle_story_set_direction),
      edit(std::nullopt, "story.setText", "Set Story Text", {},
           "{story, text} \u2014 replace a story's whole text", require_document, handle_story_set_text),
      edit(std::nullopt, "story.replaceRange", "Edit Story", {},
           "{story, start, end, text} \u2014 replace a byte range keeping surrounding formatting",
           require_document, handle_story_replace_range),
      CommandSpec{std::nullopt,
                  "story.get",
                  "Get Story",
                  {},
                  "{story? | frame?} \u2192 text, frames, paragraphs, vertical, overset",
                  require_document,
                  handle_story_get,
                  false,
                  false},
      edit(std::nullopt, "type.fillWithPlaceholder", "Fill with Placeholder Text", kTypeMenu, "{frame?}",
           require_text_or_frame, handle_type_fill_with_placeholder),
      edit(std::nullopt, "type.char", "Character Formatting", {},
           "{attrs: {fontFamily?, fontStyle?, size?, leading?: {kind:auto}|{kind:points,value}, tracking?, "
           "kerning?, hScale?, vScale?, baselineShift?, fill?, capitalization?, underline?, \u2026}}",
           require_text_or_frame, handle_type_char),
      edit(std::nullopt, "type.para", "Paragraph Formatting", {},
           "{attrs: {align?, leftIndent?, firstLineIndent?, spaceBefore?, spaceAfter?, dropCapLines?, "
           "hyphenate?, composer?, tabs?, \u2026}}",
           require_text_or_frame, handle_type_para),
      edit(std::nullopt, "type.align", "Align", {}, "{align: left|center|right|leftJustified|\u2026}",
           require_text_or_frame, handle_type_align),
      edit("Cmd+Shift+L", "type.alignLeft", "Align Left", {}, kNone, require_text_or_frame,
           handle_type_align_left),
      edit("Cmd+Shift+C", "type.alignCenter", "Align Center", {}, kNone, require_text_or_frame,
           handle_type_align_center),
      edit("Cmd+Shift+R", "type.alignRight", "Align Right", {}, kNone, require_text_or_frame,
           handle_type_align_right),
      edit("Cmd+Shift+J", "type.justify", "Justify Left", {}, kNone, require_text_or_frame,
           handle_type_justify),
      edit("Cmd+Shift+B", "type.bold", "Bold", {}, kNone, require_text_or_frame, handle_type_bold),
      edit("Cmd+Shift+I", "type.italic", "Italic", {}, kNone, require_text_or_frame, handle_type_italic),
      edit("Cmd+Shift+U", "type.underline", "Underline", {}, kNone, require_text_or_frame,
           handle_type_underline),
      edit("Cmd+Shift+K", "type.allCaps", "All Caps", {}, kNone, require_text_or_frame, handle_type_all_caps),
      edit(std::nullopt, "type.tateChuYoko", "Tate-Chu-Yoko", {},
           "{on?: bool} \u2014 set the selected text horizontally within one em of a vertical line (toggles "
           "by "
           "default)",
           require_text_or_frame, handle_type_tate_chu_yoko),
      edit(std::nullopt, "type.ruby", "Ruby", {},
           "{text} \u2014 the reading set over the selected text (one group); empty removes it",
           require_text_or_frame, handle_type_ruby),
      edit(std::nullopt, "type.kenten", "Kenten", {},
           "{on?: bool} \u2014 emphasis dots over the selected characters (toggles by default)",
           require_text_or_frame, handle_type_kenten),
      edit(std::nullopt, "type.storyDirection", "Story Direction", {},
           "{vertical: bool} \u2014 the stories of the text selection or the selected frames: vertical lines "
           "run "
           "top to bottom and follow each other right to left, in every frame of the thread",
           require_text_or_frame, handle_type_story_direction),
      edit("Cmd+Shift+.", "type.sizeUp", "Increase Point Size", {}, kNone, require_text_or_frame,
           handle_type_size_up),
      edit("Cmd+Shift+,", "type.sizeDown", "Decrease Point Size", {}, kNone, require_text_or_frame,
           handle_type_size_down),
      edit(std::nullopt, "type.changeCase", "Change Case", kTypeMenu,
           "{case: upper|lower|title|sentence} \u2014 the selected text, or the stories of selected frames "
           "(formatting kept)",
           require_text_or_frame, handle_type_change_case),
      edit(std::nullopt, "type.openType", "OpenType", {},
           "{feature?: dlig|frac|ordn|swsh|titl|calt|zero|ssNN|any tag, on?: bool (default: toggle), "
           "figures?: "
           "tabularLining|proportionalOldstyle|proportionalLining|tabularOldstyle|default, stylisticSets?: "
           "[1\u201320]} \u2192 {features, figures}",
           require_text_or_frame, handle_type_open_type),
      edit(
          std::nullopt, "style.breakLink", "Break Link to Style", {},
          "{kind: paragraph|character} \u2014 the selected text keeps its look as local formatting, with [No "
          "Paragraph Style] / [None]",
          require_text_or_frame, handle_style_break_link),
      CommandSpec{std::nullopt,
                  "type.selectionAttrs",
                  "Selection Attributes",
                  {},
                  "{} \u2192 resolved character/paragraph attributes at the text selection",
                  require_document,
                  handle_type_selection_attrs,
                  false,
                  false},
  };
}

}  // namespace pm
