#include "engine/cmd/style/style_commands.h"

#include <array>
#include <string_view>

#include "engine/availability.h"
#include "engine/cmd/shared/text_targets.h"
#include "engine/cmd/style/color_rows.h"
#include "engine/cmd/style/style_handlers.h"

namespace pm {

namespace {

// The family's registry order; the colour rows come from their own table.
constexpr std::array<std::string_view, 28> kOrder = {
    "style.compositeFont.list",
    "style.compositeFont.set",
    "style.exportTag",
    "style.paragraph.apply",
    "style.character.apply",
    "style.paragraph.create",
    "style.paragraph.edit",
    "style.paragraph.delete",
    "style.character.create",
    "style.character.edit",
    "style.list",
    "style.object.apply",
    "style.object.create",
    "swatch.create",
    "object.gradient",
    "style.group",
    "swatch.load",
    "swatch.save",
    "object.color",
    "swatch.addToSwatches",
    "swatch.addUnnamed",
    "swatch.delete",
    "ink.list",
    "ink.options",
    "swatch.newColorGroup",
    "swatch.moveToGroup",
    "swatch.ungroupColorGroup",
    "swatch.renameColorGroup",
};

CommandSpec edit_row(std::string_view id, std::string_view title, std::string_view help,
                     Availability available, CommandHandler run) {
  return CommandSpec{std::nullopt, id, title, {}, help, available, run, true, true};
}

std::vector<CommandSpec> style_rows() {
  return {
      edit_row("style.paragraph.apply", "Apply Paragraph Style", "{name, clearOverrides?: bool}",
               require_text_or_frame, handle_style_paragraph_apply),
      edit_row("style.character.apply", "Apply Character Style", "{name}", require_text_or_frame,
               handle_style_character_apply),
      edit_row("style.paragraph.create", "New Paragraph Style\u2026",
               "{name, basedOn?, nextStyle?, para?: {\u2026}, chars?: {\u2026}, fromSelection?: bool}",
               require_document, handle_style_paragraph_create),
      edit_row("style.paragraph.edit", "Paragraph Style Options\u2026",
               "{name, rename?, basedOn?, nextStyle?, para?: {\u2026}, chars?: {\u2026}}", require_document,
               handle_style_paragraph_edit),
      edit_row("style.paragraph.delete", "Delete Paragraph Style", "{name, replaceWith?}", require_document,
               handle_style_paragraph_delete),
      edit_row("style.character.create", "New Character Style\u2026", "{name, basedOn?, chars?: {\u2026}}",
               require_document, handle_style_character_create),
      edit_row("style.character.edit", "Character Style Options\u2026", "{name, rename?, basedOn?, chars?}",
               require_document, handle_style_character_edit),
      CommandSpec{std::nullopt,
                  "style.list",
                  "List Styles",
                  {},
                  "{} \u2192 paragraph and character style names",
                  require_document,
                  handle_style_list,
                  false,
                  false},
      edit_row("style.object.apply", "Apply Object Style", "{name, ids?}", require_selection,
               handle_style_object_apply),
      edit_row("style.object.create", "New Object Style\u2026",
               "{name, fromSelection?: true, fill?, paragraphStyle?}", require_document,
               handle_style_object_create),
      edit_row(
          "style.group", "Move to Group",
          "{kind: paragraph|character, names: [style names], group: \"Heads\" | \"Heads/Display\" | \"\" "
          "(out of any group)} \u2014 styles are named Group/Name; every use is renamed \u2192 {renamed: "
          "{old: new}}",
          require_document, handle_style_group),
  };
}

}  // namespace

std::vector<CommandSpec> register_style_commands() {
  std::vector<CommandSpec> rows = style_rows();
  for (CommandSpec& row : color_style_rows()) rows.push_back(row);
  std::vector<CommandSpec> ordered;
  ordered.reserve(kOrder.size());
  for (std::string_view id : kOrder)
    for (const CommandSpec& row : rows)
      if (row.id == id) {
        ordered.push_back(row);
        break;
      }
  return ordered;
}

}  // namespace pm
