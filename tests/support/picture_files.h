#pragma once
// Small pictures whose structure holds but whose pixels are placeholders
// (checksums and entropy-coded data are not real), each whole and in the
// damaged forms a reader must not read past: an end mark missing, a length
// or a stated size that lies, a file cut short.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pm::test::pictures {

inline void put_be(std::string& s, std::uint64_t v, int n) {
  for (int i = n - 1; i >= 0; --i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
inline void put_le(std::string& s, std::uint64_t v, int n) {
  for (int i = 0; i < n; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

inline std::string png_chunk(std::string_view type, std::string_view data) {
  std::string c;
  put_be(c, data.size(), 4);
  c += type;
  c += data;
  c += "crc!";
  return c;
}
inline std::string png_start(std::uint32_t w, std::uint32_t h) {
  std::string ihdr;
  put_be(ihdr, w, 4);
  put_be(ihdr, h, 4);
  ihdr += std::string("\x08\x02\0\0\0", 5);
  // The pixel data opens with a zlib header, as every PNG's does.
  return "\x89PNG\r\n\x1a\n" + png_chunk("IHDR", ihdr) +
         png_chunk("IDAT", "\x78\x9c" + std::string(38, '\x5a'));
}
inline std::string png(std::uint32_t w, std::uint32_t h) { return png_start(w, h) + png_chunk("IEND", ""); }
// A chunk whose length no PNG may have.
inline std::string png_false_length(std::uint32_t w, std::uint32_t h) {
  return png_start(w, h) + std::string("\xFF\xFF\xFF\xFF", 4) + "IDAT";
}

inline std::string jpeg_without_eoi(std::uint32_t w, std::uint32_t h) {
  std::string j = "\xFF\xD8";
  j += std::string("\xFF\xE0\0\x10JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 18);
  j += std::string("\xFF\xDB\0\x43\0", 5) + std::string(64, '\x01');  // one quantisation table
  std::string sof = std::string("\xFF\xC0\0\x11\x08", 5);
  put_be(sof, h, 2);
  put_be(sof, w, 2);
  sof += std::string("\x03\x01\x11\0\x02\x11\0\x03\x11\0", 10);
  j += sof;
  j += std::string("\xFF\xDA\0\x0C\x03\x01\0\x02\0\x03\0\0\x3F\0", 14);
  for (int i = 0; i < 64; ++i) j.push_back(static_cast<char>(0x41 + i % 20));
  j += std::string("\xFF\0", 2);  // a stuffed 0xFF
  j += std::string(8, '\x42');
  return j;
}
inline std::string jpeg(std::uint32_t w, std::uint32_t h) { return jpeg_without_eoi(w, h) + "\xFF\xD9"; }

// One image of w × h with a two-colour table; `whole` false stops in the
// middle of its data.
inline std::string gif_without_trailer(std::uint16_t w, std::uint16_t h, bool whole = true) {
  std::string g = "GIF89a";
  put_le(g, w, 2);
  put_le(g, h, 2);
  g += std::string("\x80\0\0", 3);
  g += std::string("\0\0\0\xFF\xFF\xFF", 6);
  g += std::string("\x21\xF9\x04\0\0\0\0\0", 8);  // a graphic control extension
  g += ",";
  put_le(g, 0, 2);
  put_le(g, 0, 2);
  put_le(g, w, 2);
  put_le(g, h, 2);
  g += std::string("\0\x02", 2);
  std::string data(200, '\x44');
  if (!whole) return g + "\xC8" + data.substr(0, 90);
  return g + "\xC8" + data + std::string("\x10", 1) + std::string(16, '\x44') + std::string("\0", 1);
}
inline std::string gif(std::uint16_t w, std::uint16_t h) { return gif_without_trailer(w, h) + ";"; }

// A 24-bit BMP whose header states `stated` bytes (its true size when 0).
inline std::string bmp(std::int32_t w, std::int32_t h, std::uint32_t stated = 0) {
  const std::uint32_t stride = (static_cast<std::uint32_t>(w) * 3 + 3) / 4 * 4;
  const std::uint32_t size = 54 + stride * static_cast<std::uint32_t>(h);
  std::string b = "BM";
  put_le(b, stated ? stated : size, 4);
  put_le(b, 0, 4);
  put_le(b, 54, 4);
  put_le(b, 40, 4);
  put_le(b, static_cast<std::uint32_t>(w), 4);
  put_le(b, static_cast<std::uint32_t>(h), 4);
  put_le(b, 1, 2);
  put_le(b, 24, 2);
  for (int i = 0; i < 6; ++i) put_le(b, 0, 4);
  b += std::string(stride * static_cast<std::uint32_t>(h), '\x7f');
  return b;
}

// A lossless WebP of w × h whose RIFF header states `stated` bytes (its
// true size when 0).
inline std::string webp(std::uint32_t w, std::uint32_t h, std::uint32_t stated = 0) {
  std::string vp8l = "\x2f";
  put_le(vp8l, (w - 1) | ((h - 1) << 14), 4);
  vp8l += std::string(27, '\x33');
  std::string body = "WEBPVP8L";
  put_le(body, vp8l.size(), 4);
  body += vp8l;
  if (vp8l.size() & 1) body.push_back('\0');
  std::string r = "RIFF";
  put_le(r, stated ? stated - 8 : body.size(), 4);
  return r + body;
}

// A little-endian TIFF of w × h grey pixels: its directory first, then its
// strip of pixels last.
inline std::string tiff(std::uint16_t w, std::uint16_t h) {
  struct Tag {
    std::uint16_t tag, type;
    std::uint32_t value;
  };
  const std::uint32_t entries = 8;
  const std::uint32_t data_at = 8 + 2 + entries * 12 + 4;
  const std::vector<Tag> tags = {{256, 3, w}, {257, 3, h},       {258, 3, 8}, {259, 3, 1},
                                 {262, 3, 1}, {273, 4, data_at}, {278, 3, h}, {279, 4, std::uint32_t{w} * h}};
  std::string t = std::string("II*\0", 4);
  put_le(t, 8, 4);
  put_le(t, entries, 2);
  for (const Tag& tag : tags) {
    put_le(t, tag.tag, 2);
    put_le(t, tag.type, 2);
    put_le(t, 1, 4);
    put_le(t, tag.value, 4);
  }
  put_le(t, 0, 4);
  return t + std::string(std::size_t{w} * h, '\x60');
}

// Headers claiming the most (lengths of 2^31, sides of 2^31 - 1, offsets at
// 4 GiB, no end mark), or starting a picture that holds none: what a reader
// of each must refuse on its first bytes, or cut, however much follows.
struct Head {
  std::string name, bytes;
  bool kept;  // a small picture is kept (cut and named); otherwise refused
};

inline std::string bmp_header(std::uint32_t w, std::uint32_t h, std::uint16_t bits, std::uint32_t compression,
                              std::uint32_t image_size, std::uint32_t stated) {
  std::string b = "BM";
  put_le(b, stated, 4);
  put_le(b, 0, 4);
  put_le(b, 54, 4);
  put_le(b, 40, 4);
  put_le(b, w, 4);
  put_le(b, h, 4);
  put_le(b, 1, 2);
  put_le(b, bits, 2);
  put_le(b, compression, 4);
  put_le(b, image_size, 4);
  for (int i = 0; i < 4; ++i) put_le(b, 0, 4);
  return b;
}

// One little-endian directory entry of a classic TIFF.
inline void put_tiff_entry(std::string& t, std::uint16_t tag, std::uint16_t type, std::uint32_t count,
                           std::uint32_t value) {
  put_le(t, tag, 2);
  put_le(t, type, 2);
  put_le(t, count, 4);
  put_le(t, value, 4);
}

// A TIFF of 4 × 3 whose entry `tag` (type LONG) holds `count` values at
// `at`; any other tag is added, a strip's or tile's replaces the strip's.
inline std::string tiff_pointing(std::uint16_t tag, std::uint32_t count, std::uint32_t at,
                                 std::uint32_t next = 0) {
  struct Tag {
    std::uint16_t tag, type;
    std::uint32_t count, value;
  };
  std::vector<Tag> tags = {{256, 3, 1, 4}, {257, 3, 1, 3}, {258, 3, 1, 8}, {259, 3, 1, 1}, {262, 3, 1, 1}};
  const bool tiles = tag == 324;
  if (tiles) {
    tags.push_back({322, 3, 1, 16});
    tags.push_back({323, 3, 1, 16});
  }
  const std::uint32_t entries = static_cast<std::uint32_t>(tags.size()) + 4;
  const std::uint32_t data_at = 8 + 2 + entries * 12 + 4;
  if (tag == 273 || tiles) {
    tags.push_back({tag, 4, count, at});
  } else {
    tags.push_back({273, 4, 1, data_at});
  }
  tags.push_back({278, 3, 1, 3});
  tags.push_back({static_cast<std::uint16_t>(tiles ? 325 : 279), 4, 1, 12});
  if (tag != 273 && !tiles) {
    tags.push_back({tag, 4, count, at});
  } else {
    tags.push_back({305, 2, 4, 0x00434241});  // a short software name, inline
  }
  std::string t = std::string("II*\0", 4);
  put_le(t, 8, 4);
  put_le(t, entries, 2);
  for (const Tag& e : tags) put_tiff_entry(t, e.tag, e.type, e.count, e.value);
  put_le(t, next, 4);
  return t + std::string(12, '\x60');
}

// A classic TIFF of one entry, its one value of a type that does not fit
// inline (RATIONAL, LONG8, DOUBLE, IFD8) lying at `at`, far past the file.
inline std::string tiff_side_out_of_line(std::uint16_t tag, std::uint16_t type, std::uint32_t at) {
  std::string t = std::string("II*\0", 4);
  put_le(t, 8, 4);
  put_le(t, 1, 2);
  put_tiff_entry(t, tag, type, 1, at);
  return t + std::string(4, '\0');
}

// A sound TIFF of 4 × 3 whose SubIFD array names `n` one-entry directories,
// each naming the same array again: each directory is walked once and the
// array read a bounded number of times, not n × n.
inline std::string tiff_shared_subifds(std::uint32_t n) {
  const auto array_at = static_cast<std::uint32_t>(tiff_pointing(330, n, 0).size());
  const std::uint32_t dirs_at = array_at + 4 * n;
  std::string t = tiff_pointing(330, n, array_at);
  for (std::uint32_t i = 0; i < n; ++i) put_le(t, dirs_at + i * 18, 4);
  for (std::uint32_t i = 0; i < n; ++i) {
    put_le(t, 1, 2);
    put_tiff_entry(t, 330, 4, n, array_at);
    put_le(t, 0, 4);
  }
  return t;
}

inline std::vector<Head> hostile_heads() {
  const std::string sig = "\x89PNG\r\n\x1a\n";
  std::string text_first = sig;
  put_be(text_first, 0x7FFFFFFF, 4);
  text_first += "tEXtComment";
  std::string huge_ihdr;
  put_be(huge_ihdr, 0x7FFFFFFF, 4);
  put_be(huge_ihdr, 0x7FFFFFFF, 4);
  huge_ihdr += std::string("\x08\x02\0\0\0", 5);
  std::string header_only;
  put_be(header_only, 6, 4);
  put_be(header_only, 4, 4);
  header_only += std::string("\x08\x02\0\0\0", 5);
  std::string jpeg_scan_first = "\xFF\xD8";
  jpeg_scan_first += std::string("\xFF\xDA\0\x08\x01\x01\0\0\x3F\0", 10);
  std::string gif_huge = "GIF89a";
  put_le(gif_huge, 0xFFFF, 2);
  put_le(gif_huge, 0xFFFF, 2);
  gif_huge += std::string("\0\0\0", 3);
  std::string gif_no_image = "GIF89a";
  put_le(gif_no_image, 5, 2);
  put_le(gif_no_image, 5, 2);
  gif_no_image += std::string("\0\0\0", 3);
  gif_no_image += std::string("\x21\xF9\x04\0\0\0\0\0", 8);
  std::string webp_chunk = "RIFF";
  put_le(webp_chunk, 0xFFFFFFF0, 4);
  webp_chunk += "WEBPVP8 ";
  put_le(webp_chunk, 0x80000000u, 4);
  webp_chunk += std::string(10, '\x33');
  // Chunks whose pixel data the zeros that follow would be.
  std::string idat_of_zeros = sig + png_chunk("IHDR", header_only);
  put_be(idat_of_zeros, 200u << 20, 4);
  idat_of_zeros += "IDAT";
  // At the most pixels drawn, a sound zlib header, then zeros.
  std::string most_pixels;
  put_be(most_pixels, 16384, 4);
  put_be(most_pixels, 8192, 4);
  most_pixels += std::string("\x08\x06\0\0\0", 5);
  std::string deflate_of_zeros = sig + png_chunk("IHDR", most_pixels);
  put_be(deflate_of_zeros, 200u << 20, 4);
  deflate_of_zeros += std::string("IDAT\x78\x9C", 6) + std::string(8, '\0');
  std::string vp8l_of_zeros = "RIFF";
  put_le(vp8l_of_zeros, (200u << 20) + 12, 4);
  vp8l_of_zeros += "WEBPVP8L";
  put_le(vp8l_of_zeros, 200u << 20, 4);
  std::string psd = "8BPS";
  put_be(psd, 1, 2);
  psd += std::string(6, '\0');
  put_be(psd, 3, 2);
  put_be(psd, 0x7FFFFFFF, 4);
  put_be(psd, 0x7FFFFFFF, 4);
  put_be(psd, 8, 2);
  put_be(psd, 3, 2);
  // Sides the program could hold, past the 30,000 a PSD (not a PSB) has.
  std::string psd_wide = psd.substr(0, 14);
  put_be(psd_wide, 100, 4);
  put_be(psd_wide, 40000, 4);
  psd_wide += psd.substr(22);
  return {
      {"text-first.png", text_first, false},
      {"sides-2g.png", sig + png_chunk("IHDR", huge_ihdr) + png_chunk("IDAT", "x"), false},
      {"header-alone.png", sig + png_chunk("IHDR", header_only), false},
      {"idat-of-zeros.png", idat_of_zeros, false},
      {"deflate-of-zeros.png", deflate_of_zeros, false},
      {"scan-first.jpg", jpeg_scan_first, false},
      {"frame-65535.jpg", jpeg_without_eoi(65535, 65535), false},
      {"sides-2g.gif", gif_huge, false},
      {"no-image.gif", gif_no_image, false},
      {"sides-2g.bmp", bmp_header(0x7FFFFFFF, 0x7FFFFFFF, 24, 0, 0, 0xFFFFFFFF), false},
      {"sides-65535.bmp", bmp_header(65535, 65535, 24, 0, 0, 0xFFFFFFFF), false},
      {"jpeg-inside.bmp", bmp_header(16, 16, 24, 4, 0, 54), false},
      {"rle8-4gib.bmp", bmp_header(16, 16, 8, 1, 0xFFFFFFF0, 0xFFFFFFF0) + std::string(1024, '\0'), true},
      {"first-ifd-4gib.tif", std::string("II*\0\xF0\xFF\xFF\xFF", 8), false},
      {"next-ifd-4gib.tif", tiff_pointing(270, 1, 0, 0xFFFFFFF0), false},
      {"strip-4gib.tif", tiff_pointing(273, 1, 0xFFFFFF00), false},
      {"tile-4gib.tif", tiff_pointing(324, 1, 0xFFFFFF00), false},
      {"values-4gib.tif", tiff_pointing(270, 64, 0xFFFFFF00), false},
      {"subifds-2p30.tif", tiff_pointing(330, 1u << 30, 200), false},
      {"chunk-2gib.webp", webp_chunk, false},
      {"vp8l-of-zeros.webp", vp8l_of_zeros, false},
      {"sides-2g.psd", psd, false},
      {"sides-40000.psd", psd_wide, false},
      {"width-long8-4gib.tif", tiff_side_out_of_line(256, 16, 0xFFFFFF00), false},
      {"height-double-4gib.tif", tiff_side_out_of_line(257, 12, 0xFFFFFF00), false},
      {"width-ifd8-4gib.tif", tiff_side_out_of_line(256, 18, 0xFFFFFF00), false},
      // Found by fuzz/picture_fuzz.cpp (tests/data/images/fuzz/).
      {"height-rational-2gib.tif", tiff_side_out_of_line(257, 5, 0x74650000), false},
      {"page.pdf", "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n", false},
      {"drawing.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\">", false},
  };
}

}  // namespace pm::test::pictures
