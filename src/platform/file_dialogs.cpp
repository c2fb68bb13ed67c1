#include "platform/file_dialogs.h"

#include <mutex>
#include <thread>

#include "base/strings.h"
#include "base/utf8.h"
#include "platform/dirs.h"
#include "platform/thread_name.h"

namespace pm::platform {

namespace {

struct PurposeFilters {
  std::string_view purpose;
  std::vector<FileFilter> filters;
};

const std::vector<PurposeFilters>& filter_table() {
  static const auto* table = new std::vector<PurposeFilters>{
      {"",
       {{"Kestrova Dive Ridider (.kvbe) or IDML", {"kvbe", "pressmere", "idml"}},
        {"Kestrova Dive Ridider (.kvbe)", {"kvbe"}},
        {"Pressmere", {"pressmere"}},
        {"InDesign Markup (IDML)", {"idml"}}}},
      {"icc", {{"ICC profile", {"icc", "icm"}}}},
      {"xml", {{"XML", {"xml"}}}},
      {"book", {{"Book", {"pmbook"}}}},
      {"idml",
       {{"InDesign Markup (IDML)", {"idml"}},
        {"InDesign document (.indd): save it as IDML first", {"indd", "indt", "indb"}}}},
      {"place",
       {{"Graphics and text",
         {"png",  "jpg",       "jpeg", "jpe", "jfif", "gif",  "webp", "tif",  "tiff", "bmp", "dib",
          "psd",  "psb",       "svg",  "pdf", "ai",   "eps",  "txt",  "docx", "rtf",  "md",  "xlsx",
          "idml", "pressmere", "mp4",  "m4v", "mov",  "webm", "mp3",  "m4a",  "wav",  "ogg"}},
        {"Graphics",
         {"png", "jpg", "jpeg", "jpe", "jfif", "gif", "webp", "tif", "tiff", "bmp", "dib", "psd", "psb",
          "svg", "pdf", "ai", "eps"}},
        {"Text (Word, RTF, plain, Excel)", {"docx", "rtf", "txt", "md", "xlsx"}},
        {"Video and sound", {"mp4", "m4v", "mov", "webm", "mp3", "m4a", "wav", "ogg"}}}},
      {"script", {{"Script", {"pmscript", "txt", "json"}}}},
      {"images",
       {{"Images",
         {"png", "jpg", "jpeg", "jpe", "jfif", "gif", "webp", "tif", "tiff", "bmp", "dib", "psd", "psb",
          "svg", "PNG", "JPG", "JPEG", "TIF", "TIFF"}}}},
      {"library", {{"Object Library", {"pmlib"}}}},
      {"swatches", {{"Swatch Exchange (ASE)", {"ase"}}}},
      {"dataMerge", {{"Data source (CSV, TSV, text, Excel)", {"csv", "tsv", "tab", "txt", "xlsx"}}}},
      {"application", {{"Programmes", {"exe"}}}},
      {"imageReferences", {{"Références des images (UTF-8)", {"tsv", "txt", "TSV", "TXT"}}}},
      {"printerTemplate", {{"Gabarit d'imprimeur (PDF)", {"pdf", "PDF"}}}},
  };
  return *table;
}

// zenity's filter: "{label} | *.a *.b".
std::string filter_arg(const FileFilter& f) {
  std::string arg = cat("--file-filter=", f.label, " |");
  for (std::string_view ext : f.extensions) arg += cat(" *.", ext);
  return arg;
}

// The dialog's answer: the lines it printed, or nothing when it was
// cancelled or could not be shown.
std::vector<std::string> answer(const ProgramRun& run, const DialogRunner& runner) {
  auto out = runner(run);
  if (!out || out->exit_code != 0) return {};
  std::vector<std::string> paths;
  std::string_view rest = out->out;
  while (!rest.empty()) {
    const std::size_t nl = rest.find('\n');
    std::string_view line = rest.substr(0, nl);
    if (!line.empty()) paths.push_back(utf8::sanitize(line));
    if (nl == std::string_view::npos) break;
    rest.remove_prefix(nl + 1);
  }
  return paths;
}

// zenity's starting place: a folder (shown with nothing picked) or a
// folder and a file name.
std::string start_arg(std::string_view folder, std::string_view name = {}) {
  std::string arg = cat("--filename=", folder);
  if (!arg.ends_with('/')) arg += '/';
  return arg.append(name);
}

std::optional<std::string> first(std::vector<std::string> paths) {
  if (paths.empty()) return std::nullopt;
  return std::move(paths.front());
}

}  // namespace

std::span<const FileFilter> file_dialog_filters(std::string_view purpose) {
  const auto& table = filter_table();
  for (const auto& row : table)
    if (!row.purpose.empty() && row.purpose == purpose) return row.filters;
  return table.front().filters;
}

std::vector<std::string> open_dialog_args(std::string_view purpose, bool multiple, std::string_view title,
                                          const std::function<std::string(std::string_view)>& label,
                                          std::string_view start) {
  std::vector<std::string> args{"zenity", "--file-selection"};
  if (!title.empty()) args.push_back(cat("--title=", title));
  if (multiple) {
    args.emplace_back("--multiple");
    args.emplace_back("--separator=\n");
  }
  for (FileFilter f : file_dialog_filters(purpose)) {
    std::string shown;
    if (label) f.label = shown = label(f.label);
    args.push_back(filter_arg(f));
  }
  if (!start.empty()) args.push_back(start_arg(start));
  return args;
}

std::vector<std::string> folder_dialog_args(std::string_view title, std::string_view start) {
  std::vector<std::string> args{"zenity", "--file-selection", "--directory"};
  if (!title.empty()) args.push_back(cat("--title=", title));
  if (!start.empty()) args.push_back(start_arg(start));
  return args;
}

std::vector<std::string> save_dialog_args(std::string_view suggested_name, std::string_view title,
                                          std::string_view start) {
  const bool has_folder = suggested_name.find('/') != std::string_view::npos;
  std::vector<std::string> args{
      "zenity", "--file-selection", "--save", "--confirm-overwrite",
      has_folder || start.empty() ? cat("--filename=", suggested_name) : start_arg(start, suggested_name)};
  if (!title.empty()) args.push_back(cat("--title=", title));
  return args;
}

std::string dialog_start_folder(std::string_view folder) {
  if (!folder.empty()) return std::string(folder);
  const std::optional<std::filesystem::path> documents = documents_dir();
  return documents ? utf8_from_path(*documents) : std::string();
}

struct DialogInProgress::State {
  std::mutex mu;
  std::optional<std::vector<std::string>> answer;
  bool taken = false;
};

std::optional<std::vector<std::string>> DialogInProgress::poll() {
  if (!state_) return std::vector<std::string>{};
  std::lock_guard lock(state_->mu);
  if (!state_->answer || state_->taken) return std::nullopt;
  state_->taken = true;
  return std::move(state_->answer);
}

DialogInProgress start_dialog(ProgramRun run, DialogRunner runner, std::function<void()> answered) {
  DialogInProgress dialog;
  dialog.state_ = std::make_shared<DialogInProgress::State>();
  // Detached: the dialog may outlive the window; its answer then goes nowhere.
  std::thread([state = dialog.state_, run = std::move(run), runner = std::move(runner),
               answered = std::move(answered)] {
    set_current_thread_name("pressmere-dialog");
    std::vector<std::string> paths;
    try {
      paths = answer(run, runner);
    } catch (...) {
      paths.clear();
    }
    {
      std::lock_guard lock(state->mu);
      state->answer = std::move(paths);
    }
    if (answered) answered();
  }).detach();
  return dialog;
}

std::optional<std::string> pick_open_file(std::string_view purpose, const DialogRunner& run,
                                          std::string_view folder) {
  return first(answer(
      ProgramRun{open_dialog_args(purpose, false, {}, {}, dialog_start_folder(folder)), std::nullopt, false},
      run));
}

std::vector<std::string> pick_open_files(std::string_view purpose, const DialogRunner& run,
                                         std::string_view folder) {
  return answer(
      ProgramRun{open_dialog_args(purpose, true, {}, {}, dialog_start_folder(folder)), std::nullopt, false},
      run);
}

std::optional<std::string> pick_folder(const DialogRunner& run, std::string_view folder) {
  return first(
      answer(ProgramRun{folder_dialog_args({}, dialog_start_folder(folder)), std::nullopt, false}, run));
}

std::optional<std::string> pick_save_file(std::string_view suggested_name, const DialogRunner& run,
                                          std::string_view folder) {
  return first(answer(
      ProgramRun{save_dialog_args(suggested_name, {}, dialog_start_folder(folder)), std::nullopt, false},
      run));
}

HostServices native_host_services(std::function<std::optional<std::string>()> clipboard_text) {
  HostServices h;
  h.pick_open_file = [](std::string_view purpose) { return pick_open_file(purpose); };
  h.pick_open_files = [](std::string_view purpose) { return pick_open_files(purpose); };
  h.pick_folder = [] { return pick_folder(); };
  h.pick_save_file = [](std::string_view name) { return pick_save_file(name); };
  h.read_file_bytes = [](std::string_view path) { return read_file_bytes(path); };
  h.write_file_bytes = [](std::string_view path, std::string_view bytes) {
    return write_file_bytes(path, bytes);
  };
  h.clipboard_text = std::move(clipboard_text);
  return h;
}

}  // namespace pm::platform
