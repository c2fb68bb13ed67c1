#pragma once
// Transparency effects of a page item. Every effect keeps its settings while
// switched off; the file leaves out the effects that equal their defaults.

#include <array>
#include <optional>
#include <string>

#include "base/json/mapping.h"
#include "base/out_of_line.h"

namespace pm {

namespace effects_detail {
template <class R>
bool global_light_on(const R& r) {
  return r.globalLight;
}
}  // namespace effects_detail

struct DropShadow {
  bool on = false;
  std::string color = "[Black]";
  float opacity = 0.75f;
  double angle = 135.0;
  bool globalLight = false;
  double distance = 7.0;
  double size = 5.0;
  double spread = 0.0;

  friend bool operator==(const DropShadow&, const DropShadow&) = default;
  static constexpr std::string_view type_name = "DropShadow";
  template <class V>
  static void fields(V& v) {
    v("on", &DropShadow::on);
    v("color", &DropShadow::color);
    v("opacity", &DropShadow::opacity);
    v("angle", &DropShadow::angle);
    v("globalLight", &DropShadow::globalLight).when(&effects_detail::global_light_on<DropShadow>);
    v("distance", &DropShadow::distance);
    v("size", &DropShadow::size);
    v("spread", &DropShadow::spread);
  }
};

struct InnerShadow {
  bool on = false;
  std::string color = "[Black]";
  float opacity = 0.75f;
  double angle = 135.0;
  bool globalLight = false;
  double distance = 7.0;
  double size = 7.0;
  double choke = 0.0;

  friend bool operator==(const InnerShadow&, const InnerShadow&) = default;
  static constexpr std::string_view type_name = "InnerShadow";
  template <class V>
  static void fields(V& v) {
    v("on", &InnerShadow::on);
    v("color", &InnerShadow::color);
    v("opacity", &InnerShadow::opacity);
    v("angle", &InnerShadow::angle);
    v("globalLight", &InnerShadow::globalLight).when(&effects_detail::global_light_on<InnerShadow>);
    v("distance", &InnerShadow::distance);
    v("size", &InnerShadow::size);
    v("choke", &InnerShadow::choke);
  }
};

struct OuterGlow {
  bool on = false;
  std::string color = "[Black]";
  float opacity = 0.75f;
  double size = 7.0;
  double spread = 0.0;

  friend bool operator==(const OuterGlow&, const OuterGlow&) = default;
  static constexpr std::string_view type_name = "OuterGlow";
  template <class V>
  static void fields(V& v) {
    v("on", &OuterGlow::on);
    v("color", &OuterGlow::color);
    v("opacity", &OuterGlow::opacity);
    v("size", &OuterGlow::size);
    v("spread", &OuterGlow::spread);
  }
};

struct InnerGlow {
  bool on = false;
  std::string color = "[Paper]";
  float opacity = 0.75f;
  double size = 7.0;
  double choke = 0.0;
  bool center = false;  // the glow starts from the centre, not the edges

  friend bool operator==(const InnerGlow&, const InnerGlow&) = default;
  static constexpr std::string_view type_name = "InnerGlow";
  template <class V>
  static void fields(V& v) {
    v("on", &InnerGlow::on);
    v("color", &InnerGlow::color);
    v("opacity", &InnerGlow::opacity);
    v("size", &InnerGlow::size);
    v("choke", &InnerGlow::choke);
    v("center", &InnerGlow::center);
  }
};

// Bevel and emboss. A written bevel leaves "globalLight" out while it is
// false, so an absent "globalLight" reads as false, through every reader;
// only a bevel left out altogether stands for the default, which follows the
// global light.
struct Bevel {
  bool on = false;
  double size = 7.0;
  double depth = 100.0;
  double angle = 120.0;
  bool globalLight = true;
  std::string highlight = "[Paper]";
  float highlightOpacity = 0.75f;
  std::string shadow = "[Black]";
  float shadowOpacity = 0.75f;

  friend bool operator==(const Bevel&, const Bevel&) = default;
  static constexpr std::string_view type_name = "Bevel";
  template <class V>
  static void fields(V& v) {
    v("on", &Bevel::on);
    v("size", &Bevel::size);
    v("depth", &Bevel::depth);
    v("angle", &Bevel::angle);
    v("globalLight", &Bevel::globalLight, json::dflt(false)).when(&effects_detail::global_light_on<Bevel>);
    v("highlight", &Bevel::highlight);
    v("highlightOpacity", &Bevel::highlightOpacity);
    v("shadow", &Bevel::shadow);
    v("shadowOpacity", &Bevel::shadowOpacity);
  }
};

struct Satin {
  bool on = false;
  std::string color = "[Black]";
  float opacity = 0.5f;
  double angle = 120.0;
  double distance = 7.0;
  double size = 7.0;
  bool invert = false;

  friend bool operator==(const Satin&, const Satin&) = default;
  static constexpr std::string_view type_name = "Satin";
  template <class V>
  static void fields(V& v) {
    v("on", &Satin::on);
    v("color", &Satin::color);
    v("opacity", &Satin::opacity);
    v("angle", &Satin::angle);
    v("distance", &Satin::distance);
    v("size", &Satin::size);
    v("invert", &Satin::invert);
  }
};

struct GradientFeather {
  bool on = false;
  bool radial = false;
  double angle = 0.0;
  float start = 1.0f;                           // opacity at the start of the ramp
  float end = 0.0f;                             // opacity at its end
  std::optional<std::array<double, 4>> vector;  // x1, y1, x2, y2 in item coordinates

  friend bool operator==(const GradientFeather&, const GradientFeather&) = default;
  static constexpr std::string_view type_name = "GradientFeather";
  template <class V>
  static void fields(V& v) {
    v("on", &GradientFeather::on);
    v("radial", &GradientFeather::radial);
    v("angle", &GradientFeather::angle);
    v("start", &GradientFeather::start);
    v("end", &GradientFeather::end);
    v("vector", &GradientFeather::vector, json::optional).when(json::if_some);
  }
};

struct DirectionalFeather {
  bool on = false;
  std::array<double, 4> widths{};  // top, left, bottom, right

  friend bool operator==(const DirectionalFeather&, const DirectionalFeather&) = default;
  static constexpr std::string_view type_name = "DirectionalFeather";
  template <class V>
  static void fields(V& v) {
    v("on", &DirectionalFeather::on);
    v("widths", &DirectionalFeather::widths);
  }
};

// The effects of one item. The drop shadow and the basic feather are always
// written; every other effect only while it differs from its default (a NaN
// anywhere makes it differ, so it is kept).
struct Effects {
  DropShadow dropShadow;
  double feather = 0.0;  // width of the basic feather; 0 is off
  InnerShadow innerShadow;
  OuterGlow outerGlow;
  GradientFeather gradientFeather;
  InnerGlow innerGlow;
  Bevel bevel;
  Satin satin;
  DirectionalFeather directionalFeather;

  friend bool operator==(const Effects&, const Effects&);

  PM_OUT_OF_LINE_COPY(Effects)
  static constexpr std::string_view type_name = "Effects";
  template <class V>
  static void fields(V& v) {
    v("dropShadow", &Effects::dropShadow);
    v("feather", &Effects::feather);
    v("innerShadow", &Effects::innerShadow).when(json::if_not_default);
    v("outerGlow", &Effects::outerGlow).when(json::if_not_default);
    v("gradientFeather", &Effects::gradientFeather).when(json::if_not_default);
    v("innerGlow", &Effects::innerGlow).when(json::if_not_default);
    v("bevel", &Effects::bevel).when(json::if_not_default);
    v("satin", &Effects::satin).when(json::if_not_default);
    v("directionalFeather", &Effects::directionalFeather).when(json::if_not_default);
  }
};

// Every effect off at its own defaults, feather 0.
Effects default_effects();

}  // namespace pm

PM_JSON_EXTERN_RECORD(pm::DropShadow)
PM_JSON_EXTERN_RECORD(pm::InnerShadow)
PM_JSON_EXTERN_RECORD(pm::OuterGlow)
PM_JSON_EXTERN_RECORD(pm::InnerGlow)
PM_JSON_EXTERN_RECORD(pm::Bevel)
PM_JSON_EXTERN_RECORD(pm::Satin)
PM_JSON_EXTERN_RECORD(pm::GradientFeather)
PM_JSON_EXTERN_RECORD(pm::DirectionalFeather)
PM_JSON_EXTERN_RECORD(pm::Effects)
