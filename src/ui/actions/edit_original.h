#pragma once
// Opening a placed image in another application ("Edit Original", "Edit
// With…"): the command "links.editTarget" names the file (writing out a
// copy of an embedded or missing image), the application chosen for the
// image's type opens it, or the system's opener when none was chosen.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.h"

struct ImGuiContext;
#include "engine/command_error.h"
#include "ui/state/app_records.h"

namespace pm {

struct UiApp;

// None when the file's status cannot be read or it changed before 1970.
std::optional<FileStamp> read_file_stamp(const std::string& path);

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

// Once a second (`now` in seconds): a watched file whose change has settled
// (seen changed, then unchanged a check later) is reloaded with
// "links.update" when its document is the active one. `repaint_after`
// keeps frames coming while anything is watched.
void watch_edited_links(UiApp& app, ImGuiContext& ctx, double now,
                        const std::function<void(double seconds)>& repaint_after);

}  // namespace pm
