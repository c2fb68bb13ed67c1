#pragma once
// Private to images/: the PDF object reader (qpdf), run in the decoding
// helper only.

#include <cstdint>
#include <memory>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <string>
#include <vector>

#include "images/bytes.h"
#include "images/decoder_p.h"

namespace pm {

// Opened with an empty password; none when the reader refuses the bytes,
// which must outlive the result.
std::unique_ptr<QPDF> open_pdf(ByteView bytes);
std::vector<PdfLayer> read_pdf_layers(QPDF& pdf);

}  // namespace pm
