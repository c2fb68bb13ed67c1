#pragma once
// A usable font face: one face of a font file at one point of its design
// space, with the metrics composition needs and the shaper's prepared data.
// Faces are shared and immutable apart from three values computed on first
// use (coverage, em box, script data).

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/shared.h"
#include "fonts/font_types.h"

// HarfBuzz's objects, kept opaque here.
struct hb_face_t;
struct hb_font_t;

namespace pm {

// The bytes of a whole font file: compiled-in (static) or a shared buffer read
// from a file. Copies share the bytes.
class FontData {
 public:
  FontData() = default;
  static FontData compiled_in(const std::uint8_t* p, std::size_t n);
  static FontData owned(std::vector<std::uint8_t> bytes);
  const std::uint8_t* data() const { return p_; }
  std::size_t size() const { return n_; }
  std::span<const std::uint8_t> bytes() const { return {p_, n_}; }
  bool is_compiled_in() const { return !owned_; }

 private:
  std::shared_ptr<const std::vector<std::uint8_t>> owned_;
  const std::uint8_t* p_ = nullptr;
  std::size_t n_ = 0;
};

enum class FaceSourceKind : std::uint8_t { CompiledIn = 0, NoFile = 1, CataloguedFile = 2, FolderFile = 3 };

struct FaceSource {
  FaceSourceKind kind = FaceSourceKind::CompiledIn;
  std::filesystem::path path;  // for the file kinds
  std::uint8_t flag = 0;
};

class FontFace;
using FaceRef = Shared<FontFace>;

class FontFace {
 public:
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;
  ~FontFace();

  FontData data;
  std::uint32_t face_index = 0;
  FaceSource source;
  std::string family;
  std::string style;
  std::vector<VariationSetting> variations;
  std::vector<int> coords;  // normalised 2.14 values, one per fvar axis
  hb_face_t* shaper_data = nullptr;
  hb_font_t* shaper_instance = nullptr;  // only with variations
  double units_per_em = 1;
  double ascent = 0;
  double descent = 0;
  double cap_height = 0;
  double x_height = 0;
  std::uint32_t face_id = 0;
  float weight = 400;
  bool italic = false;

  // Bit c is set when the character map maps BMP character c to a glyph.
  const std::array<std::uint64_t, 1024>& bmp_coverage() const;
  // (top, bottom) in font units, y up.
  std::pair<double, double> ideographic_em_box() const;
  FontScriptClass script_class() const;
  const std::optional<std::string>& localized_family() const;

  // HarfBuzz font at this face's coordinates, scaled to font units; used by
  // the glyph queries.
  hb_font_t* reader() const { return reader_; }

 private:
  friend FaceRef build_face(FontData, FaceSource, std::uint32_t, std::string, std::string,
                            std::vector<VariationSetting>);
  FontFace() = default;
  hb_font_t* reader_ = nullptr;

  mutable std::once_flag coverage_once_, em_box_once_, script_once_;
  mutable std::array<std::uint64_t, 1024> coverage_{};
  mutable std::pair<double, double> em_box_{};
  mutable FontScriptClass script_class_ = 0;
  mutable std::optional<std::string> localized_family_;
};

// Builds a face from a face of a font file; null when the bytes at that index
// are not a readable font, or a variation value is not a finite number.
FaceRef build_face(FontData data, FaceSource source, std::uint32_t face_index, std::string family,
                   std::string style, std::vector<VariationSetting> variations);

// Comparison form of a style name: its alphanumeric characters, lower-cased.
std::string style_key(std::string_view style);
bool style_is_italic(std::string_view style);
float style_weight(std::string_view style);

// A reference to the face that lives until the process ends.
const FontFace& static_face_ref(const FaceRef& face);

}  // namespace pm
