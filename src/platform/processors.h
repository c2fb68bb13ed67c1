#pragma once
// How many processors this process may run on: the CPU affinity mask where
// the system has one (taskset, containers, job limits), not every processor
// the machine has. Worker pools size themselves by it.

namespace pm::platform {

// At least 1.
unsigned available_processors();

}  // namespace pm::platform
