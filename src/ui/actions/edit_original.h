#pragma once
// Opening a placed image in another application ("Edit Original", "Edit
// With…"): the command "links.editTarget" names the file (writing out a
// copy of an embedded or missing image), the application chosen for the
// image's type opens it, or the system's opener when none was chosen.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.h"
#include "engine/command_error.h"

namespace pm {

struct UiApp;

// Starts a program beside this one with the argument list (never through a
// shell); answers the system's error text when it could not be started.
using EditorStarter = std::function<std::optional<std::string>(const std::vector<std::string>& argv)>;
// Starts it and lets a thread of its own wait for its end.
std::optional<std::string> start_editor_detached(const std::vector<std::string>& argv);

// The lower-cased extension of the path's file name, without the point: ""
// for a name without one, a name whose only point leads it, "..", and a
// name ending in a point.
std::string image_type_of(std::string_view path);
// " avec {name}": the application file's name less its trailing ".app"s,
// then its trailing ".exe"s.
std::string application_suffix(std::string_view application);

// Arguments: "asset" (passed on to "links.editTarget") and "app" (the
// application's path for this type, remembered; "" forgets it). With
// `choose` and no "app" the user picks the application first; a cancelled
// pick answers null. Answers {path, asset, app, extracted}.
CommandResult edit_original_image(UiApp& app, const json::Value& args, bool choose,
                                  const EditorStarter& start = start_editor_detached);

}  // namespace pm
