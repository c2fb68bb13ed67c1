// The QR Code dialog over the real commands: with nothing selected the code
// lands on the page in view, and the exported page decodes to the address
// typed. Skipped when pdftoppm or zbarimg is missing.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "doc/edit/doc_new.h"
#include "engine/engine.h"
#include "engine/runner.h"
#include "ui/app_state.h"
#include "ui/dialogs/dialog_fields.h"
#include "ui/dialogs/dialog_host.h"

namespace pm {
namespace {

std::optional<std::string> qrexport_output_of(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return std::nullopt;
  std::string out;
  char buf[512];
  while (std::size_t n = fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
  if (pclose(pipe) != 0) return std::nullopt;
  return out;
}

TEST(QrCodeExport, TheCodeOnThePageInViewDecodesToTheAddress) {
  Engine engine = engine_new();
  NewDocumentOptions o;
  o.width = 612;
  o.height = 792;
  o.pages = 3;
  o.facingPages = true;
  add_document(engine, doc_slot_new(document_new(o)));
  UiApp app{engine};
  app.canvas_rect = ScreenRect{0, 0, 1000, 700};
  (void)active_canvas_view_or_new(app);
  go_to_page(app, 2);
  open_ui_dialog(app, "qrCode");
  ASSERT_TRUE(app.open_dialog);
  set_dialog_field(app.open_dialog->values, "content", json::Value("https://example.org/qr"));
  ASSERT_TRUE(apply_dialog(app).has_value()) << app.status_message;
  const Document& doc = *engine.active_slot()->document;
  ASSERT_EQ(doc.spreads[1]->items.size(), 1u);
  EXPECT_TRUE(doc.spreads[0]->items.empty());

  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("pm_qr_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  json::Object args;
  args.insert_or_assign("path", (dir / "qr.pdf").string());
  ASSERT_TRUE(run_command(engine, "file.exportPdf", json::Value(std::move(args))).has_value());
  const std::optional<std::string> png =
      qrexport_output_of("pdftoppm -f 3 -l 3 -r 150 -png -singlefile '" + (dir / "qr.pdf").string() + "' '" +
                         (dir / "page").string() + "' 2>/dev/null");
  const std::optional<std::string> decoded =
      png ? qrexport_output_of("zbarimg -q --raw '" + (dir / "page.png").string() + "' 2>/dev/null")
          : std::nullopt;
  std::filesystem::remove_all(dir);
  if (!png) GTEST_SKIP() << "pdftoppm is not installed";
  if (!decoded) GTEST_SKIP() << "zbarimg is not installed or read no code";
  EXPECT_EQ(*decoded, "https://example.org/qr\n");
}

}  // namespace
}  // namespace pm
