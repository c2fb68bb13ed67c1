#include "color/ase.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "base/strings.h"
#include "base/utf8.h"

namespace pm {

namespace {

constexpr std::string_view kEndsEarly = "the file ends early";
constexpr std::string_view kNotAse = "not a swatch exchange file";
constexpr std::uint16_t kColorEntry = 0x0001;

// A bounds-checked big-endian reader over one span.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> b) : b_(b) {}
  std::size_t left() const { return b_.size() - pos_; }
  bool u16(std::uint16_t& v) {
    if (left() < 2) return false;
    v = static_cast<std::uint16_t>(b_[pos_] << 8 | b_[pos_ + 1]);
    pos_ += 2;
    return true;
  }
  bool u32(std::uint32_t& v) {
    if (left() < 4) return false;
    v = static_cast<std::uint32_t>(b_[pos_]) << 24 | static_cast<std::uint32_t>(b_[pos_ + 1]) << 16 |
        static_cast<std::uint32_t>(b_[pos_ + 2]) << 8 | b_[pos_ + 3];
    pos_ += 4;
    return true;
  }
  bool f32(float& v) {
    std::uint32_t u;
    if (!u32(u)) return false;
    v = std::bit_cast<float>(u);
    return true;
  }
  bool bytes(std::size_t n, std::span<const std::uint8_t>& out) {
    if (left() < n) return false;
    out = b_.subspan(pos_, n);
    pos_ += n;
    return true;
  }

 private:
  std::span<const std::uint8_t> b_;
  std::size_t pos_ = 0;
};

// A lone surrogate becomes U+FFFD, or with `as_given` the three bytes that
// would encode it (no UTF-8, so that the name stays apart from one holding
// U+FFFD until the load mends it).
std::string utf16_to_utf8(const std::vector<std::uint16_t>& units, bool as_given) {
  std::string out;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const std::uint16_t u = units[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      utf8::append(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF && as_given) {
      out += static_cast<char>(0xE0 | (u >> 12));
      out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (u & 0x3F));
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      utf8::append(out, utf8::kReplacement);
    } else {
      utf8::append(out, u);
    }
  }
  return out;
}

// One colour entry; an unknown model gives no swatch.
Result<std::optional<Swatch>> read_entry(std::span<const std::uint8_t> content, std::string* given) {
  Reader r(content);
  std::uint16_t count;
  if (!r.u16(count)) return Err(kEndsEarly);
  std::vector<std::uint16_t> units(count);
  for (std::uint16_t& u : units)
    if (!r.u16(u)) return Err(kEndsEarly);
  while (!units.empty() && units.back() == 0) units.pop_back();
  std::span<const std::uint8_t> model;
  if (!r.bytes(4, model)) return Err(kEndsEarly);
  const std::string_view m(reinterpret_cast<const char*>(model.data()), 4);
  std::size_t n;
  if (m == "CMYK")
    n = 4;
  else if (m == "RGB ")
    n = 3;
  else if (m == "LAB ")
    n = 3;
  else if (m == "Gray")
    n = 1;
  else
    return std::optional<Swatch>();
  float v[4] = {};
  for (std::size_t i = 0; i < n; ++i)
    if (!r.f32(v[i])) return Err(kEndsEarly);
  std::uint16_t type = 0;
  (void)r.u16(type);  // optional: absent means process
  // A colour that is not a number could never be saved with a document.
  std::string name = utf16_to_utf8(units, false);
  if (given) *given = utf16_to_utf8(units, true);
  auto finite = [](std::initializer_list<float> fs) {
    return std::all_of(fs.begin(), fs.end(), [](float f) { return std::isfinite(f); });
  };
  auto not_finite = [&] { return Err(cat("the colour of \"", name, "\" is not a finite number")); };
  if (!finite({v[0], v[1], v[2], v[3]})) return not_finite();
  Color color;
  if (m == "CMYK") {
    color = Cmyk{v[0], v[1], v[2], v[3]};
  } else if (m == "RGB ") {
    color = Rgb{v[0], v[1], v[2]};
  } else if (m == "LAB ") {
    Rgb3 rgb = lab_to_srgb(v[0] * 100, v[1], v[2]);
    if (!finite({rgb[0], rgb[1], rgb[2]})) return not_finite();  // lightness beyond the float range
    color = Rgb{rgb[0], rgb[1], rgb[2]};
  } else {
    color = Gray{1 - v[0]};
  }
  return std::optional<Swatch>(Swatch{std::move(name),
                                      SwatchColor{color, type == 1 ? ColorType::Spot : ColorType::Process},
                                      false, true, false});
}

void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}
void put_f32(std::vector<std::uint8_t>& out, float f) { put32(out, std::bit_cast<std::uint32_t>(f)); }

// UTF-16 units of a name, at most 65534 of them so that the count with its
// terminating zero fits the 16-bit field; a surrogate pair is never split.
std::vector<std::uint16_t> name_units(std::string_view name) {
  constexpr std::size_t kMax = 0xFFFE;
  std::vector<std::uint16_t> units;
  for (auto [offset, cp] : utf8::chars(name)) {
    (void)offset;
    if (cp >= 0x10000) {
      if (units.size() + 2 > kMax) break;
      const char32_t v = cp - 0x10000;
      units.push_back(static_cast<std::uint16_t>(0xD800 + (v >> 10)));
      units.push_back(static_cast<std::uint16_t>(0xDC00 + (v & 0x3FF)));
    } else {
      if (units.size() + 1 > kMax) break;
      units.push_back(static_cast<std::uint16_t>(cp));
    }
  }
  return units;
}

}  // namespace

Result<std::vector<Swatch>> read_ase_swatches(std::span<const std::uint8_t> bytes,
                                              std::vector<std::string>* given_names) {
  if (given_names) given_names->clear();
  if (bytes.size() < 4) return Err(kEndsEarly);
  if (std::memcmp(bytes.data(), "ASEF", 4) != 0) return Err(kNotAse);
  Reader r(bytes.subspan(4));
  std::uint32_t version, blocks;
  if (!r.u32(version) || !r.u32(blocks)) return Err(kEndsEarly);
  std::vector<Swatch> out;
  // Each block takes at least six bytes, which bounds what a bogus count can
  // make us reserve.
  out.reserve(std::min<std::size_t>(blocks, r.left() / 6));
  for (std::uint32_t i = 0; i < blocks; ++i) {
    std::uint16_t type;
    std::uint32_t length;
    std::span<const std::uint8_t> content;
    if (!r.u16(type) || !r.u32(length) || !r.bytes(length, content)) return Err(kEndsEarly);
    if (type != kColorEntry) continue;
    std::string given;
    std::optional<Swatch> s = PM_TRY(read_entry(content, given_names ? &given : nullptr));
    if (!s) continue;
    out.push_back(std::move(*s));
    if (given_names) given_names->push_back(std::move(given));
  }
  return out;
}

std::vector<std::uint8_t> write_ase_swatches(std::span<const Swatch> swatches) {
  std::vector<const Swatch*> chosen;
  for (const Swatch& s : swatches)
    if (std::holds_alternative<SwatchColor>(s.value) && !s.locked && !s.hidden) chosen.push_back(&s);
  std::vector<std::uint8_t> out{'A', 'S', 'E', 'F'};
  put16(out, 1);
  put16(out, 0);
  put32(out, static_cast<std::uint32_t>(chosen.size()));
  for (const Swatch* s : chosen) {
    const SwatchColor& sc = std::get<SwatchColor>(s->value);
    std::vector<std::uint8_t> content;
    const std::vector<std::uint16_t> units = name_units(s->name);
    put16(content, static_cast<std::uint16_t>(units.size() + 1));
    for (std::uint16_t u : units) put16(content, u);
    put16(content, 0);
    if (const Rgb* c = std::get_if<Rgb>(&sc.color)) {
      content.insert(content.end(), {'R', 'G', 'B', ' '});
      for (float f : {c->r, c->g, c->b}) put_f32(content, f);
    } else if (const Cmyk* k = std::get_if<Cmyk>(&sc.color)) {
      content.insert(content.end(), {'C', 'M', 'Y', 'K'});
      for (float f : {k->c, k->m, k->y, k->k}) put_f32(content, f);
    } else {
      content.insert(content.end(), {'G', 'r', 'a', 'y'});
      put_f32(content, 1 - std::get<Gray>(sc.color).k);
    }
    put16(content, sc.color_type == ColorType::Spot ? 1 : 2);
    put16(out, kColorEntry);
    put32(out, static_cast<std::uint32_t>(content.size()));
    out.insert(out.end(), content.begin(), content.end());
  }
  return out;
}

}  // namespace pm
