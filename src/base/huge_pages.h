#pragma once
// Large buffers filled right after they are allocated (a document's text,
// the parser's tape) are first touched page by page, and a fresh process
// pays a page fault for every 4 KiB of them. On Linux the kernel can back
// such a buffer with 2 MiB pages instead, when asked; elsewhere this does
// nothing.

#include <cstddef>

namespace pm {

// Buffers smaller than this are left alone.
inline constexpr std::size_t kHugePageWorthwhile = std::size_t{8} << 20;

// Asks for huge pages over the whole 2 MiB pages inside [data, data + bytes).
void advise_huge_pages(void* data, std::size_t bytes);

}  // namespace pm
