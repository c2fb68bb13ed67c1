// File > Place... loads the place cursor instead of dropping the image at
// once: a click then places it at the pointer, a drag sizes its frame,
// Escape unloads it. Text files are placed as they come.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/engine.h"
#include "images/pixmap.h"
#include "tools/lib/tool.h"
#include "ui/app_state.h"
#include "ui/input/shortcuts.h"
#include "ui_commands_fixture.h"

namespace pm {
namespace {

using test::obj;

class PlaceDialogTest : public ::testing::Test, public test::UiCommandsFixture {
 protected:
  PlaceDialogTest() {
    command("place.load");
    command("file.place");
    sync_interface_language(app);  // English
    app.services.pick_file = [this](std::string_view purpose) -> std::optional<std::string> {
      EXPECT_EQ(purpose, "place");
      return picked;
    };
  }
  std::optional<std::string> picked;
};

TEST_F(PlaceDialogTest, ImagesLoadTheCursorOtherFilesArePlaced) {
  open_document();
  struct Case {
    std::string path;
    std::string command;
  };
  const Case cases[] = {
      {"/w/photo.PNG", "place.load"},  {"/w/scan.tiff", "place.load"},
      {"/w/page.pdf", "place.load"},  // its first page; no import dialog is drawn yet
      {"/w/story.docx", "file.place"}, {"/w/notes.txt", "file.place"},
  };
  for (const Case& c : cases) {
    test::fake_calls().clear();
    picked = c.path;
    ASSERT_TRUE(run_ui_command(app, "app.placeDialog", json::Object{}).has_value()) << c.path;
    ASSERT_EQ(test::fake_calls().size(), 1u) << c.path;
    EXPECT_EQ(test::fake_calls()[0].id, c.command) << c.path;
    EXPECT_EQ(test::fake_calls()[0].args, obj({{"path", c.path}}));
  }
  // A loaded cursor says what to do next; a cancelled pick runs nothing.
  picked = "/w/photo.png";
  (void)run_ui_command(app, "app.placeDialog", json::Object{});
  EXPECT_EQ(app.status_message, "Click to place the image, drag to size its frame; Escape cancels");
  test::fake_calls().clear();
  picked.reset();
  (void)run_ui_command(app, "app.placeDialog", json::Object{});
  EXPECT_TRUE(test::fake_calls().empty());
}

// On the real engine: the picked image is in the place cursor (nothing is
// placed yet) and Escape unloads it back to the selection tool.
TEST(PlaceCursorTest, EscapeUnloadsTheLoadedImage) {
  const std::filesystem::path png =
      std::filesystem::temp_directory_path() / ("pm_place_" + std::to_string(::getpid()) + ".png");
  Pixmap pixmap;
  pixmap.width = 4;
  pixmap.height = 3;
  pixmap.pixels = PixelBytes(std::vector<std::uint8_t>(4 * 3 * 4, 200));
  const std::vector<std::uint8_t> bytes = encode_png(pixmap);
  std::ofstream(png, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

  Engine engine = engine_new();
  UiApp app{engine};
  app.state.language = "";
  sync_interface_language(app);
  app.services.pick_file = [&](std::string_view) -> std::optional<std::string> { return png.string(); };
  ASSERT_TRUE(run_ui_command(app, "file.new", json::Object{}).has_value());
  const std::size_t items_before = engine.docs[0].document->spreads.front()->items.size();
  ASSERT_TRUE(run_ui_command(app, "app.placeDialog", json::Object{}).has_value());
  ASSERT_TRUE(engine.tool);
  EXPECT_EQ(engine.tool->id(), "placeGun");
  EXPECT_EQ(engine.docs[0].document->spreads.front()->items.size(), items_before);  // not dropped at once
  ui::KeyEvent escape;
  escape.key = ui::Key::Escape;
  dispatch_key_events(app, {escape}, false);
  EXPECT_EQ(engine.tool->id(), "selection");
  std::filesystem::remove(png);
}

}  // namespace
}  // namespace pm
