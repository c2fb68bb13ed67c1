#pragma once
// Placed files that third-party readers take apart (SVG, PDF) are read in a
// helper program, one run per request, with a time and a memory limit: a
// reader that aborts, crashes or never ends costs that one graphic ("absent"
// to every caller) and nothing else.

#include <chrono>
#include <cstdint>
#include <string>

namespace pm {

struct DecoderLimits {
  std::chrono::milliseconds time{2000};
  std::uint64_t memory = std::uint64_t{1} << 30;  // bytes of address space
};
DecoderLimits decoder_limits();
// Process-wide; tests shorten the time where a hang is the point.
void set_decoder_limits(const DecoderLimits& limits);

// The helper program: PRESSMERE_DECODER when set, else "kestrova-decoder"
// beside the running program, else the one this build made.
const std::string& decoder_path();

// Forgets every remembered answer about files (sizes, pages, layers), so that
// the next question runs the helper again.
void clear_decoder_cache();

// The helper's side: one request read from the arguments and standard input,
// the answer written to standard output. The exit code: 0 answered, 3 the
// file cannot be read, 2 a malformed request.
int serve_decoder_request(int argc, char** argv);

}  // namespace pm
