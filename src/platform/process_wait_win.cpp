#ifdef _WIN32
#include <windows.h>

#include <utility>

#include "base/strings.h"
#include "base/utf8.h"
#include "platform/process_wait.h"

namespace pm::platform {

namespace {

std::wstring wide(std::string_view text) {
  if (text.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
  std::wstring out(std::size_t(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n);
  return out;
}

// One argument quoted by the rules the C runtime parses back.
void append_quoted(std::wstring& line, const std::wstring& arg) {
  if (!line.empty()) line += L' ';
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += arg;
    return;
  }
  line += L'"';
  for (std::size_t i = 0;; ++i) {
    std::size_t backslashes = 0;
    while (i < arg.size() && arg[i] == L'\\') ++i, ++backslashes;
    if (i == arg.size()) {
      line.append(backslashes * 2, L'\\');
      break;
    }
    if (arg[i] == L'"') {
      line.append(backslashes * 2 + 1, L'\\');
      line += L'"';
    } else {
      line.append(backslashes, L'\\');
      line += arg[i];
    }
  }
  line += L'"';
}

}  // namespace

StartedProgram::StartedProgram(StartedProgram&& other) noexcept
    : process_(std::exchange(other.process_, kNone)),
      thread_(std::exchange(other.thread_, kNone)),
      id_(std::exchange(other.id_, 0)) {}

StartedProgram& StartedProgram::operator=(StartedProgram&& other) noexcept {
  if (this != &other) {
    release();
    process_ = std::exchange(other.process_, kNone);
    thread_ = std::exchange(other.thread_, kNone);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

StartedProgram::~StartedProgram() { release(); }

void StartedProgram::release() {
  if (process_ != kNone) CloseHandle(reinterpret_cast<HANDLE>(process_));
  if (thread_ != kNone) CloseHandle(reinterpret_cast<HANDLE>(thread_));
  process_ = kNone;
  thread_ = kNone;
  id_ = 0;
}

Result<StartedProgram> start_program(const std::vector<std::string>& argv) {
  if (argv.empty() || argv.front().empty()) return Err("no program to run");
  std::wstring line;
  for (const std::string& a : argv) append_quoted(line, wide(a));
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
    return Err(cat(argv.front(), ": error ", std::to_string(GetLastError())));
  StartedProgram started;
  started.process_ = reinterpret_cast<std::intptr_t>(info.hProcess);
  started.thread_ = reinterpret_cast<std::intptr_t>(info.hThread);
  started.id_ = info.dwProcessId;
  return started;
}

Result<int> wait_for_exit(StartedProgram& program) {
  if (!program.running()) return Err("no program is running");
  HANDLE process = reinterpret_cast<HANDLE>(program.process_);
  const DWORD waited = WaitForSingleObject(process, INFINITE);
  DWORD code = 0;
  const bool ok = waited == WAIT_OBJECT_0 && GetExitCodeProcess(process, &code);
  program.release();
  if (!ok) return Err("waiting for the program failed");
  return int(code);
}

}  // namespace pm::platform
#endif
