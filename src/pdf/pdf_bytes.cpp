#include "pdf/pdf_bytes.h"

#include <algorithm>
#include <cstdio>

#include "pdf/finish.h"

namespace pm::pdf {

bool is_pdf_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == '\0';
}

std::string_view trim_pdf_space(std::string_view text) {
  while (!text.empty() && is_pdf_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_pdf_space(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<std::size_t> dict_end_position(std::string_view text) {
  std::size_t at = text.rfind(">>");
  if (at == std::string_view::npos) return std::nullopt;
  return at;
}

std::optional<std::uint64_t> number_after_key(std::string_view text, std::string_view key) {
  std::size_t at = text.find(key);
  if (at == std::string_view::npos) return std::nullopt;
  std::size_t i = at + key.size();
  while (i < text.size() && is_pdf_space(text[i])) ++i;
  std::uint64_t value = 0;
  std::size_t digits = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
    auto d = static_cast<std::uint64_t>(text[i] - '0');
    if (value > (UINT64_MAX - d) / 10) return std::nullopt;
    value = value * 10 + d;
  }
  if (digits == 0) return std::nullopt;
  return value;
}

std::optional<std::pair<std::size_t, std::size_t>> find_object_body(std::string_view bytes, std::uint32_t n) {
  // The newest version of an object is the last one in the file.
  std::string opening = "\n" + std::to_string(n) + " 0 obj";
  std::size_t at = bytes.rfind(opening);
  if (at == std::string_view::npos) return std::nullopt;
  std::size_t begin = at + opening.size();
  std::size_t end = bytes.find("endobj", begin);
  if (end == std::string_view::npos) return std::nullopt;
  return std::make_pair(begin, end);
}

std::optional<std::string_view> object_body(std::string_view bytes, std::uint32_t num) {
  auto range = find_object_body(bytes, num);
  if (!range) return std::nullopt;
  return bytes.substr(range->first, range->second - range->first);
}

Result<TrailerInfo> read_last_trailer(std::string_view bytes) {
  if (bytes.size() < 7) return Err("the file is too short to be a PDF");
  std::size_t at = bytes.rfind("trailer");
  if (at == std::string_view::npos) return Err("the file has no trailer");
  std::string_view text = bytes.substr(at);
  TrailerInfo t;
  auto size = number_after_key(text, "/Size");
  auto root = number_after_key(text, "/Root");
  auto prev = number_after_key(text, "startxref");
  if (!size || !root || !prev) return Err("the trailer lacks /Size, /Root or startxref");
  t.size = *size;
  t.root = *root;
  t.prev = *prev;
  t.info = number_after_key(text, "/Info");
  if (std::size_t id = text.find("/ID"); id != std::string_view::npos) {
    std::size_t close = text.find(']', id);
    if (close != std::string_view::npos) t.id = std::string(text.substr(id, close + 1 - id));
  }
  return t;
}

PdfUpdate::PdfUpdate(std::string_view old_file) {
  file_.reserve(old_file.size() + 4096);
  file_.assign(old_file);
  if (file_.empty() || file_.back() != '\n') file_ += '\n';
}

void append_pdf_object(std::string& file, std::vector<XrefEntry>& entries, std::uint64_t num,
                       std::string_view body) {
  entries.push_back({num, file.size()});
  file += std::to_string(num);
  file += " 0 obj\n";
  file += body;
  file += "\nendobj\n";
}

void PdfUpdate::add_object(std::uint64_t num, std::string_view body) {
  append_pdf_object(file_, entries_, num, body);
}

void PdfUpdate::add_stream(std::uint64_t num, std::string_view dict_entries, std::string_view data) {
  std::string body = "<<";
  body += dict_entries;
  body += "/Length ";
  body += std::to_string(data.size());
  body += ">>\nstream\n";
  body += data;
  body += "\nendstream";
  add_object(num, body);
}

Bytes PdfUpdate::finish(std::string_view trailer_entries, std::uint64_t prev) && {
  std::stable_sort(entries_.begin(), entries_.end(),
                   [](const XrefEntry& a, const XrefEntry& b) { return a.num < b.num; });
  std::size_t xref = file_.size();
  file_ += "xref\n";
  char line[32];
  for (const XrefEntry& e : entries_) {
    file_ += std::to_string(e.num);
    file_ += " 1\n";
    std::snprintf(line, sizeof line, "%010llu 00000 n\r\n", static_cast<unsigned long long>(e.offset));
    file_ += line;
  }
  file_ += "trailer\n<<";
  file_ += trailer_entries;
  file_ += "/Prev ";
  file_ += std::to_string(prev);
  file_ += ">>\nstartxref\n";
  file_ += std::to_string(xref);
  file_ += "\n%%EOF\n";
  return to_bytes(file_);
}

}  // namespace pm::pdf
