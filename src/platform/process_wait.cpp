#include "platform/process_wait.h"

#include <thread>
#include <utility>

namespace pm::platform {

void wait_for_external_editor(StartedProgram program) {
  std::thread([program = std::move(program)]() mutable {
    try {
      (void)wait_for_exit(program);
    } catch (...) {
      // A waiter has no one to tell.
    }
  }).detach();
}

}  // namespace pm::platform
