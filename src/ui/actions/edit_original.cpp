#include "ui/actions/edit_original.h"

#include <filesystem>

#include "base/strings.h"
#include "engine/engine.h"
#include "fonts/text.h"
#include "platform/process_wait.h"
#include "ui/actions/action_support.h"
#include "ui/app_state.h"

namespace pm {

namespace {

std::string edited_file_name(std::string_view path) {
  return std::filesystem::path(std::string(path)).filename().string();
}

bool strip_suffix(std::string& s, std::string_view suffix) {
  if (s.size() < suffix.size() || s.compare(s.size() - suffix.size(), suffix.size(), suffix) != 0)
    return false;
  s.resize(s.size() - suffix.size());
  return true;
}

// The system's own opener for a file type, on this platform's conventions.
constexpr std::string_view kSystemOpener = "xdg-open";

}  // namespace

std::optional<std::string> start_editor_detached(const std::vector<std::string>& argv) {
  Result<platform::StartedProgram> started = platform::start_program(argv);
  if (!started) return started.error().message;
  platform::wait_for_external_editor(std::move(*started));
  return std::nullopt;
}

std::string image_type_of(std::string_view path) {
  const std::string name = edited_file_name(path);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0 || name == ".." || dot + 1 == name.size()) return {};
  return fonttext::lower(std::string_view(name).substr(dot + 1));
}

std::string application_suffix(std::string_view application) {
  std::string name = edited_file_name(application);
  while (strip_suffix(name, ".app")) {
  }
  while (strip_suffix(name, ".exe")) {
  }
  return " avec " + name;
}

CommandResult edit_original_image(UiApp& app, const json::Value& args, bool choose,
                                  const EditorStarter& start) {
  // 1. The file to open, written out first when the image has none.
  json::Value target = json::Object{};
  if (const json::Value* asset = actions::member(args, "asset")) target["asset"] = *asset;
  CommandResult r = run_ui_command(app, "links.editTarget", std::move(target));
  if (!r) return r;
  const json::Value* path_v = actions::member(*r, "path");
  if (!path_v || !path_v->is_string()) return actions::fail("Fichier de l'image introuvable");
  const json::Value* asset_v = actions::member(*r, "asset");
  const bool unsigned_asset = asset_v && (asset_v->kind() == json::Kind::U64 ||
                                          (asset_v->kind() == json::Kind::I64 && asset_v->as_i64() >= 0));
  if (!unsigned_asset) return actions::fail("Image introuvable");
  const std::string path = path_v->as_string();
  const std::uint64_t asset = asset_v->as_u64();

  // 2. The application: given, picked, or remembered for the type.
  const std::string type = image_type_of(path);
  std::string application;
  if (std::optional<std::string> given = actions::arg_text(args, "app")) {
    application = *given;
    if (application.empty())
      app.state.imageEditors.erase(type);
    else
      app.state.imageEditors[type] = application;
  } else if (choose) {
    if (!app.services.pick_file) return actions::null_answer();
    std::optional<std::string> picked = app.services.pick_file("application");
    if (!picked) return actions::null_answer();
    application = *picked;
    if (!application.empty()) app.state.imageEditors[type] = application;
  } else if (auto it = app.state.imageEditors.find(type); it != app.state.imageEditors.end()) {
    application = it->second;
  }

  // 3. Open it.
  const bool system_opener = application.empty();
  const std::vector<std::string> argv{system_opener ? std::string(kSystemOpener) : application, path};
  if (std::optional<std::string> error = start(argv))
    return actions::fail("Impossible d'ouvrir l'image : " + *error);

  const std::string with = system_opener ? std::string() : application_suffix(application);
  const json::Value* extracted = actions::member(*r, "extracted");
  if (extracted && extracted->is_bool() && extracted->as_bool())
    set_status_message(app, cat("Image incorporée : une copie (", path, ") est ouverte", with,
                                ". Enregistrez-la : Kestrova la recharge."));
  else
    set_status_message(
        app, cat(edited_file_name(path), " ouvert", with, ". Enregistrez l'image : Kestrova la recharge."));

  json::Value out = json::Object{};
  out["path"] = path;
  out["asset"] = asset;
  out["app"] = system_opener ? json::Value() : json::Value(application);
  out["extracted"] = extracted ? *extracted : json::Value();
  return out;
}

}  // namespace pm
