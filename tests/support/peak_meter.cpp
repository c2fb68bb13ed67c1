// Each block carries its size and whether it was counted in a small header.

#include "support/peak_meter.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> g_counting{false};
std::atomic<std::int64_t> g_live{0};
std::atomic<std::int64_t> g_peak{0};
struct alignas(std::max_align_t) BlockHeader {
  std::size_t size;
  bool counted;
};

void* counted_new(std::size_t n) noexcept {
  void* raw = std::malloc(sizeof(BlockHeader) + n);
  if (!raw) return nullptr;
  auto* h = static_cast<BlockHeader*>(raw);
  h->size = n;
  h->counted = g_counting.load(std::memory_order_relaxed);
  if (h->counted) {
    const std::int64_t now = g_live.fetch_add(static_cast<std::int64_t>(n)) + static_cast<std::int64_t>(n);
    std::int64_t peak = g_peak.load();
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
  }
  return h + 1;
}
void counted_delete(void* p) noexcept {
  if (!p) return;
  auto* h = static_cast<BlockHeader*>(p) - 1;
  if (h->counted) g_live.fetch_sub(static_cast<std::int64_t>(h->size));
  std::free(h);
}
}  // namespace

// Every plain form is replaced, since a sanitizer runtime supplies its own
// of each and the forms must pair. The aligned forms pair among themselves.
void* operator new(std::size_t n) {
  if (void* p = counted_new(n)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return counted_new(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return counted_new(n); }
void operator delete(void* p) noexcept { counted_delete(p); }
void operator delete[](void* p) noexcept { counted_delete(p); }
void operator delete(void* p, std::size_t) noexcept { counted_delete(p); }
void operator delete[](void* p, std::size_t) noexcept { counted_delete(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { counted_delete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { counted_delete(p); }

namespace pm::test {

PeakMeter::PeakMeter() {
  g_live = 0;
  g_peak = 0;
  g_counting = true;
}
PeakMeter::~PeakMeter() { g_counting = false; }
std::int64_t PeakMeter::peak() const { return g_peak.load(); }

}  // namespace pm::test
