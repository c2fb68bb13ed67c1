#include "images/eps.h"

#include <charconv>
#include <cmath>
#include <string>

#include "base/utf8.h"
#include "doc/text/text_unicode.h"
#include "images/png_write_p.h"
#include "images/sniff.h"

namespace pm {

namespace {

constexpr std::uint8_t kDosSignature[] = {0xC5, 0xD0, 0xD3, 0xC6};

bool has_dos_signature(ByteView b) {
  return b.size() >= 4 && std::equal(std::begin(kDosSignature), std::end(kDosSignature), b.begin());
}

// A plain decimal number: sign, digits with at most one point (at least one
// digit), an optional exponent. Words such as inf and nan are not numbers: a
// box must be finite to be placed.
std::optional<double> parse_decimal(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t digits = 0, points = 0;
  for (; i < s.size(); ++i) {
    if (s[i] >= '0' && s[i] <= '9')
      ++digits;
    else if (s[i] == '.' && points == 0)
      ++points;
    else
      break;
  }
  if (digits == 0) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t exp = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) ++exp;
    if (exp == 0) return std::nullopt;
  }
  if (i != s.size()) return std::nullopt;
  std::string_view body = s;
  if (!body.empty() && body.front() == '+') body.remove_prefix(1);
  double v = 0;
  auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), v);
  if (ec == std::errc::result_out_of_range) return std::nullopt;  // 1e999 is not a usable size either
  if (ec != std::errc() || end != body.data() + body.size()) return std::nullopt;
  return v;
}

std::uint32_t placeholder_side(double points) {
  double px = std::round(2.0 * points);
  if (!(px >= 2.0)) return 2;  // also catches NaN
  return px > 4000.0 ? 4000 : static_cast<std::uint32_t>(px);
}

}  // namespace

bool is_eps(ByteView b) {
  if (b.size() < 4) return false;
  if (has_dos_signature(b)) return true;
  if (b.size() < 10 || !starts_with(b, "%!PS-Adobe")) return false;
  std::string head = utf8::sanitize(as_chars(b.first(std::min<std::size_t>(b.size(), 64))));
  return head.find("EPSF") != std::string::npos;
}

std::optional<EpsBox> find_bounding_box_line(std::string_view text, std::string_view prefix) {
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t nl = text.find('\n', start);
    std::string_view line =
        text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.substr(0, prefix.size()) == prefix) {
      std::string_view rest = line.substr(prefix.size());
      std::vector<double> nums;
      std::size_t o = 0, word = std::string_view::npos;
      auto finish = [&](std::size_t end) {
        if (word == std::string_view::npos) return;
        if (auto v = parse_decimal(rest.substr(word, end - word))) nums.push_back(*v);
        word = std::string_view::npos;
      };
      while (o < rest.size()) {
        utf8::Decoded d = utf8::decode(rest, o);
        if (is_unicode_white_space(d.cp))
          finish(o);
        else if (word == std::string_view::npos)
          word = o;
        o += d.size;
      }
      finish(rest.size());
      if (nums.size() == 4 && nums[0] < nums[2] && nums[1] < nums[3])
        return EpsBox{nums[0], nums[1], nums[2], nums[3]};
    }
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return std::nullopt;
}

std::optional<EpsBox> eps_bounding_box(ByteView b) {
  ByteView text = b;
  if (has_dos_signature(b)) {
    text = {};
    const auto off = read<std::uint32_t>(b, 4, ByteOrder::Little),
               len = read<std::uint32_t>(b, 8, ByteOrder::Little);
    if (off && len) text = read_bytes(b, *off, *len).value_or(ByteView{});
  }
  std::string s = utf8::sanitize(as_chars(text.first(std::min<std::size_t>(text.size(), 65536))));
  if (auto box = find_bounding_box_line(s, "%%HiResBoundingBox:")) return box;
  return find_bounding_box_line(s, "%%BoundingBox:");
}

std::optional<EpsPreview> eps_preview(ByteView b) {
  auto box = eps_bounding_box(b);
  if (!box) return std::nullopt;
  EpsPreview out;
  out.width = (*box)[2] - (*box)[0];
  out.height = (*box)[3] - (*box)[1];
  // Huge finite corners can still differ by more than a double holds.
  if (!std::isfinite(out.width) || !std::isfinite(out.height)) return std::nullopt;
  const auto off = read<std::uint32_t>(b, 20, ByteOrder::Little),
             len = read<std::uint32_t>(b, 24, ByteOrder::Little);
  if (has_dos_signature(b) && off && len && *off != 0 && *len != 0) {
    if (const auto preview = read_bytes(b, *off, *len)) {
      ByteView tiff = *preview;
      if (image_pixel_size(tiff)) {
        out.bytes.assign(tiff.begin(), tiff.end());
        return out;
      }
    }
  }
  const std::uint32_t w = placeholder_side(out.width), h = placeholder_side(out.height);
  std::vector<std::uint8_t> rgba(std::size_t{w} * h * 4);
  for (std::size_t i = 0; i < rgba.size(); i += 4)
    rgba[i] = rgba[i + 1] = rgba[i + 2] = 228, rgba[i + 3] = 255;
  auto line = [&](std::uint32_t x, std::uint32_t y) {
    std::uint8_t* p = &rgba[(std::size_t{y} * w + x) * 4];
    p[0] = p[1] = p[2] = 150;
  };
  const std::uint32_t n = std::max(w, h);
  for (std::uint32_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / n;
    std::uint32_t x = std::min(static_cast<std::uint32_t>(t * w), w - 1);
    std::uint32_t y = std::min(static_cast<std::uint32_t>(t * h), h - 1);
    line(x, y);
    line(x, h - 1 - y);
  }
  for (std::uint32_t x = 0; x < w; ++x) line(x, 0), line(x, h - 1);
  for (std::uint32_t y = 0; y < h; ++y) line(0, y), line(w - 1, y);
  std::string error;
  if (!codec::write_png_rgba(rgba.data(), w, h, codec::PngSpeed::Fast, out.bytes, error)) return std::nullopt;
  return out;
}

}  // namespace pm
