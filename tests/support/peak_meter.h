#pragma once
// The most bytes held at once through operator new while a PeakMeter is
// alive: shows what an operation costs in memory without timing anything.
// Using it replaces operator new in the test executable (peak_meter.cpp).

#include <cstdint>

namespace pm::test {

class PeakMeter {
 public:
  PeakMeter();
  ~PeakMeter();
  PeakMeter(const PeakMeter&) = delete;
  PeakMeter& operator=(const PeakMeter&) = delete;
  std::int64_t peak() const;
};

}  // namespace pm::test
