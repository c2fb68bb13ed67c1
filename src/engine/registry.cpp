#include "engine/registry.h"

#include "engine/availability.h"
#include "engine/cmd/edit.h"
#include "engine/cmd/inspect.h"
#include "engine/cmd/script.h"
#include "engine/cmd/select.h"

namespace pm {

std::vector<CommandSpec> build_command_registry() {
  std::vector<CommandSpec> all;
  auto append = [&all](std::vector<CommandSpec> family) {
    all.insert(all.end(), family.begin(), family.end());
  };
  // Families in registry order; each adds its entries as it is built.
  append(register_edit_commands());
  all.push_back(
      {std::nullopt,
       "script.run",
       "Run Script",
       {},
       "{text} — command script lines (`command.id {json}`, JSON lines or a JSON array; `$N.path` refers "
       "to earlier results) → {results, steps}",
       always_available,
       handle_script_run,
       true,
       true});
  append(register_select_commands());
  append(register_inspect_commands());
  return all;
}

std::span<const CommandSpec> command_registry() {
  // Built once, safely against a concurrent first use; never freed so that
  // detached threads never meet a destroyed table.
  static const std::vector<CommandSpec>* registry = new std::vector<CommandSpec>(build_command_registry());
  return *registry;
}

const CommandSpec* find_command_in(std::span<const CommandSpec> commands, std::string_view id) {
  for (const CommandSpec& spec : commands)
    if (spec.id.size() == id.size() && spec.id == id) return &spec;
  return nullptr;
}

const CommandSpec* find_command(std::string_view id) { return find_command_in(command_registry(), id); }

}  // namespace pm
