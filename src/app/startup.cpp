#include "app/startup.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <mutex>
#include <thread>

#include "app/version.h"
#include "base/panic.h"
#include "base/strings.h"
#include "base/utf8.h"
#include "platform/dirs.h"
#include "platform/private_dir.h"
#include "platform/process.h"
#include "platform/regular_file.h"
#include "platform/stack_trace.h"

namespace pm::app {

namespace {

namespace fs = std::filesystem;

std::atomic<bool> g_started{false};
std::thread::id g_main_thread;
PanicHook g_previous_hook = nullptr;
std::terminate_handler g_previous_terminate = nullptr;

// The start-up log keeps its last entries up to this size.
constexpr std::uint64_t kStartupLogKept = std::uint64_t{1} << 20;

std::mutex& log_mutex() {
  static auto* m = new std::mutex;
  return *m;
}

std::mutex& box_mutex() {
  static auto* m = new std::mutex;
  return *m;
}

CrashSave& crash_save() {
  static auto* save = new CrashSave;
  return *save;
}

// Unsaved work first: whatever follows may fail too.
void run_crash_save() {
  static std::atomic<bool> ran{false};
  if (ran.exchange(true)) return;
  CrashSave save;
  {
    std::lock_guard lock(box_mutex());
    save = crash_save();
  }
  if (!save) return;
  try {
    save();
  } catch (...) {
  }
}

MessageBox& message_box() {
  static auto* box = new MessageBox;
  return *box;
}

// zenity reads its text as is with --no-markup, and gets it as one argument:
// nothing in the message can change what runs.
void zenity_box(const std::string& title, const std::string& text) {
  platform::ProgramRun run;
  run.argv = {"zenity", "--error", "--no-markup", "--title", title, "--text", text};
  (void)platform::run_program(run);
}

std::int64_t unix_now() {
  auto secs =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  return secs < 0 ? 0 : secs;
}

bool on_main_thread() { return std::this_thread::get_id() == g_main_thread; }

// "panic at {file}:{line}: {message}" split into the message and " at {file}:{line}".
std::pair<std::string, std::string> split_panic_text(std::string_view text) {
  constexpr std::string_view kHead = "panic at ";
  if (text.substr(0, kHead.size()) != kHead) return {std::string(text), {}};
  std::string_view rest = text.substr(kHead.size());
  // The location ends at the first ": " after the line number's colon.
  std::size_t colon = rest.find(": ");
  while (colon != std::string_view::npos) {
    std::size_t line_start = rest.rfind(':', colon - 1);
    if (line_start != std::string_view::npos && line_start + 1 < colon) break;
    colon = rest.find(": ", colon + 1);
  }
  if (colon == std::string_view::npos) return {std::string(rest), {}};
  std::string message(rest.substr(colon + 2));
  if (message.empty()) message = "unknown panic";
  return {message, cat(" at ", rest.substr(0, colon))};
}

void handle_crash(const std::string& message, const std::string& location) {
  append_startup_log(cat("panic", location, ": ", message, "\n", platform::stack_trace_text()));
  if (on_main_thread() && !app_started())
    show_startup_error(cat("Le logiciel n'a pas pu démarrer / could not start:\n", message, location));
}

void panic_hook_fn(const std::string& text) {
  auto [message, location] = split_panic_text(text);
  handle_crash(message, location);
  if (g_previous_hook) g_previous_hook(text);
}

// An exception nothing caught ends the process: log it as a panic first.
[[noreturn]] void terminate_fn() {
  run_crash_save();
  std::string message = "unknown panic";
  if (auto e = std::current_exception()) {
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& x) {
      message = x.what();
    } catch (...) {
    }
  }
  handle_crash(message, " at <unknown>");
  if (g_previous_terminate) g_previous_terminate();
  std::abort();
}

}  // namespace

std::optional<fs::path> settings_dir() {
  auto base = platform::app_data_dir();
  if (!base) return std::nullopt;
  return *base / path_from_utf8(kAppName);
}

std::optional<fs::path> startup_log_path() {
  auto base = platform::app_state_dir();
  if (!base) return std::nullopt;
  return *base / path_from_utf8(kAppName) / "Logs" / "startup.log";
}

std::string startup_log_entry(std::string_view text, std::int64_t unix_seconds) {
  return cat("--- ", kVersion, " (unix ", unix_seconds < 0 ? 0 : unix_seconds, ") ---\n", text, "\n\n");
}

std::string& log_passed_over() {
  static auto* why = new std::string;
  return *why;
}

void append_startup_log(std::string_view text) {
  auto base = platform::app_state_dir();
  if (!base) return;
  std::lock_guard lock(log_mutex());
  // The log's folder is walked to from the program's own folder through no
  // link, and the log written new and renamed over in what the walk opened,
  // its oldest entries dropped past the bound: nothing at the log's name is
  // ever opened for writing, and no folder of the user's is written in.
  auto folder =
      platform::open_private_folder(*base, {std::string(kAppName), "Logs"}, platform::Reach::Readable);
  if (!folder) {
    log_passed_over() = cat(folder.error().message, "; nothing logged");
    std::cerr << "passed over the start-up log's folder: " << log_passed_over() << "\n";
    return;
  }
  if (auto added = (*folder)->append_own("startup.log", startup_log_entry(text, unix_now()), kStartupLogKept);
      !added) {
    log_passed_over() = cat(utf8_from_path((*folder)->path_of("startup.log")),
                            ": not a file of the program's (", added.error().message, "); nothing logged");
    std::cerr << utf8_from_path((*folder)->path_of("startup.log"))
              << ": left in place, not a file of the program's (" << added.error().message
              << "); nothing logged\n";
    return;
  }
  log_passed_over().clear();
}

std::string startup_log_passed_over() {
  std::lock_guard lock(log_mutex());
  return log_passed_over();
}

bool app_started() { return g_started.load(std::memory_order_relaxed); }
void set_app_started() { g_started.store(true, std::memory_order_relaxed); }

void set_message_box(MessageBox box) {
  std::lock_guard lock(box_mutex());
  message_box() = std::move(box);
}

void set_crash_save(CrashSave save) {
  std::lock_guard lock(box_mutex());
  crash_save() = std::move(save);
}

void show_startup_error(std::string_view text) {
  std::string shown(text);
  if (auto log = startup_log_path()) shown += cat("\n\nDétails / details: ", utf8_from_path(*log));
  MessageBox box;
  {
    std::lock_guard lock(box_mutex());
    box = message_box();
  }
  if (!box) box = zenity_box;
  box(std::string(kAppName), shown);
}

void install_panic_hook() {
  g_main_thread = std::this_thread::get_id();
  g_previous_hook = panic_hook();
  set_panic_hook(&panic_hook_fn);
  g_previous_terminate = std::set_terminate(&terminate_fn);
}

std::string startup_report(std::string_view detail) {
#ifdef _WIN32
  constexpr std::string_view kOs = "windows";
#elif defined(__APPLE__)
  constexpr std::string_view kOs = "macos";
#else
  constexpr std::string_view kOs = "linux";
#endif
#if defined(__x86_64__) || defined(_M_X64)
  constexpr std::string_view kArch = "x86_64";
#elif defined(__aarch64__) || defined(_M_ARM64)
  constexpr std::string_view kArch = "aarch64";
#else
  constexpr std::string_view kArch = "unknown";
#endif
  return cat(kAppName, " ", kVersion, "\nOS: ", kOs, " / ", kArch, "\nStartup error: ", detail, "\n");
}

int report_startup_failure(std::string_view short_message, std::string_view detail) {
  const std::string report = startup_report(detail);
  // In a folder of the temporary area that is the user's alone: a fixed
  // name in the shared folder could be anyone's link.
  auto folder = platform::open_private_temp_folder("Kestrova-Book-Edition");
  if (!folder) {
    std::cerr << "Cannot write startup diagnostics: " << folder.error().message << "\n";
  } else {
    constexpr std::string_view kName = "Kestrova-Book-Edition-startup-error.txt";
    const fs::path file = (*folder)->path_of(kName);
    if (auto written = (*folder)->write_own(kName, report); !written)
      std::cerr << "Cannot write startup diagnostics: " << utf8_from_path(file) << ": "
                << written.error().message << "\n";
    else
      std::cerr << "Startup diagnostics: " << utf8_from_path(file) << "\n";
  }
  std::cerr << report << "\n";
  append_startup_log(report);
  show_startup_error(cat("Le logiciel n\u2019a pas pu démarrer.\n", short_message));
  std::cerr << "Error: " << detail << "\n";
  std::cerr.flush();
  return 1;
}

}  // namespace pm::app
