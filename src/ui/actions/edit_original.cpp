#include "ui/actions/edit_original.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "base/strings.h"
#include "engine/engine.h"
#include "fonts/text.h"
#include "platform/process_wait.h"
#include "ui/actions/action_support.h"
#include "ui/app_state.h"
#include "ui/lib/toolkit.h"

namespace pm {

namespace {

// An existing regular file the user may run.
bool is_executable_file(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0;
}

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

std::optional<FileStamp> read_file_stamp(const std::string& path) {
  std::error_code ec;
  const std::filesystem::file_time_type changed = std::filesystem::last_write_time(path, ec);
  if (ec) return std::nullopt;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) return std::nullopt;
  const auto since_1970 = std::chrono::duration_cast<std::chrono::nanoseconds>(
      std::chrono::file_clock::to_sys(changed).time_since_epoch());
  if (since_1970.count() < 0) return std::nullopt;
  return FileStamp{std::uint64_t(since_1970.count()), std::uint64_t(size)};
}

namespace {

std::optional<FileStamp> stamp_of(const UiApp& app, const std::string& path) {
  return app.services.file_stamp ? app.services.file_stamp(path) : read_file_stamp(path);
}

}  // namespace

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
    // The program is started by its path, never looked up in PATH.
    if (!application.empty() && !is_executable_file(application))
      return actions::fail(cat("Impossible d'ouvrir l'image : ", application, " n'est pas un programme"));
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

  // 4. Watch the file for the editor's saves.
  const std::optional<std::size_t> active = active_document_index(app);
  const std::uint64_t document = active ? app.engine.docs[*active].uid : 0;
  std::erase_if(app.watched_links,
                [&](const WatchedLink& w) { return w.document == document && w.asset == asset; });
  if (app.watched_links.size() >= kMaxWatchedLinks) app.watched_links.erase(app.watched_links.begin());
  app.watched_links.push_back(WatchedLink{stamp_of(app, path), path, document, asset, false});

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

void watch_edited_links(UiApp& app, ImGuiContext& ctx, double now,
                        const std::function<void(double seconds)>& repaint_after) {
  if (app.watched_links.empty()) return;
  if (repaint_after) repaint_after(1.0);
  const ImGuiID key = ui::global_id("kv-watch-links");
  // A clock behind the last check (a new context, a reset clock) checks now.
  if (std::optional<double> last = ui::memory_get_temp<double>(ctx, key);
      last && now >= *last && now - *last < 1.0)
    return;
  ui::memory_insert_temp(ctx, key, now);

  const std::optional<std::size_t> active = active_document_index(app);
  const std::uint64_t document = active ? app.engine.docs[*active].uid : 0;
  std::vector<std::pair<std::uint64_t, std::string>> reload;
  for (WatchedLink& w : app.watched_links) {
    const std::optional<FileStamp> stamp = stamp_of(app, w.path);
    if (!stamp) {
      if (w.stamp) {
        w.stamp.reset();
        w.pending = false;
        continue;
      }
    } else if (w.stamp != stamp) {
      // Acted on only once a later check finds it unchanged: a file still
      // being written is not reloaded half done.
      w.stamp = stamp;
      w.pending = true;
      continue;
    }
    if (w.pending && active && w.document == document) {
      w.pending = false;
      reload.emplace_back(w.asset, edited_file_name(w.path));
    }
  }
  for (const auto& [asset, name] : reload) {
    json::Value args = json::Object{};
    args["asset"] = asset;
    CommandResult r = run_ui_command(app, "links.update", std::move(args));
    if (!r) {
      set_status_message(app, cat(name, " n'a pas pu être rechargée : ", fmt_command_error(r.error())));
      continue;
    }
    const json::Value* updated = actions::member(*r, "updated");
    if (updated && updated->kind() == json::Kind::U64 && updated->as_u64() > 0)
      set_status_message(app, cat(name, " : image modifiée rechargée."));
  }
}

}  // namespace pm
