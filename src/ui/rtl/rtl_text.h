#pragma once
// Right-to-left interface text: decides whether a text needs bidirectional
// treatment, reorders it row by row into visual order, gives right-to-left
// runs the Arabic faces, wraps, elides and right-aligns it, and caches the
// galleys. Everything else goes straight to the toolkit's own layout.

#include <imgui.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "ui/lib/text_layout.h"

namespace pm {
struct BidiParagraphInfo;
}

namespace pm::ui {

// True when the text holds a byte above 127 and a character of bidi class
// AL, AN, R or an explicit directional embedding, override or isolate.
bool needs_rtl_layout(std::string_view text);

// The text between U+2068 and U+2069 when it holds a character of class R or
// AL; otherwise an unchanged copy.
std::string isolate_rtl_text(std::string_view text);

// The cached entry point: the toolkit's layout for texts that need no
// right-to-left treatment, else layout_bidi_text through the context's cache.
GalleyRef layout_rtl_text(ImGuiContext& ctx, const LayoutJob& job);
// The uncached bidirectional layout.
GalleyRef layout_bidi_text(ImGuiContext& ctx, const LayoutJob& job);
// The visual-order request of one row [begin, end) of `job`'s text, given
// the bidi analysis of that text.
LayoutJob visual_line_job(const BidiParagraphInfo& bidi, const LayoutJob& job, std::size_t begin,
                          std::size_t end);
// A label text (hooked first) in one font and colour, with no width limit.
GalleyRef layout_ui_label(ImGuiContext& ctx, std::string_view text, const TextFormat& format);

// The cache kept in the context's temporary memory.
struct RtlLayoutCache {
  struct Entry {
    GalleyRef galley;
    std::uint64_t last_use = 0;
  };
  static constexpr std::size_t kMaxEntries = 256;
  std::map<std::uint64_t, Entry> entries;
  std::uint64_t use_counter = 0;
  GalleyRef fonts_token;
};
// The context's cache (made empty on first use); for tests and statistics.
std::shared_ptr<RtlLayoutCache> rtl_layout_cache(ImGuiContext& ctx);
// A cache lookup: a new font token empties the cache first; every lookup
// advances the use counter (saturating); a hit is an entry under the key
// laid out from exactly this job, and becomes the most recently used.
GalleyRef rtl_cache_get(RtlLayoutCache& cache, const GalleyRef& font_token, std::uint64_t key,
                        const LayoutJob& job);
// Stores the galley under the key, replacing an entry there; a full cache
// first drops its least recently used entry.
void rtl_cache_insert(RtlLayoutCache& cache, std::uint64_t key, GalleyRef galley);
// The 64-bit key of a request (every field of the job).
std::uint64_t layout_job_hash(const LayoutJob& job);

}  // namespace pm::ui
