// Interface fonts added by name: the atlas is rebuilt with them, a second
// registration under the name replaces the first, and bytes that are not a
// font change nothing.

#include <gtest/gtest.h>

#include <vector>

#include "fonts/catalogue.h"
#include "ui/lib/fonts.h"
#include "ui_test_context.h"

namespace pm::ui {
namespace {

std::vector<std::uint8_t> compiled_in(std::size_t index) {
  const CompiledInFont& f = compiled_in_fonts()[index];
  return {f.data, f.data + f.size};
}

TEST(RegisterUiFont, AddsReplacesAndRefusesBytesThatAreNoFont) {
  testing::UiTestContext ui;
  ImGuiContext& ctx = ui.ctx();
  ImFont* body = resolve_font(ctx, "", 13).atlas_font;
  EXPECT_EQ(resolve_font(ctx, "display", 13).atlas_font, body);  // unknown: the body face

  ASSERT_TRUE(register_ui_font(ctx, "display", compiled_in(12)).has_value());
  const int fonts_after_one = ImGui::GetIO().Fonts->Fonts.Size;
  ImFont* display = resolve_font(ctx, "display", 13).atlas_font;
  ASSERT_NE(display, nullptr);
  EXPECT_NE(display, resolve_font(ctx, "", 13).atlas_font);
  EXPECT_TRUE(ImGui::GetIO().Fonts->IsBuilt());
  // The same text is wider in the monospaced face than in the body face.
  EXPECT_NE(display->CalcTextSizeA(13, 1e9f, 0, "iiii").x,
            resolve_font(ctx, "", 13).atlas_font->CalcTextSizeA(13, 1e9f, 0, "iiii").x);

  // Registering the name again replaces the font rather than adding one.
  ASSERT_TRUE(register_ui_font(ctx, "display", compiled_in(1)).has_value());
  EXPECT_EQ(ImGui::GetIO().Fonts->Fonts.Size, fonts_after_one);
  EXPECT_EQ(resolve_font(ctx, "display", 13).atlas_font->CalcTextSizeA(13, 1e9f, 0, "iiii").x,
            resolve_font(ctx, "semibold", 13).atlas_font->CalcTextSizeA(13, 1e9f, 0, "iiii").x);

  const GalleyRef token = fonts_token(ctx);
  for (const std::vector<std::uint8_t>& bad :
       {std::vector<std::uint8_t>{}, std::vector<std::uint8_t>(400, 0x41)}) {
    Result<void> refused = register_ui_font(ctx, "broken", bad);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message, "\"broken\" is not a font FreeType can read");
  }
  EXPECT_EQ(fonts_token(ctx), token);  // nothing was rebuilt
  EXPECT_EQ(ImGui::GetIO().Fonts->Fonts.Size, fonts_after_one);
}

}  // namespace
}  // namespace pm::ui
