#include "base/panic.h"

#include <atomic>
#include <string>

#include "base/log.h"
#include "base/result.h"

namespace pm {
namespace {
std::atomic<PanicHook> g_hook{nullptr};
}

void set_panic_hook(PanicHook hook) { g_hook.store(hook); }
PanicHook panic_hook() { return g_hook.load(); }

void panic(const std::string& msg, PanicSite where) {
  std::string text = "panic at ";
  text += where.file;
  text += ':';
  text += std::to_string(where.line);
  text += ": ";
  text += msg;
  log::error("pressmere::panic", text);
  if (PanicHook hook = g_hook.load()) hook(text);
  throw Panic(msg);
}

void panic_bad_result_access(const char* what) { panic(what); }

}  // namespace pm
