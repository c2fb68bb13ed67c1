#pragma once
// Private to images/: the PDF object reader (qpdf) behind pdf.cpp.

#include <cstdint>
#include <memory>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <string>
#include <vector>

#include "images/bytes.h"

namespace pm {

struct PdfLayer {
  std::string name;
  std::uint32_t objectNumber = 0;
  bool visible = true;
};

// Opened with an empty password; none when the reader refuses the bytes,
// which must outlive the result.
std::unique_ptr<QPDF> open_pdf(ByteView bytes);
std::vector<PdfLayer> read_pdf_layers(QPDF& pdf);

}  // namespace pm
