#pragma once
// Private to the PDF writer: the document's state shared by the writer's
// source files.
//
// Everything a page makes (its content, its forms, its annotations) is kept
// with the page and numbered only when the document is finished, pages in
// order, so that the file does not depend on which thread drew which page
// first. Fonts, images and placed PDF pages are shared by pages and made by
// whichever thread needs them first; they too are numbered at the end, in
// the order pages first use them. Dictionaries written before that name
// such objects through placeholders: "\x01L<k>\x02" for the page's k-th
// object, "\x01T<k>\x02" for font k, "\x01I<k>\x02" for image k and
// "\x01F<pdf>.<page>\x02" for a placed PDF page. The bytes 01 and 02 never
// occur in dictionaries otherwise: every string and name escapes them.

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "pdf/font_table.h"
#include "pdf/objects.h"
#include "pdf/writer.h"

class QPDF;

namespace pm::pdf::detail {

// Numbers as the writer spells them in content streams and dictionaries.
inline std::string num(double v) { return pdf_number(v); }

inline std::string local_ref(std::size_t k) { return std::string("\x01") + 'L' + std::to_string(k) + "\x02"; }
inline std::string foreign_ref(std::uint32_t pdf, std::uint32_t page) {
  return std::string("\x01") + 'F' + std::to_string(pdf) + "." + std::to_string(page) + "\x02";
}
inline std::string font_ref(FontRef font) {
  return std::string("\x01") + 'T' + std::to_string(font.index) + "\x02";
}
inline std::string image_ref(ImageRef image) {
  return std::string("\x01") + 'I' + std::to_string(image.index) + "\x02";
}

// A stream made by a page (its content or a form), written when the
// document is finished.
struct LocalObject {
  std::string dict;    // entries, may hold placeholders
  std::string filter;  // of `data`, e.g. "/FlateDecode"; empty for none
  std::string data;
};

// The named resources of one content stream.
class Resources {
 public:
  enum Kind { Font, XObject, ExtGState, ColorSpace, Pattern, Shading, kKinds };
  // The name of `value` in this dictionary, adding it when new.
  std::string name_for(Kind kind, const std::string& value);
  // "<</Font<<…>>…>>"
  std::string dictionary() const;
  // The space that device RGB in this stream stands for (PDF/X-4).
  void set_default_rgb(std::string space) { default_rgb_ = std::move(space); }

 private:
  std::map<std::string, std::string> names_[kKinds];
  std::string entries_[kKinds];
  std::string default_rgb_;
};

// An image, encoded when made and numbered when the document is finished.
struct ImageEntry {
  bool cmyk = false;
  LocalObject image;                // its dictionary lacks the /SMask entry
  std::optional<LocalObject> mask;  // the alpha as a soft mask
};

struct ForeignPage {
  bool ok = false;
  Rect extent;  // the form's box after its matrix, in PDF space
};
// An opened PDF. Its parser is not thread-safe: `mutex` guards it.
struct ForeignPdf {
  std::string bytes;  // the parser reads from here
  std::string name;   // for messages; may be empty
  std::shared_ptr<QPDF> qpdf;
  std::mutex mutex;
  std::map<std::uint32_t, ForeignPage> pages;  // measured so far
  // Objects of this file already copied into ours, by (number, generation).
  std::map<std::pair<int, int>, std::uint32_t> copied;
};

using ForeignKey = std::pair<std::uint32_t, std::uint32_t>;  // (pdf, page)

// A document-wide object drawn by a page.
struct SharedUse {
  enum Kind : std::uint8_t { Font, Image, Foreign };
  Kind kind = Font;
  std::uint32_t index = 0;  // of the font, image or placed PDF
  std::uint32_t page = 0;   // of a placed PDF
  auto operator<=>(const SharedUse&) const = default;
};

// What a finished page hands to the document.
struct FinishedPage {
  std::string resources;
  bool transparency = false;
  std::uint32_t mcid_count = 0;
  // For each marked-content identifier, the object whose stream holds it
  // (0: the page's content, else a form of `objects`).
  std::vector<std::uint32_t> mcid_stream;
  std::vector<LocalObject> objects;     // [0] is the content stream
  std::vector<SharedUse> shared_used;   // each once, in the order of first use
  std::vector<std::string> violations;  // PDF/A rules broken
};

// PDF pages are at most 14,400 units across: a larger page gets a user unit
// (in points) that brings it within that, the smallest whole number that does.
constexpr double kMaxPageUnits = 14400;
double page_user_unit(const PageSettings& page);

struct DocState;
// The drawing surface of one page (writer_surface.cpp).
class Surface;
void destroy_surface(Surface* s);
struct SurfaceDeleter {
  void operator()(Surface* s) const { destroy_surface(s); }
};
using SurfacePtr = std::unique_ptr<Surface, SurfaceDeleter>;
SurfacePtr make_surface(DocState& doc, std::uint32_t page_index, const PageSettings& settings);
PageSurface& surface_interface(Surface& s);
// Closes whatever is still open and hands back the page's objects.
FinishedPage close_surface(Surface& s);

struct PageState {
  PageSettings settings;
  SurfacePtr surface;
  std::vector<LinkAnnotation> links;
  bool finished = false;
  FinishedPage result;
};

struct DocState {
  WriterSettings settings;
  ObjectWriter objects;
  FontTable fonts;

  std::mutex mutex;  // guards the vectors below
  std::vector<ImageEntry> images;
  std::vector<std::unique_ptr<ForeignPdf>> foreign;
  std::vector<std::unique_ptr<PageState>> pages;

  DocInfo info;
  std::vector<OutlineEntry> outline;
  std::optional<StructElement> structure;
  bool finished = false;

  // PDF/X-4: the sRGB profile every RGB colour is written in.
  std::uint32_t srgb_profile = 0;

  explicit DocState(const WriterSettings& s);

  struct ImageInfo {
    bool cmyk = false;
  };
  // None when `ref` names no image.
  std::optional<ImageInfo> image(ImageRef ref);
  bool pdfa() const { return settings.conformance == Conformance::PdfA2b; }
  bool pdfx() const { return settings.conformance == Conformance::PdfX4; }
  // The colour space RGB samples and colours are written in.
  std::string rgb_space() const {
    return pdfx() ? "[/ICCBased " + pdf_ref(srgb_profile) + "]" : "/DeviceRGB";
  }
};

// writer_foreign.cpp. Measuring a page that does not exist gives !ok.
ForeignPage measure_foreign_page(DocState& doc, ForeignPdfRef pdf, std::uint32_t page);
// Copies each drawn foreign page into the file once; their form objects by
// key, numbered in the order of `used`. Fails with the reader's reason. For PDF/A,
// pages that use device CMYK are added to `violations`; for PDF/X-4, what
// each page draws in device RGB goes to `rgb_findings` (texts of the colour
// scan, each prefixed with the file's name when it has one).
Result<std::map<ForeignKey, std::uint32_t>> copy_foreign_pages(
    DocState& doc, const std::vector<ForeignKey>& used, std::vector<std::string>& violations,
    std::map<ForeignKey, std::vector<std::string>>& rgb_findings);
Result<ForeignPdfInfo> open_foreign_pdf(DocState& doc, ByteSpan bytes, std::string_view name,
                                        bool srgb_content);

// writer_pdfa.cpp
std::string srgb_icc_profile();
// With the PDF/A-2b identification for PDF/A; for PDF/X-4 with the
// modification date and the document and version identifiers, the document
// identifier made from `digest`.
std::string xmp_metadata(const DocInfo& info, Conformance conformance, std::string_view digest = {});
// "D:YYYYMMDDHHmmSSZ" and "YYYY-MM-DDTHH:mm:SSZ"
std::string pdf_date(std::int64_t t);
std::string xmp_date(std::int64_t t);

}  // namespace pm::pdf::detail

namespace pm::pdf {
struct PdfDocument::Impl : detail::DocState {
  using DocState::DocState;
};
}  // namespace pm::pdf
