#include "pdf/objects.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

#include "base/zip.h"

namespace pm::pdf {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// Two 64-bit digests of an object for the file identifier, eight bytes a
// step (a byte at a time cost ten instructions a byte of the whole file):
// FNV-1a's multiply on whole words, rotated so high bits reach the low ones.
void digest(std::uint64_t& h1, std::uint64_t& h2, std::string_view data) {
  std::size_t i = 0;
  for (; i + 8 <= data.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, data.data() + i, 8);
    h1 = std::rotl((h1 ^ w) * 0x100000001b3ULL, 29);
    h2 = std::rotl((h2 ^ w) * 0x9e3779b97f4a7c15ULL, 31);
  }
  for (; i < data.size(); ++i) {
    const unsigned char ch = static_cast<unsigned char>(data[i]);
    h1 = (h1 ^ ch) * 0x100000001b3ULL;
    h2 = (h2 ^ ch) * 0x9e3779b97f4a7c15ULL;
  }
}

}  // namespace

struct ObjectWriter::Impl {
  bool compress = true;
  std::mutex mutex;
  std::uint32_t next = 1;
  // Index n-1 holds object n; none until it is put.
  std::vector<std::optional<std::string>> objects;
  bool spent = false;  // write_file hands the bodies over once
};

ObjectWriter::ObjectWriter(bool compress_streams) : impl_(std::make_unique<Impl>()) {
  impl_->compress = compress_streams;
}
ObjectWriter::~ObjectWriter() = default;

std::uint32_t ObjectWriter::reserve() {
  std::lock_guard lock(impl_->mutex);
  std::uint32_t n = impl_->next++;
  impl_->objects.resize(n);
  return n;
}

void ObjectWriter::put(std::uint32_t num, std::string body) {
  std::lock_guard lock(impl_->mutex);
  if (num == 0 || num >= impl_->next) return;  // never reserved: a caller bug, the file check reports it
  impl_->objects[num - 1] = std::move(body);
}

void ObjectWriter::put_stream(std::uint32_t num, std::string_view dict_entries, std::string_view data,
                              bool compress) {
  if (compress && impl_->compress) {
    put_encoded_stream(num, dict_entries, "/FlateDecode", deflate_bytes(data));
    return;
  }
  put_encoded_stream(num, dict_entries, "", data);
}

void ObjectWriter::put_encoded_stream(std::uint32_t num, std::string_view dict_entries,
                                      std::string_view filter, std::string_view data) {
  std::string body;
  body.reserve(data.size() + dict_entries.size() + 64);
  body += "<<";
  body += dict_entries;
  body += "/Length ";
  body += std::to_string(data.size());
  if (!filter.empty()) {
    body += "/Filter";
    if (filter.front() != '/') body += ' ';
    body += filter;
  }
  body += ">>\nstream\n";
  body += data;
  body += "\nendstream";
  put(num, std::move(body));
}

Result<Bytes> ObjectWriter::write_file(std::string_view version_number, std::uint32_t root,
                                       std::uint32_t info, std::string_view extra_trailer_entries) {
  std::lock_guard lock(impl_->mutex);
  if (impl_->spent) return Err("the file was already written");
  auto& objs = impl_->objects;
  std::vector<std::uint32_t> missing;
  for (std::size_t i = 0; i < objs.size(); ++i)
    if (!objs[i]) missing.push_back(static_cast<std::uint32_t>(i + 1));
  if (!missing.empty()) {
    std::string msg = "object " + std::to_string(missing.front()) + " was reserved but never written";
    if (missing.size() > 1) msg += " (and " + std::to_string(missing.size() - 1) + " more)";
    return Err(std::move(msg));
  }
  if (root == 0 || root > objs.size()) return Err("the document has no catalog");

  std::size_t total = 64;
  for (const auto& o : objs) total += o->size() + 32;
  total += objs.size() * 20 + 256;
  // Written straight into the result, each body released once written, so
  // a large file is not held twice.
  Bytes out;
  out.reserve(total);
  auto add = [&out](std::string_view s) { out.insert(out.end(), s.begin(), s.end()); };
  add("%PDF-");
  add(version_number);
  // A comment with high bytes tells transfer programs the file is binary.
  add("\n%\xE2\xE3\xCF\xD3\n");

  std::vector<std::size_t> offsets(objs.size());
  std::uint64_t h1 = 0xcbf29ce484222325ULL, h2 = 0x84222325cbf29ce4ULL;
  for (std::size_t i = 0; i < objs.size(); ++i) {
    offsets[i] = out.size();
    add(std::to_string(i + 1));
    add(" 0 obj\n");
    add(*objs[i]);
    add("\nendobj\n");
    h2 ^= i + 1;
    digest(h1, h2, *objs[i]);
    objs[i] = std::string();
  }
  impl_->spent = true;

  std::size_t xref_at = out.size();
  std::string tail = "xref\n0 " + std::to_string(objs.size() + 1) + "\n0000000000 65535 f \n";
  tail.reserve(tail.size() + objs.size() * 20 + 256);
  char entry[32];
  for (std::size_t off : offsets) {
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", off);
    tail += entry;
  }
  tail += "trailer\n<</Size " + std::to_string(objs.size() + 1) + "/Root " + pdf_ref(root);
  if (info != 0) tail += "/Info " + pdf_ref(info);
  if (extra_trailer_entries.find("/ID") == std::string_view::npos) {
    // The identifier is a digest of the content, so equal documents get
    // equal files.
    std::string id;
    for (std::uint64_t h : {h1, h2})
      for (int k = 0; k < 8; ++k) {
        auto byte = static_cast<unsigned>((h >> (56 - 8 * k)) & 0xff);
        id += kHex[byte >> 4];
        id += kHex[byte & 15];
      }
    tail += "/ID[<" + id + "><" + id + ">]";
  }
  tail += extra_trailer_entries;
  tail += ">>\nstartxref\n" + std::to_string(xref_at) + "\n%%EOF\n";
  add(tail);
  return out;
}

// ---- lexical forms ----------------------------------------------------------

std::string pdf_literal_string(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + 2);
  out += '(';
  for (unsigned char ch : bytes) {
    if (ch == '(' || ch == ')' || ch == '\\') {
      out += '\\';
      out += static_cast<char>(ch);
    } else if (ch < 32 || ch > 126) {
      out += '\\';
      out += static_cast<char>('0' + (ch >> 6));
      out += static_cast<char>('0' + ((ch >> 3) & 7));
      out += static_cast<char>('0' + (ch & 7));
    } else {
      out += static_cast<char>(ch);
    }
  }
  out += ')';
  return out;
}

namespace {

// Decodes UTF-8; malformed sequences give U+FFFD.
std::vector<char32_t> decode_utf8(std::string_view s) {
  std::vector<char32_t> out;
  std::size_t i = 0;
  while (i < s.size()) {
    auto b0 = static_cast<unsigned char>(s[i]);
    int len = b0 < 0x80 ? 1 : (b0 >> 5) == 6 ? 2 : (b0 >> 4) == 14 ? 3 : (b0 >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    char32_t cp = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      auto b = static_cast<unsigned char>(s[i + k]);
      if ((b & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (b & 0x3F);
    }
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (!ok || cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += len;
  }
  return out;
}

void put_hex16(std::string& out, unsigned v) {
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(v >> shift) & 15];
}

}  // namespace

std::string pdf_text_string(std::string_view utf8) {
  bool ascii = true;
  for (unsigned char ch : utf8)
    if (ch < 32 || ch > 126) ascii = false;
  if (ascii) return pdf_literal_string(utf8);
  std::string out = "<FEFF";
  for (char32_t cp : decode_utf8(utf8)) {
    if (cp >= 0x10000) {
      char32_t v = cp - 0x10000;
      put_hex16(out, 0xD800 + static_cast<unsigned>(v >> 10));
      put_hex16(out, 0xDC00 + static_cast<unsigned>(v & 0x3FF));
    } else {
      put_hex16(out, static_cast<unsigned>(cp));
    }
  }
  out += '>';
  return out;
}

std::string pdf_name(std::string_view name) {
  std::string out = "/";
  for (unsigned char ch : name) {
    bool escape = ch < 33 || ch > 126 || ch == '#' || ch == '(' || ch == ')' || ch == '<' || ch == '>' ||
                  ch == '[' || ch == ']' || ch == '{' || ch == '}' || ch == '/' || ch == '%';
    if (escape) {
      out += '#';
      out += kHex[ch >> 4];
      out += kHex[ch & 15];
    } else {
      out += static_cast<char>(ch);
    }
  }
  return out;
}

namespace {

// Two decimal digits per value below 100.
constexpr auto kDecimalPairs = [] {
  std::array<char, 200> out{};
  for (int i = 0; i < 100; ++i) {
    out[std::size_t(2 * i)] = char('0' + i / 10);
    out[std::size_t(2 * i + 1)] = char('0' + i % 10);
  }
  return out;
}();

char* put_pair(char* p, std::uint64_t v) {
  std::memcpy(p - 2, &kDecimalPairs[2 * v], 2);
  return p - 2;
}

// The digits of a whole number k of thousandths, trailing zeros of its
// fraction dropped, ending at `end`; where they begin. Every adjustment of
// every line goes through here: two digits a step.
char* thousandths_digits(char* end, std::int64_t k) {
  char* p = end;
  std::uint64_t u = k < 0 ? std::uint64_t(-k) : std::uint64_t(k);
  const std::uint64_t frac = u % 1000;
  u /= 1000;
  if (frac != 0) {
    if (frac % 100 == 0) {
      *--p = char('0' + frac / 100);
    } else if (frac % 10 == 0) {
      p = put_pair(p, frac / 10);
    } else {
      p = put_pair(p, frac % 100);
      *--p = char('0' + frac / 100);
    }
    *--p = '.';
  }
  for (; u >= 100; u /= 100) p = put_pair(p, u % 100);
  if (u >= 10)
    p = put_pair(p, u);
  else
    *--p = char('0' + u);
  if (k < 0) *--p = '-';
  return p;
}

char* copy_from(char* p, const char* from, const char* to) {
  std::memcpy(p, from, std::size_t(to - from));
  return p + (to - from);
}

// Below 8000 neighbouring floats lie less than a thousandth apart, so at
// most one three-decimal number reads back as a given float.
constexpr float kThousandthsExactBelow = 8000;

}  // namespace

char* put_pdf_number(char* p, double v) {
  if (!std::isfinite(v)) {
    *p = '0';
    return p + 1;
  }
  // Readers hold integers to 32 bits and a large whole number is written
  // without a point: anything larger is clamped to the largest
  // single-precision value below 2^31.
  constexpr double kLargest = 2147483520.0;
  const auto f = static_cast<float>(std::clamp(v, -kLargest, kLargest));
  if (f == 0) {
    *p = '0';
    return p + 1;
  }
  // Most numbers in a page are whole or have three decimals. Such a number
  // k / 1000 is the shortest text of f when f is the float nearest to it;
  // 1000 times a float and its neighbours are exact in double, so the
  // distances are compared exactly (a tie takes the general path).
  if (std::abs(f) < kThousandthsExactBelow) {
    const double x = double(f) * 1000;
    const auto k = static_cast<std::int64_t>(x < 0 ? x - 0.5 : x + 0.5);
    // The neighbours of a float that is neither zero nor near the largest.
    const auto bits = std::bit_cast<std::uint32_t>(f);
    const auto away = std::bit_cast<float>(bits + 1), toward = std::bit_cast<float>(bits - 1);
    const double d = std::abs(double(k) - x);
    if (d < std::abs(double(k) - double(away) * 1000) && d < std::abs(double(k) - double(toward) * 1000)) {
      char buf[24];
      char* end = buf + sizeof buf;
      return copy_from(p, thousandths_digits(end, k), end);
    }
  }
  // Fixed notation: PDF numbers have no exponent.
  char buf[kPdfNumberRoom];
  auto res = std::to_chars(buf, buf + sizeof buf, f, std::chars_format::fixed);
  return copy_from(p, buf, res.ptr);
}

std::string pdf_number(double v) {
  char buf[kPdfNumberRoom];
  return std::string(buf, put_pdf_number(buf, v));
}

char* put_pdf_thousandths(char* p, double thousandths) {
  // Below 8000 the float nearest to k/1000 has no shorter decimal form than
  // k's own, and no other three-decimal form reaches it: the digits of k
  // with trailing zeros dropped are what the float conversion writes.
  // Anything else (not finite included) takes the float conversion.
  constexpr double kExactBelow = 8'000'000;
  if (!(std::abs(thousandths) < kExactBelow)) return put_pdf_number(p, thousandths / 1000.0);
  const auto k = static_cast<std::int64_t>(thousandths);
  char buf[24];
  char* end = buf + sizeof buf;
  return copy_from(p, thousandths_digits(end, k), end);
}

void append_pdf_number(std::string& out, double v) {
  char buf[kPdfNumberRoom];
  out.append(buf, put_pdf_number(buf, v));
}

void append_pdf_thousandths(std::string& out, double thousandths) {
  char buf[kPdfNumberRoom];
  out.append(buf, put_pdf_thousandths(buf, thousandths));
}

std::string pdf_ref(std::uint32_t num) { return std::to_string(num) + " 0 R"; }

// Deflating streams took half of an export with zlib; libdeflate writes the
// same format in a fraction of the time. Its level 5 does a sixth less work
// than 6 for files about 3 % larger than zlib's default level writes. A
// compressor per thread: pages are drawn on several.
std::string deflate_bytes(std::string_view data) {
  struct Compressor {
    libdeflate_compressor* c = libdeflate_alloc_compressor(5);
    ~Compressor() { libdeflate_free_compressor(c); }
  };
  thread_local Compressor compressor;
  if (!compressor.c) return zip::deflate_zlib(data);
  std::string out(libdeflate_zlib_compress_bound(compressor.c, data.size()), '\0');
  const std::size_t n =
      libdeflate_zlib_compress(compressor.c, data.data(), data.size(), out.data(), out.size());
  if (n == 0) return zip::deflate_zlib(data);
  out.resize(n);
  return out;
}

}  // namespace pm::pdf
