#pragma once
// A panic is a bug: it logs "panic at {file}:{line}: {msg}" and throws
// pm::Panic, which the command runner and every thread entry catch.

#include <stdexcept>
#include <string>

namespace pm {

class Panic : public std::runtime_error {
 public:
  explicit Panic(const std::string& msg) : std::runtime_error(msg) {}
};

// Called with the formatted "panic at ..." text before the throw; the
// application installs one to append to its start-up log.
using PanicHook = void (*)(const std::string& text);
void set_panic_hook(PanicHook hook);
// The hook installed now (nullptr for none), so a new one can chain to it.
PanicHook panic_hook();

// Where panic was called. Not std::source_location: clang 14, which builds
// the fuzz harnesses, cannot compile libstdc++'s.
struct PanicSite {
  const char* file = "";
  unsigned line = 0;
  static constexpr PanicSite current(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE()) {
    return {file, line};
  }
};

[[noreturn]] void panic(const std::string& msg, PanicSite where = PanicSite::current());

}  // namespace pm
