#include "ui/lib/themes.h"

#include <array>
#include <cstdint>

#include "base/strings.h"

namespace pm {

namespace {

struct ThemeRow {
  std::array<std::uint8_t, 3> c[5];
  std::uint8_t alpha = 255;
};

// Per colour: Dark, MediumDark, MediumLight, Light, HighContrast.
constexpr ThemeRow kRows[kPaletteColorCount] = {
    {{{10, 15, 17}, {83, 83, 83}, {168, 168, 168}, {228, 228, 228}, {0, 0, 0}}},
    {{{23, 29, 33}, {83, 83, 83}, {184, 184, 184}, {240, 240, 240}, {0, 0, 0}}},
    {{{18, 23, 26}, {66, 66, 66}, {170, 170, 170}, {226, 226, 226}, {0, 0, 0}}},
    {{{10, 15, 17}, {69, 69, 69}, {214, 214, 214}, {255, 255, 255}, {0, 0, 0}}},
    {{{42, 50, 54}, {116, 116, 116}, {140, 140, 140}, {180, 180, 180}, {255, 255, 255}}},
    {{{13, 18, 20}, {75, 75, 75}, {156, 156, 156}, {208, 208, 208}, {255, 255, 255}}},
    {{{233, 231, 224}, {255, 255, 255}, {30, 30, 30}, {30, 30, 30}, {255, 255, 255}}},
    {{{255, 255, 255}, {255, 255, 255}, {0, 0, 0}, {0, 0, 0}, {255, 255, 255}}},
    {{{154, 163, 165}, {176, 176, 176}, {60, 60, 60}, {85, 85, 85}, {230, 230, 230}}},
    {{{90, 99, 102}, {138, 138, 138}, {122, 122, 122}, {154, 154, 154}, {160, 160, 160}}},
    {{{208, 210, 204}, {194, 194, 194}, {42, 42, 42}, {44, 44, 44}, {255, 255, 255}}},
    {{{37, 45, 49}, {96, 96, 96}, {200, 200, 200}, {221, 221, 221}, {61, 61, 0}}},
    {{{10, 15, 17}, {48, 48, 48}, {154, 154, 154}, {207, 207, 207}, {92, 92, 0}}},
    {{{255, 0, 186}, {255, 0, 186}, {255, 0, 186}, {255, 0, 186}, {255, 235, 59}}},
    {{{196, 0, 143}, {196, 0, 143}, {196, 0, 143}, {196, 0, 143}, {255, 214, 0}}},
    {{{107, 10, 82}, {138, 42, 114}, {231, 166, 214}, {255, 211, 241}, {92, 92, 0}}},
    {{{38, 45, 49}, {94, 94, 94}, {160, 160, 160}, {212, 212, 212}, {26, 26, 26}}},
    {{{18, 23, 26}, {31, 31, 31}, {192, 192, 192}, {242, 242, 242}, {0, 0, 0}}},
    {{{107, 116, 118}, {133, 133, 133}, {58, 58, 58}, {74, 74, 74}, {255, 255, 255}}},
    {{{18, 23, 26}, {66, 66, 66}, {166, 166, 166}, {220, 220, 220}, {0, 0, 0}}},
    {{{29, 36, 40}, {83, 83, 83}, {184, 184, 184}, {240, 240, 240}, {0, 0, 0}}},
    {{{10, 15, 17}, {56, 56, 56}, {140, 140, 140}, {196, 196, 196}, {255, 255, 255}}},
    {{{52, 62, 66}, {116, 116, 116}, {122, 122, 122}, {168, 168, 168}, {255, 255, 255}}},
    {{{10, 15, 17}, {48, 48, 48}, {154, 154, 154}, {207, 207, 207}, {92, 92, 0}}},
    {{{42, 50, 54}, {86, 86, 86}, {138, 138, 138}, {189, 189, 189}, {255, 235, 59}}},
    {{{201, 204, 199}, {255, 255, 255}, {30, 30, 30}, {30, 30, 30}, {255, 255, 255}}},
    {{{18, 23, 26}, {75, 75, 75}, {156, 156, 156}, {208, 208, 208}, {255, 255, 255}}},
    {{{18, 23, 26}, {66, 66, 66}, {166, 166, 166}, {226, 226, 226}, {0, 0, 0}}},
    {{{255, 0, 186}, {255, 0, 186}, {255, 0, 186}, {255, 0, 186}, {255, 0, 186}}},
    {{{63, 63, 63}, {63, 63, 63}, {63, 63, 63}, {63, 63, 63}, {63, 63, 63}}, 230},
    {{{255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255}}},
};

}  // namespace

UiPalette palette_for_brightness(Brightness brightness) {
  std::size_t theme = std::size_t(brightness);
  if (theme > 4) theme = 0;
  UiPalette p;
  for (std::size_t i = 0; i < kPaletteColorCount; ++i) {
    const auto& c = kRows[i].c[theme];
    p.colors[i] = Rgba8{c[0], c[1], c[2], kRows[i].alpha};
  }
  p.corner_radius = 2;
  p.dark = brightness == Brightness::Dark || brightness == Brightness::MediumDark ||
           brightness == Brightness::HighContrast || theme == 0;
  return p;
}

std::optional<Brightness> parse_brightness(std::string_view name) {
  const std::string lower = to_lower_ascii(name);
  if (lower == "dark" || lower == "kestrova (dark)") return Brightness::Dark;
  if (lower == "light") return Brightness::Light;
  if (lower == "mediumdark" || lower == "medium dark") return Brightness::MediumDark;
  if (lower == "mediumlight" || lower == "medium light") return Brightness::MediumLight;
  if (lower == "highcontrast" || lower == "high contrast") return Brightness::HighContrast;
  return std::nullopt;
}

json::Value brightness_to_json(Brightness brightness) {
  static constexpr std::string_view kNames[] = {"Dark", "MediumDark", "MediumLight", "Light", "HighContrast"};
  const std::size_t i = std::size_t(brightness);
  return json::Value(std::string(kNames[i < 5 ? i : 0]));
}

}  // namespace pm
