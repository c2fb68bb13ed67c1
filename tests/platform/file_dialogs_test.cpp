// File dialogs through a stand-in for the dialog program, the filter table
// and whole-file reads and writes.

#include "platform/file_dialogs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

namespace pm::platform {
namespace {

// Answers like the dialog program and keeps the argument list it was given.
struct FakeDialog {
  int exit_code = 0;
  std::string out;
  std::vector<std::string> argv;
  DialogRunner runner() {
    return [this](const ProgramRun& run) -> Result<ProgramOutput> {
      argv = run.argv;
      return ProgramOutput{exit_code, out, ""};
    };
  }
};

TEST(FileDialogs, FiltersByPurpose) {
  EXPECT_EQ(file_dialog_filters("place").size(), 4u);
  EXPECT_EQ(file_dialog_filters("place")[3].label, "Video and sound");
  for (std::string_view other : {"Place", "", "open", "dtd"}) {
    auto f = file_dialog_filters(other);
    ASSERT_EQ(f.size(), 4u) << other;
    EXPECT_EQ(f[0].label, "Kestrova Dive Ridider (.kvbe) or IDML");
  }
  auto idml = file_dialog_filters("idml");
  ASSERT_EQ(idml.size(), 2u);
  EXPECT_EQ(idml[1].extensions, (std::vector<std::string_view>{"indd", "indt", "indb"}));
  EXPECT_EQ(file_dialog_filters("imageReferences")[0].label, "Références des images (UTF-8)");
  EXPECT_EQ(file_dialog_filters("images")[0].extensions.size(), 15u);
}

TEST(FileDialogs, ArgumentListsAndAnswers) {
  FakeDialog d;
  d.out = "/home/u/a b.pdf\n";
  EXPECT_EQ(pick_open_file("printerTemplate", d.runner()), "/home/u/a b.pdf");
  EXPECT_EQ(d.argv, (std::vector<std::string>{"zenity", "--file-selection",
                                              "--file-filter=Gabarit d'imprimeur (PDF) | *.pdf *.PDF"}));

  d.out = "/a/1.png\n/a/$(rm -rf x).png\n";
  EXPECT_EQ(pick_open_files("images", d.runner()),
            (std::vector<std::string>{"/a/1.png", "/a/$(rm -rf x).png"}));
  EXPECT_EQ(d.argv[2], "--multiple");

  d.out = "/lib/Library.pmlib\n";
  EXPECT_EQ(pick_save_file("Library.pmlib", d.runner()), "/lib/Library.pmlib");
  EXPECT_EQ(d.argv.back(), "--filename=Library.pmlib");

  d.out = "/x/\xff\n";  // not UTF-8
  EXPECT_EQ(pick_folder(d.runner()), "/x/\xEF\xBF\xBD");
  EXPECT_EQ(d.argv, folder_dialog_args());

  d.exit_code = 1;  // cancelled
  d.out.clear();
  EXPECT_EQ(pick_open_file("", d.runner()), std::nullopt);
  EXPECT_TRUE(pick_open_files("images", d.runner()).empty());
  EXPECT_EQ(pick_save_file("a", d.runner()), std::nullopt);

  DialogRunner missing = [](const ProgramRun&) -> Result<ProgramOutput> { return Err("zenity: not found"); };
  EXPECT_EQ(pick_folder(missing), std::nullopt);
}

TEST(HostFiles, WholeFileReadsAndWrites) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("pm-host-files-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string path = (dir / "é.bin").string();
  const std::string bytes("a\0b\xff", 4);
  ASSERT_TRUE(write_file_bytes(path, bytes).has_value());
  ASSERT_TRUE(write_file_bytes(path, bytes).has_value());  // replaced, not appended
  auto back = read_file_bytes(path);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, bytes);
  auto missing = read_file_bytes((dir / "none").string());
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().message, "No such file or directory");
  EXPECT_FALSE(write_file_bytes((dir / "no" / "x").string(), "x").has_value());
  EXPECT_FALSE(read_file_bytes(dir.string()).has_value());  // a folder
  fs::remove_all(dir);
}

}  // namespace
}  // namespace pm::platform
