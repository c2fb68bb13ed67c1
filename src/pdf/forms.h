#pragma once
// Interactive form fields and placed video and sound, added to a finished
// PDF as one incremental update: an AcroForm with widget annotations, and
// screen annotations playing embedded media through renditions.

#include <cstddef>
#include <string>
#include <vector>

#include "base/result.h"
#include "base/shared.h"
#include "doc/item_interactive.h"
#include "geom/point.h"
#include "pdf/export.h"

namespace pm::pdf {

// One form field's widget on one PDF page. `rect` is in points from the
// top-left corner of the page's media box, y pointing down.
struct PdfFormField {
  std::size_t page = 0;  // index into the export's page list
  Rect rect;
  FormField field;
};

// Placed video or sound on one PDF page (rect as for form fields).
struct PdfMedia {
  std::size_t page = 0;
  Rect rect;
  std::string name;  // the file name shown by viewers
  std::string mime;  // "video/mp4", "audio/mpeg", …
  Shared<Bytes> data;
  MediaOptions options;
};

// The form fields of the visible items on the exported pages, in page order.
std::vector<PdfFormField> collect_form_fields(const Document& doc, const std::vector<ExportPage>& pages);
// The placed video and sound (with data) on the exported pages, in page order.
std::vector<PdfMedia> collect_media(const Document& doc, const std::vector<ExportPage>& pages);

// The bytes with one incremental update adding the fields and the media;
// an error when the file cannot be read or updated.
Result<Bytes> add_form_fields(const Bytes& bytes, const std::vector<PdfFormField>& fields,
                              const std::vector<PdfMedia>& media);

}  // namespace pm::pdf
