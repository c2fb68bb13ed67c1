#pragma once
// Reading and appending to the bytes of a finished PDF with a classic
// cross-reference table: the last trailer, object bodies, and one
// incremental update (new objects, a cross-reference section chained to the
// old one with /Prev, a new trailer). Nothing before the update changes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "pdf/writer.h"

namespace pm::pdf {

inline std::string_view as_text(const Bytes& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}
inline Bytes to_bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Space, tab, line feed, form feed, carriage return and NUL.
bool is_pdf_space(char c);
std::string_view trim_pdf_space(std::string_view text);

// The position of the last ">>" in the text.
std::optional<std::size_t> dict_end_position(std::string_view text);

// What the last trailer of a file says.
struct TrailerInfo {
  std::uint64_t size = 0;  // /Size: the first free object number
  std::uint64_t root = 0;
  std::uint64_t prev = 0;  // the offset after "startxref"
  std::optional<std::uint64_t> info;
  std::string id;  // "/ID[…]" copied verbatim, or empty
};
// Reads the text from the last "trailer" to the end of the file.
Result<TrailerInfo> read_last_trailer(std::string_view bytes);

// The body of object `num` (the text between "obj" and "endobj"), or none.
std::optional<std::string_view> object_body(std::string_view bytes, std::uint32_t num);

// Where an object of an update begins: its number and byte offset.
struct XrefEntry {
  std::uint64_t num = 0;
  std::size_t offset = 0;
};
// Records (num, file size) in `entries`, then appends
// "num 0 obj\n" + body + "\nendobj\n".
void append_pdf_object(std::string& file, std::vector<XrefEntry>& entries, std::uint64_t num,
                       std::string_view body);

// One incremental update being built: a copy of the old file, then the new
// objects; `finish` adds the cross-reference section and the trailer.
class PdfUpdate {
 public:
  // The old file, with a line feed added when it does not end with one.
  explicit PdfUpdate(std::string_view old_file);

  // Appends the object with `append_pdf_object`.
  void add_object(std::uint64_t num, std::string_view body);
  // A stream object: the dictionary gets /Length; the data is written as is.
  void add_stream(std::uint64_t num, std::string_view dict_entries, std::string_view data);

  // Cross-reference entries in ascending object number, each in a
  // subsection of its own, then the trailer with `trailer_entries`
  // ("/Size 9/Root 1 0 R…") and "/Prev".
  Bytes finish(std::string_view trailer_entries, std::uint64_t prev) &&;

  std::size_t size() const { return file_.size(); }

 private:
  std::string file_;
  std::vector<XrefEntry> entries_;
};

}  // namespace pm::pdf
