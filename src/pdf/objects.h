#pragma once
// The low level of the PDF writer: object numbers, object bodies and
// streams, and the lexical forms of PDF values. Object numbers are handed
// out from any thread; the file is laid out in object-number order when the
// document is finished.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "pdf/writer.h"

namespace pm::pdf {

class ObjectWriter {
 public:
  explicit ObjectWriter(bool compress_streams);
  ~ObjectWriter();
  ObjectWriter(const ObjectWriter&) = delete;
  ObjectWriter& operator=(const ObjectWriter&) = delete;

  // A fresh object number (1, 2, …). Thread-safe.
  std::uint32_t reserve();
  // The object's body: the text between "n 0 obj" and "endobj".
  void put(std::uint32_t num, std::string body);
  // A stream object. `dict_entries` are the dictionary's entries other than
  // /Length and /Filter (e.g. "/Subtype/Image/Width 4"); the data is
  // deflated when compression is on and `compress` is not false.
  void put_stream(std::uint32_t num, std::string_view dict_entries, std::string_view data,
                  bool compress = true);
  // A stream whose data is already encoded with `filter` (e.g. "/DCTDecode").
  void put_encoded_stream(std::uint32_t num, std::string_view dict_entries, std::string_view filter,
                          std::string_view data);

  // The complete file: header (with a binary comment line), the objects in
  // number order, the classic cross-reference table and the trailer.
  // Fails when a reserved number was never put. The objects are handed
  // over to the file, so this works once.
  Result<Bytes> write_file(std::string_view version_number, std::uint32_t root, std::uint32_t info,
                           std::string_view extra_trailer_entries);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// "(…)" with backslash escapes for "(", ")", "\" and bytes outside 32..126.
std::string pdf_literal_string(std::string_view bytes);
// A text string: the literal form when every character is printable ASCII,
// otherwise UTF-16BE with a byte order mark, as a hex string.
std::string pdf_text_string(std::string_view utf8);
// "/Name" with "#xx" escapes for delimiters, "#" and bytes outside 33..126.
std::string pdf_name(std::string_view name);
// The shortest decimal that reads back as the same single-precision number,
// clamped to the range readers accept (magnitudes below 2^31); "0" for
// values that are not finite.
std::string pdf_number(double v);
// The room pdf_number's text takes at most.
inline constexpr std::size_t kPdfNumberRoom = 64;
// Writes it at `p`, which has that room; the end.
char* put_pdf_number(char* p, double v);
// Appends pdf_number(v) to `out`.
void append_pdf_number(std::string& out, double v);
// Appends pdf_number(k / 1000.0) for a whole number k of thousandths (text
// adjustments are rounded so), written without a conversion through float
// text where that gives the same digits.
void append_pdf_thousandths(std::string& out, double k);
// Writes it at `p`, which has kPdfNumberRoom; the end.
char* put_pdf_thousandths(char* p, double k);
// "<</Type … >>" helpers are plain string building; this gives "n 0 R".
std::string pdf_ref(std::uint32_t num);
// Deflate (zlib format).
std::string deflate_bytes(std::string_view data);

}  // namespace pm::pdf
