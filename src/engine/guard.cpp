#include "engine/guard.h"

#include <mutex>

#include "base/log.h"
#include "base/panic.h"

namespace pm {

namespace {

PanicHook g_previous_hook = nullptr;

// Logs the panic under the guard's target, then lets the hook installed
// before (the application's start-up log) see it too.
void guard_panic_hook(const std::string& text) {
  log::error(kGuardTarget, text);
  if (g_previous_hook) g_previous_hook(text);
}

}  // namespace

std::string panic_message(std::exception_ptr payload) {
  if (!payload) return "unknown panic";
  try {
    std::rethrow_exception(payload);
  } catch (const std::exception& e) {
    return e.what();
  } catch (const std::string& s) {
    return s;
  } catch (const char* s) {
    return s ? std::string(s) : std::string("unknown panic");
  } catch (...) {
  }
  return "unknown panic";
}

void install_guard_hook() {
  static std::once_flag once;
  std::call_once(once, [] {
    g_previous_hook = panic_hook();
    set_panic_hook(&guard_panic_hook);
  });
}

}  // namespace pm
