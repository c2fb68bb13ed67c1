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

// Gives the heap's free pages back to the system. The allocator keeps what
// is freed for later allocations, so a process that once held two book-long
// compositions at a time would keep the room of both for ever. Costs a walk
// of the free lists: for after a large release, not for every free.
void release_free_heap_pages();

}  // namespace pm
