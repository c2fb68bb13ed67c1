#pragma once
// A page surface that records what is drawn on it, for tests of the drawing
// routines without a writer: every call becomes an Op, and trace() gives a
// short text per op for compact comparisons.

#include <cstdio>
#include <string>
#include <variant>
#include <vector>

#include "pdf/writer.h"

namespace pm::pdf::test {

struct Op {
  enum class Kind {
    Transform,
    Clip,
    Opacity,
    Blend,
    Isolated,
    Mask,
    Artifact,
    Span,
    Pop,
    Draw,
    Glyphs,
    Image,
    PdfPage
  };
  Kind kind = Kind::Draw;
  Affine transform;
  Path path;
  FillRule rule = FillRule::NonZero;
  float opacity = 1;
  BlendMode blend = BlendMode::Normal;
  std::optional<Paint> fill;
  float fillOpacity = 1;
  std::optional<Paint> stroke;
  StrokeStyle style;
  ImageRef image;
  ForeignPdfRef pdf;
  std::uint32_t page = 0;
  Rect rect;             // image rectangle; (0, 0, w, h) of a placed page
  std::vector<Op> mask;  // what the mask drew
};

inline std::string num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

inline std::string color_text(const PdfColor& c) {
  if (const auto* d = std::get_if<DeviceColor>(&c)) {
    switch (d->space) {
      case DeviceColor::Space::Gray:
        return "gray(" + std::to_string(d->c[0]) + ")";
      case DeviceColor::Space::Rgb:
        return "rgb(" + std::to_string(d->c[0]) + "," + std::to_string(d->c[1]) + "," +
               std::to_string(d->c[2]) + ")";
      case DeviceColor::Space::Cmyk:
        return "cmyk(" + std::to_string(d->c[0]) + "," + std::to_string(d->c[1]) + "," +
               std::to_string(d->c[2]) + "," + std::to_string(d->c[3]) + ")";
    }
  }
  if (const auto* s = std::get_if<SeparationColor>(&c))
    return "sep(" + s->ink + "," + color_text(PdfColor{s->alternate}) + "," + std::to_string(s->tint) + ")";
  return "reg(" + std::to_string(std::get<RegistrationColor>(c).tint) + ")";
}

inline std::string paint_text(const Paint& p) {
  if (const auto* c = std::get_if<PdfColor>(&p)) return color_text(*c);
  const auto& g = std::get<Gradient>(p);
  return g.kind == Gradient::Kind::Linear ? "linear" : "radial";
}

inline std::string op_text(const Op& op) {
  switch (op.kind) {
    case Op::Kind::Transform:
      return "transform " + num(op.transform.a) + " " + num(op.transform.b) + " " + num(op.transform.c) +
             " " + num(op.transform.d) + " " + num(op.transform.e) + " " + num(op.transform.f);
    case Op::Kind::Clip:
      return op.rule == FillRule::EvenOdd ? "clip evenodd" : "clip";
    case Op::Kind::Opacity:
      return "opacity " + num(op.opacity);
    case Op::Kind::Blend:
      return "blend " + std::string(blend_mode_name(op.blend));
    case Op::Kind::Isolated:
      return "isolated";
    case Op::Kind::Mask:
      return "mask";
    case Op::Kind::Artifact:
      return "artifact";
    case Op::Kind::Span:
      return "span";
    case Op::Kind::Pop:
      return "pop";
    case Op::Kind::Draw: {
      std::string s;
      if (op.fill) s += "fill " + paint_text(*op.fill);
      if (op.fill && op.fillOpacity != 1) s += " a" + num(op.fillOpacity);
      if (op.stroke)
        s += std::string(s.empty() ? "" : " ") + "stroke " + paint_text(*op.stroke) + " w" +
             num(op.style.width);
      return s.empty() ? "draw nothing" : s;
    }
    case Op::Kind::Glyphs:
      return "glyphs";
    case Op::Kind::Image:
      return "image " + num(op.rect.width()) + "x" + num(op.rect.height());
    case Op::Kind::PdfPage:
      return "pdfpage " + std::to_string(op.page) + " " + num(op.rect.width()) + "x" + num(op.rect.height());
  }
  return "?";
}

class RecordingSurface : public PageSurface {
 public:
  std::vector<Op> ops;

  std::vector<std::string> trace() const {
    std::vector<std::string> out;
    for (const Op& op : ops) out.push_back(op_text(op));
    return out;
  }
  // The draw ops only.
  std::vector<Op> draws() const {
    std::vector<Op> out;
    for (const Op& op : ops)
      if (op.kind == Op::Kind::Draw) out.push_back(op);
    return out;
  }
  // Pushes minus pops: 0 when every push was popped.
  int depth() const {
    int d = 0;
    for (const Op& op : ops) {
      if (op.kind == Op::Kind::Pop)
        --d;
      else if (op.kind != Op::Kind::Draw && op.kind != Op::Kind::Glyphs && op.kind != Op::Kind::Image &&
               op.kind != Op::Kind::PdfPage)
        ++d;
    }
    return d;
  }

  void push_transform(const Affine& m) override {
    ops.push_back(with(Op::Kind::Transform, [&](Op& o) { o.transform = m; }));
  }
  void push_clip(const Path& path, FillRule rule) override {
    ops.push_back(with(Op::Kind::Clip, [&](Op& o) {
      o.path = path;
      o.rule = rule;
    }));
  }
  void push_opacity_group(float opacity) override {
    ops.push_back(with(Op::Kind::Opacity, [&](Op& o) { o.opacity = opacity; }));
  }
  void push_blend_group(BlendMode mode) override {
    ops.push_back(with(Op::Kind::Blend, [&](Op& o) { o.blend = mode; }));
  }
  void push_isolated_group() override {
    ops.push_back(with(Op::Kind::Isolated, [](Op&) {}));
  }
  void push_luminosity_mask(const std::function<void(PageSurface&)>& draw_mask) override {
    RecordingSurface mask;
    draw_mask(mask);
    ops.push_back(with(Op::Kind::Mask, [&](Op& o) { o.mask = std::move(mask.ops); }));
  }
  void push_artifact(std::optional<std::string_view>) override {
    ops.push_back(with(Op::Kind::Artifact, [](Op&) {}));
  }
  MarkedContentRef push_tagged_span(std::string_view) override {
    ops.push_back(with(Op::Kind::Span, [](Op&) {}));
    return {0, next_mcid_++};
  }
  void pop() override {
    ops.push_back(with(Op::Kind::Pop, [](Op&) {}));
  }

  void set_fill(std::optional<Paint> paint, float opacity) override {
    fill_ = std::move(paint);
    fill_opacity_ = opacity;
  }
  void set_stroke(std::optional<Paint> paint, const StrokeStyle& style, float) override {
    stroke_ = std::move(paint);
    style_ = style;
  }
  void draw_path(const Path& path, FillRule rule) override {
    ops.push_back(with(Op::Kind::Draw, [&](Op& o) {
      o.path = path;
      o.rule = rule;
      o.fill = fill_;
      o.fillOpacity = fill_opacity_;
      o.stroke = stroke_;
      o.style = style_;
    }));
  }
  void draw_glyphs(FontRef, float, Point, std::span<const RunGlyph>, std::string_view) override {
    ops.push_back(with(Op::Kind::Glyphs, [](Op&) {}));
  }
  void draw_image(ImageRef image, const Rect& rect) override {
    ops.push_back(with(Op::Kind::Image, [&](Op& o) {
      o.image = image;
      o.rect = rect;
    }));
  }
  void draw_pdf_page(ForeignPdfRef pdf, std::uint32_t page, double width, double height) override {
    ops.push_back(with(Op::Kind::PdfPage, [&](Op& o) {
      o.pdf = pdf;
      o.page = page;
      o.rect = {0, 0, width, height};
    }));
  }

 private:
  template <class F>
  static Op with(Op::Kind kind, F&& f) {
    Op o;
    o.kind = kind;
    f(o);
    return o;
  }
  std::optional<Paint> fill_;
  float fill_opacity_ = 1;
  std::optional<Paint> stroke_;
  StrokeStyle style_;
  std::uint32_t next_mcid_ = 0;
};

}  // namespace pm::pdf::test
