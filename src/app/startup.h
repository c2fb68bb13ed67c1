#pragma once
// The program's start: the settings folder, the start-up log that only ever
// grows, the crash handler, and the report written when the window cannot
// be opened.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pm::app {

// "Kestrova Dive Ridider" in the per-user settings folder; none when the
// system names no such folder. Not created here.
std::optional<std::filesystem::path> settings_dir();
// "Logs/startup.log" in the per-user state folder's "Kestrova Dive Ridider".
std::optional<std::filesystem::path> startup_log_path();

// "--- 0.4.1 (unix {secs}) ---", a line feed, the text, two line feeds.
std::string startup_log_entry(std::string_view text, std::int64_t unix_seconds);
// Appends one entry; never fails. Concurrent appends keep their entries whole.
// The log's folder is opened from the program's own state folder down,
// through no link: a folder that fails that is passed over, said on the
// error stream and kept for `startup_log_passed_over`.
void append_startup_log(std::string_view text);
// Why the last append was passed over; empty once one was written.
std::string startup_log_passed_over();

// Set once the application object is being built; read by the crash handler.
bool app_started();
void set_app_started();

// Shows the error box: title "Kestrova Dive Ridider", the text, and the log's
// path on a bilingual line when there is a log.
void show_startup_error(std::string_view text);
// Shows a box (title, text); `zenity` by argument list unless replaced.
using MessageBox = std::function<void(const std::string& title, const std::string& text)>;
void set_message_box(MessageBox box);

// The crash handler: logs every panic with its stack; a panic on the main
// thread before the application object began also shows the "could not
// start" box. The handler installed before keeps being called. Call from the
// main thread.
void install_panic_hook();

// What the crash handler runs first when an exception nothing caught ends
// the process (the application writes its recovery entries); an empty
// function runs nothing. Runs at most once per process.
using CrashSave = std::function<void()>;
void set_crash_save(CrashSave save);

// The three-line report of a window that could not be opened.
std::string startup_report(std::string_view detail);
// The failure path: the report to the user's own folder of the temporary
// area ("Kestrova-Book-Edition-{uid}"), the error stream and
// the log, then the box. Answers the exit status, 1.
int report_startup_failure(std::string_view short_message, std::string_view detail);

}  // namespace pm::app
