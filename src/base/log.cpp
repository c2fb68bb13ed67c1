#include "base/log.h"

#include <atomic>

namespace pm::log {
namespace {
std::atomic<Logger*> g_logger{nullptr};
}
void set_logger(Logger* l) { g_logger.store(l, std::memory_order_release); }
Logger* logger() { return g_logger.load(std::memory_order_acquire); }
}  // namespace pm::log
