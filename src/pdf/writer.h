#pragma once
// Our own PDF writer. Objects are numbered as they are made and written with
// a classic cross-reference table and no object streams, so that the steps
// that run on the finished file can patch bytes in place or append updates.
//
// Drawing happens on a page surface in page coordinates: points, origin at
// the top-left corner of the media box, y pointing down. The surface turns
// that into PDF user space.
//
// Threads: pages may be drawn at the same time, each on its own surface;
// making fonts, images and placed documents is safe from any thread. Pages
// are numbered by start_page and joined in that order by finish.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.h"
#include "geom/point.h"
#include "geom/transform.h"

namespace pm::pdf {

using Bytes = std::vector<std::uint8_t>;
using ByteSpan = std::span<const std::uint8_t>;

enum class PdfVersion { V1_4, V1_5, V1_6, V1_7 };
// "PDF 1.4" … "PDF 1.7"
std::string_view pdf_version_name(PdfVersion v);
// "1.4" … "1.7", as written in the header.
std::string_view pdf_version_number(PdfVersion v);

enum class Conformance { None, PdfA2b, PdfX4 };

struct WriterSettings {
  PdfVersion version = PdfVersion::V1_7;
  // PDF/A-2b: XMP metadata, an sRGB output intent, no device CMYK, no
  // encryption; rule violations make finish fail with their list.
  // PDF/X-4: RGB is written as ICC-based sRGB (a DefaultRGB colour space in
  // every page's and form's resources, ICC-tagged images and gradients),
  // the XMP carries the document and version identifiers; a placed page
  // that draws device RGB makes finish fail with the list. The output
  // intent itself is added to the finished file by the export.
  Conformance conformance = Conformance::None;
  bool compress_streams = true;
  bool structure_tree = false;  // StructTreeRoot, MarkInfo and StructParents
};

struct DocInfo {
  std::optional<std::string> title;   // UTF-8
  std::optional<std::string> author;  // UTF-8
  std::string creator;
  std::string producer;
  std::optional<std::int64_t> creation_time;  // seconds since 1970-01-01 UTC; also the modification time
};

// ---- paints -------------------------------------------------------------

struct DeviceColor {
  enum class Space { Gray, Rgb, Cmyk };
  Space space = Space::Rgb;
  std::array<std::uint8_t, 4> c{};  // gray: c[0]; rgb: c[0..2]; cmyk: c[0..3]
  friend bool operator==(const DeviceColor&, const DeviceColor&) = default;
};
struct SeparationColor {
  std::string ink;
  DeviceColor alternate;  // the colour at full tint
  std::uint8_t tint = 255;
  friend bool operator==(const SeparationColor&, const SeparationColor&) = default;
};
// The registration colour: every plate; alternate CMYK 100/100/100/100.
struct RegistrationColor {
  std::uint8_t tint = 255;
  friend bool operator==(const RegistrationColor&, const RegistrationColor&) = default;
};
using PdfColor = std::variant<DeviceColor, SeparationColor, RegistrationColor>;

struct GradientStop {
  float offset = 0;
  std::array<std::uint8_t, 3> rgb{};
  float opacity = 1;
};
// Coordinates in the space current when the paint is used. Colours beyond
// the ends are extended.
struct Gradient {
  enum class Kind { Linear, Radial };
  Kind kind = Kind::Linear;
  Point p0, p1;           // linear: the axis; radial: the two centres
  double r0 = 0, r1 = 0;  // radial only
  std::vector<GradientStop> stops;
};
using Paint = std::variant<PdfColor, Gradient>;

// ---- paths and strokes ---------------------------------------------------

// A path in single precision, as written into content streams.
struct Path {
  enum class Verb : std::uint8_t { Move, Line, Cubic, Close };
  std::vector<Verb> verbs;
  std::vector<std::array<float, 2>> points;  // 1 per move/line, 3 per cubic
  bool empty() const { return verbs.empty(); }
};

enum class FillRule { NonZero, EvenOdd };
enum class LineCap { Butt, Round, Square };
enum class LineJoin { Miter, Round, Bevel };

struct StrokeStyle {
  float width = 1;
  float miter_limit = 10;
  LineCap cap = LineCap::Butt;
  LineJoin join = LineJoin::Miter;
  std::vector<float> dash;  // empty: solid
  float dash_phase = 0;
};

enum class BlendMode {
  Normal,
  Multiply,
  Screen,
  Overlay,
  Darken,
  Lighten,
  ColorDodge,
  ColorBurn,
  HardLight,
  SoftLight,
  Difference,
  Exclusion,
  Hue,
  Saturation,
  Color,
  Luminosity
};
// The PDF name, e.g. "ColorDodge".
std::string_view blend_mode_name(BlendMode m);

// ---- resources -------------------------------------------------------------

// Handles to objects made by a PdfDocument; each is written once however
// often it is drawn. A handle is only valid with the document that made it.
struct FontRef {
  std::uint32_t index = 0;
  friend bool operator==(const FontRef&, const FontRef&) = default;
};
struct ImageRef {
  std::uint32_t index = 0;
  friend bool operator==(const ImageRef&, const ImageRef&) = default;
};
// An opened existing PDF whose pages can be drawn.
struct ForeignPdfRef {
  std::uint32_t index = 0;
  friend bool operator==(const ForeignPdfRef&, const ForeignPdfRef&) = default;
};

struct FontVariation {
  std::uint32_t tag = 0;  // OpenType axis tag, e.g. 'wght'
  float value = 0;
};

// A glyph of a run: its id in the font, its advance in units of the font
// size (1 = one em) and the byte range of the run's text it stands for.
// Glyphs that stand for the same range share it.
struct RunGlyph {
  std::uint32_t gid = 0;
  float advance = 0;
  float dx = 0, dy = 0;  // offsets in units of the font size, y up
  std::uint32_t text_begin = 0;
  std::uint32_t text_end = 0;
};

// Marked content identifiers are numbered per page.
struct MarkedContentRef {
  std::uint32_t page = 0;
  std::uint32_t mcid = 0;
  friend bool operator==(const MarkedContentRef&, const MarkedContentRef&) = default;
};

struct StructElement {
  std::string type;  // "Document", "P", "H1" … "H6", "BlockQuote", "Figure"
  std::optional<std::string> title;
  std::optional<std::string> alt;
  std::vector<std::variant<StructElement, MarkedContentRef>> kids;
};

struct OutlineEntry {
  std::string title;
  std::uint32_t page = 0;  // 0-based PDF page
  Point at;                // page coordinates (y down)
  std::vector<OutlineEntry> children;
};

struct LinkAnnotation {
  Rect rect;  // page coordinates (y down)
  struct PageTarget {
    std::uint32_t page = 0;
    Point at;
  };
  std::variant<std::string, PageTarget> target;  // URI or a page of this file
};

struct PageSettings {
  double width = 612, height = 792;  // the media box
  std::optional<Rect> trim_box;      // page coordinates (y down)
  std::optional<Rect> bleed_box;
};

// ---- the page surface --------------------------------------------------------

// Everything pushed is popped by pop(), last first: transforms, clips,
// groups, masks and marked content share one stack.
class PageSurface {
 public:
  virtual ~PageSurface() = default;

  virtual void push_transform(const Affine& m) = 0;
  virtual void push_clip(const Path& path, FillRule rule) = 0;
  // Transparency groups: what is drawn until the matching pop is composited
  // as one. An opacity group is painted at `opacity`; a blend group with the
  // blend mode; an isolated group on a transparent backdrop.
  virtual void push_opacity_group(float opacity) = 0;
  virtual void push_blend_group(BlendMode mode) = 0;
  virtual void push_isolated_group() = 0;
  // A luminosity soft mask: `draw_mask` draws the mask's content on a
  // surface of its own (black outside what it draws); what follows until
  // the matching pop is masked by it.
  virtual void push_luminosity_mask(const std::function<void(PageSurface&)>& draw_mask) = 0;
  // Marked content. An artifact with an optional type ("Page", "Layout", …);
  // a tagged span returns its identifier for the structure tree.
  virtual void push_artifact(std::optional<std::string_view> type) = 0;
  virtual MarkedContentRef push_tagged_span(std::string_view tag = "Span") = 0;
  virtual void pop() = 0;

  // The fill and stroke used by the drawing calls; none leaves that part
  // out. Opacities are constant alphas of the fill and the stroke.
  virtual void set_fill(std::optional<Paint> paint, float opacity = 1) = 0;
  virtual void set_stroke(std::optional<Paint> paint, const StrokeStyle& style, float opacity = 1) = 0;

  virtual void draw_path(const Path& path, FillRule rule = FillRule::NonZero) = 0;
  // A run of glyphs of one font at `size` points from `origin` along the
  // baseline, with the current fill and stroke. `text` is the Unicode text
  // the run stands for (UTF-8); each glyph names its range of it, which
  // becomes the font's Unicode map or, where that cannot hold it, an actual
  // text span.
  virtual void draw_glyphs(FontRef font, float size, Point origin, std::span<const RunGlyph> glyphs,
                           std::string_view text) = 0;
  // The image filling `rect` (its top-left pixel at the rect's top-left).
  virtual void draw_image(ImageRef image, const Rect& rect) = 0;
  // A page of a placed PDF as vector content with its own resources, scaled
  // so that its extent fills (0,0)–(width,height).
  virtual void draw_pdf_page(ForeignPdfRef pdf, std::uint32_t page, double width, double height) = 0;
};

// ---- the document ----------------------------------------------------------

struct ForeignPdfInfo {
  ForeignPdfRef ref;
  // The header's version as major*10+minor (17 for "%PDF-1.7", 20 for 2.0).
  int version = 0;
  std::uint32_t page_count = 0;
};

class PdfDocument {
 public:
  explicit PdfDocument(const WriterSettings& settings);
  ~PdfDocument();
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  const WriterSettings& settings() const;
  void set_info(const DocInfo& info);
  void set_outline(std::vector<OutlineEntry> outline);
  void set_structure_tree(StructElement root);

  // Pages: start_page reserves the page's number (0, 1, …); the surface it
  // returns belongs to that page until finish_page. Several pages may be
  // open at once, on different threads.
  std::uint32_t start_page(const PageSettings& page);
  PageSurface& page_surface(std::uint32_t page);
  void add_annotation(std::uint32_t page, LinkAnnotation link);
  void finish_page(std::uint32_t page);

  // Resources. Errors carry a short reason.
  Result<FontRef> make_font(ByteSpan font_bytes, std::uint32_t face_index,
                            std::span<const FontVariation> variations);
  Result<ImageRef> image_from_jpeg(ByteSpan bytes, bool interpolate = true);
  Result<ImageRef> image_from_png(ByteSpan bytes, bool interpolate = true);
  Result<ImageRef> image_from_gif(ByteSpan bytes, bool interpolate = true);
  Result<ImageRef> image_from_webp(ByteSpan bytes, bool interpolate = true);
  // 8-bit RGBA rows, not premultiplied; an alpha that is not all 255
  // becomes a soft mask.
  Result<ImageRef> image_from_rgba(std::uint32_t width, std::uint32_t height, ByteSpan rgba);
  // 8-bit CMYK rows with an optional 8-bit alpha plane.
  Result<ImageRef> image_from_cmyk(std::uint32_t width, std::uint32_t height, ByteSpan cmyk,
                                   std::optional<ByteSpan> alpha);
  // `name` names the file in messages. `srgb_content` says that its device
  // RGB means sRGB (a drawing this program converted to PDF), so that a
  // PDF/X-4 file may mark it as such instead of refusing it.
  Result<ForeignPdfInfo> open_pdf(ByteSpan bytes, std::string_view name = {}, bool srgb_content = false);

  // Writes the whole file. Fails with the writer's diagnostic (for PDF/A-2b,
  // the list of rule violations).
  Result<Bytes> finish();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace pm::pdf
