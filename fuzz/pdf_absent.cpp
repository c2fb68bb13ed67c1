// Stand-ins for the PDF readers a clang 14 build of the fuzz harnesses
// leaves out (qpdf's headers do not compile there): every PDF reads as
// absent, as the real readers answer for bytes that are no PDF.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "images/decoder_p.h"
#include "images/pdf.h"

namespace pm {

std::optional<PdfInfo> read_pdf_info_here(ByteView) { return std::nullopt; }
std::optional<std::uint32_t> pdf_page_count(ByteView) { return std::nullopt; }
std::optional<std::pair<double, double>> pdf_page_size(ByteView, std::uint32_t) { return std::nullopt; }
std::optional<PdfBox> pdf_page_box(ByteView, std::uint32_t, std::string_view) { return std::nullopt; }
std::vector<std::pair<std::string, bool>> pdf_layers(ByteView) { return {}; }
std::optional<PdfBytes> pdf_hide_layers(ByteView, const std::vector<std::string>&) { return std::nullopt; }
Shared<PdfBytes> pdf_hide_layers_cached(const Shared<PdfBytes>& source, const std::vector<std::string>&) {
  return source;
}

}  // namespace pm
