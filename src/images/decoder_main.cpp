// kestrova-decoder: reads one placed file for the program (see
// images/decoder.h). Not meant to be run by hand.
#include <cstdlib>

#include "images/decoder.h"

#if defined(__SANITIZE_ADDRESS__)
// Under the sanitizer the address-space cap cannot be used: stop at 1 GiB of
// resident memory instead, and let a failed allocation be a refusal.
extern "C" const char* __asan_default_options() {
  return "hard_rss_limit_mb=1024:allocator_may_return_null=1:detect_leaks=0";
}
#endif

int main(int argc, char** argv) {
  // The readers keep process-wide state that is never torn down: leave
  // without running destructors.
  std::_Exit(pm::serve_decoder_request(argc, argv));
}
