#pragma once
// Steps that run on the bytes of a finished PDF: the CMYK rewrite of
// transparency groups (in place, every offset kept), the PDF/X-4 output
// intent (an incremental update) and its conformance check, form fields and
// media (an incremental update), and the small byte readers they share.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pdf/export.h"
#include "pdf/rgb_scan.h"

namespace pm::pdf {

// Rewrites the RGB transparency groups to CMYK in place; the count rewritten.
std::size_t make_page_groups_cmyk(Bytes& bytes);

Result<Bytes> add_pdfx_output_intent(const Bytes& bytes, std::string_view title);
// Plain-language messages, without the "PDF/X-4: " prefix.
std::vector<std::string> check_pdfx4(const Bytes& bytes);
// The same with the colour rule's outcome already known: the export's
// writer checks colours while it writes, so the file is not parsed again.
std::vector<std::string> check_pdfx4(const Bytes& bytes, const RgbScanOutcome& colours);

// Object n's body: from just after "obj" to the start of "endobj".
std::optional<std::pair<std::size_t, std::size_t>> find_object_body(std::string_view bytes, std::uint32_t n);
std::optional<std::uint64_t> number_after_key(std::string_view text, std::string_view key);

}  // namespace pm::pdf
