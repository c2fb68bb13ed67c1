#pragma once
// The panic guard's process-wide part: its log target, its panic hook and
// the text of a caught panic. The runner guards each command with them.

#include <exception>
#include <string>
#include <string_view>

namespace pm {

inline constexpr std::string_view kGuardTarget = "pressmere_engine::guard";

// The text of a caught panic: an exception's message or a thrown text, else
// "unknown panic".
std::string panic_message(std::exception_ptr payload);

// Puts the guard's panic hook in front of the installed one, once per
// process; engine_new calls it.
void install_guard_hook();

}  // namespace pm
