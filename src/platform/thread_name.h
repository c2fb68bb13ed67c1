#pragma once
// Names the calling thread for debuggers and `top`. Linux keeps at most 15
// bytes of a name and refuses a longer one outright, so longer names are cut
// (at a character boundary) rather than lost.

#include <string>
#include <string_view>

namespace pm::platform {

inline constexpr std::size_t kMaxThreadName = 15;

// The name as the system will keep it.
std::string fitted_thread_name(std::string_view name);
void set_current_thread_name(std::string_view name);
// The calling thread's name; empty when the system does not tell.
std::string current_thread_name();
// Lets the calling thread, and the threads it starts afterwards, yield the
// processor to the others of the process (work nobody waits for yet).
void lower_current_thread_priority();

}  // namespace pm::platform
