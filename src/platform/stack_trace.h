#pragma once
// The calling thread's stack as text, one frame a line, for crash reports.

#include <string>

namespace pm::platform {

std::string stack_trace_text();

}  // namespace pm::platform
