#pragma once
// The logging facade: one target per module ("pressmere_engine::guard",
// "pressmere_render", ...). No logger is installed by default, so records are
// discarded; tests or tools may install one.

#include <string_view>

namespace pm::log {

enum class Level { Error, Warn, Info, Debug, Trace };

class Logger {
 public:
  virtual ~Logger() = default;
  virtual void record(Level level, std::string_view target, std::string_view message) = 0;
};

// The logger is process-wide; nullptr discards every record.
void set_logger(Logger* logger);
Logger* logger();

inline void write(Level level, std::string_view target, std::string_view message) {
  if (Logger* l = logger()) l->record(level, target, message);
}
inline void error(std::string_view target, std::string_view msg) { write(Level::Error, target, msg); }
inline void warn(std::string_view target, std::string_view msg) { write(Level::Warn, target, msg); }
inline void info(std::string_view target, std::string_view msg) { write(Level::Info, target, msg); }
inline void debug(std::string_view target, std::string_view msg) { write(Level::Debug, target, msg); }
inline void trace(std::string_view target, std::string_view msg) { write(Level::Trace, target, msg); }

}  // namespace pm::log
