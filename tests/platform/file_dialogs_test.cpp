// File dialogs through a stand-in for the dialog program, the filter table
// and whole-file reads and writes.

#include "platform/file_dialogs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "base/utf8.h"
#include "platform/dirs.h"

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
  EXPECT_EQ(file_dialog_filters("images")[0].extensions.size(), 19u);
}

TEST(FileDialogs, ArgumentListsAndAnswers) {
  FakeDialog d;
  d.out = "/home/u/a b.pdf\n";
  EXPECT_EQ(pick_open_file("printerTemplate", d.runner(), "/docs/été"), "/home/u/a b.pdf");
  EXPECT_EQ(d.argv, (std::vector<std::string>{"zenity", "--file-selection",
                                              "--file-filter=Gabarit d'imprimeur (PDF) | *.pdf *.PDF",
                                              "--filename=/docs/été/"}));

  d.out = "/a/1.png\n/a/$(rm -rf x).png\n";
  EXPECT_EQ(pick_open_files("images", d.runner()),
            (std::vector<std::string>{"/a/1.png", "/a/$(rm -rf x).png"}));
  EXPECT_EQ(d.argv[2], "--multiple");

  d.out = "/lib/Library.pmlib\n";
  EXPECT_EQ(pick_save_file("Library.pmlib", d.runner(), "/lib/"), "/lib/Library.pmlib");
  EXPECT_EQ(d.argv.back(), "--filename=/lib/Library.pmlib");

  d.out = "/x/\xff\n";  // not UTF-8
  EXPECT_EQ(pick_folder(d.runner(), "/x"), "/x/\xEF\xBF\xBD");
  EXPECT_EQ(d.argv, folder_dialog_args({}, "/x"));

  d.exit_code = 1;  // cancelled
  d.out.clear();
  EXPECT_EQ(pick_open_file("", d.runner()), std::nullopt);
  EXPECT_TRUE(pick_open_files("images", d.runner()).empty());
  EXPECT_EQ(pick_save_file("a", d.runner()), std::nullopt);

  DialogRunner missing = [](const ProgramRun&) -> Result<ProgramOutput> { return Err("zenity: not found"); };
  EXPECT_EQ(pick_folder(missing), std::nullopt);
}

// Without a document's folder a dialog starts in the user's documents
// folder, not wherever the program was started from; a suggested name that
// holds its own folder keeps it.
TEST(FileDialogs, DialogsStartInTheDocumentsFolder) {
  const std::string documents = dialog_start_folder();
  ASSERT_EQ(documents, utf8_from_path(documents_dir().value_or("")));
  EXPECT_EQ(dialog_start_folder("/work/book"), "/work/book");
  FakeDialog d;
  if (!documents.empty()) {
    (void)pick_save_file("Report.pdf", d.runner());
    EXPECT_EQ(d.argv[4], "--filename=" + documents + "/Report.pdf");
    (void)pick_open_files("images", d.runner());
    EXPECT_EQ(d.argv.back(), "--filename=" + documents + "/");
  }
  EXPECT_EQ(save_dialog_args("/elsewhere/Report.pdf", {}, "/work")[4], "--filename=/elsewhere/Report.pdf");
  EXPECT_EQ(save_dialog_args("Report.pdf", {}, {})[4], "--filename=Report.pdf");
}

TEST(FileDialogs, TitlesNameTheDialogWindow) {
  EXPECT_EQ(open_dialog_args("place", false, "Importer")[2], "--title=Importer");
  EXPECT_EQ(save_dialog_args("a.pdf", "Enregistrer sous").back(), "--title=Enregistrer sous");
  EXPECT_EQ(folder_dialog_args("Dossier").back(), "--title=Dossier");
  // No title, no argument for one.
  for (const std::string& a : open_dialog_args("", true)) EXPECT_FALSE(a.starts_with("--title")) << a;
  // The filters' labels as the caller shows them.
  const std::vector<std::string> shown = open_dialog_args(
      "place", false, "Importer", [](std::string_view l) { return "<" + std::string(l) + ">"; });
  EXPECT_TRUE(shown.at(3).starts_with("--file-filter=<Graphics and text> | *.png")) << shown.at(3);
}

// The dialog runs on its own thread: nothing is answered while it is open,
// the answer comes once, and the caller is woken for it.
TEST(FileDialogs, ADialogInProgressAnswersOnceWhenClosed) {
  std::mutex mu;
  std::condition_variable cv;
  bool close = false;
  DialogRunner blocking = [&](const ProgramRun& run) -> Result<ProgramOutput> {
    std::unique_lock lock(mu);
    cv.wait(lock, [&] { return close; });
    return ProgramOutput{0, run.argv.back() + "\n", ""};
  };
  std::atomic<int> woken{0};
  DialogInProgress dialog = start_dialog(
      ProgramRun{save_dialog_args("a b.pdf", "Save As"), std::nullopt, false}, blocking, [&] { ++woken; });
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(dialog.poll(), std::nullopt);
  EXPECT_EQ(woken, 0);
  {
    std::lock_guard lock(mu);
    close = true;
  }
  cv.notify_all();
  std::optional<std::vector<std::string>> answer;
  for (int i = 0; i < 500 && !answer; ++i) {
    answer = dialog.poll();
    if (!answer) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(*answer, std::vector<std::string>{"--title=Save As"});
  EXPECT_EQ(woken, 1);
  EXPECT_EQ(dialog.poll(), std::nullopt);  // once only

  // A dialog program that cannot start answers with nothing.
  DialogRunner missing = [](const ProgramRun&) -> Result<ProgramOutput> { return Err("zenity: not found"); };
  DialogInProgress failed = start_dialog(ProgramRun{folder_dialog_args(), std::nullopt, false}, missing);
  for (int i = 0; i < 500 && !answer->empty(); ++i) {
    if (auto a = failed.poll()) answer = std::move(a);
    if (!answer->empty()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_TRUE(answer->empty());
}

TEST(HostFiles, WholeFileReadsAndWrites) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("pm-host-files-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string path = (dir / "é.bin").string();
  const std::string bytes("a\0b\xff", 4);
  ASSERT_TRUE(write_file_bytes(path, bytes).has_value());
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  ASSERT_TRUE(write_file_bytes(path, bytes).has_value());  // replaced, not appended
  // By a new file renamed over the old one: a failed write leaves it whole.
  struct stat after {};
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  EXPECT_NE(before.st_ino, after.st_ino);
  const fs::path ro = dir / "ro";
  fs::create_directories(ro);
  { std::ofstream(ro / "kept.idml") << "earlier"; }
  fs::permissions(ro, fs::perms::owner_read | fs::perms::owner_exec);
  if (::access(ro.c_str(), W_OK) != 0) {  // root writes anywhere
    EXPECT_FALSE(write_file_bytes((ro / "kept.idml").string(), "new").has_value());
    EXPECT_EQ(*read_file_bytes((ro / "kept.idml").string()), "earlier");
  }
  fs::permissions(ro, fs::perms::owner_all);
  auto back = read_file_bytes(path);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, bytes);
  auto missing = read_file_bytes((dir / "none").string());
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().message, "No such file or directory");
  EXPECT_FALSE(write_file_bytes((dir / "no" / "x").string(), "x").has_value());
  EXPECT_FALSE(read_file_bytes(dir.string()).has_value());  // a folder
  // A named pipe nobody reads is refused at once instead of waiting.
  const std::string fifo = (dir / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto piped = write_file_bytes(fifo, "x");
  ASSERT_FALSE(piped.has_value());
  EXPECT_EQ(piped.error().message, "not a regular file");
  EXPECT_FALSE(write_file_bytes("/dev/null", "x").has_value());
  fs::remove_all(dir);
}

}  // namespace
}  // namespace pm::platform
