// A recovery folder the caller names may hold the user's own files: only
// what the program wrote there (its names exactly, beside its own
// description) is an entry, nothing else is opened, replaced or deleted,
// and a save refuses a folder that holds anything else.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "base/json/writer.h"
#include "base/strings.h"
#include "base/utf8.h"
#include "engine/engine.h"
#include "engine/recovery.h"
#include "engine/runner.h"
#include "engine_fixtures.h"
#include "format/project.h"
#include "support/corpus.h"

namespace pm {
namespace {

namespace fs = std::filesystem;

// Every name in the folder and what it holds.
std::map<std::string, std::string> contents(const fs::path& folder) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::directory_iterator(folder))
    out[utf8_from_path(e.path().filename())] = test::read_file(e.path());
  return out;
}

class RecoveryFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / cat("pm-recovery-folder-", static_cast<long long>(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "docs");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string answer(Engine& engine, const char* id, const fs::path& folder) {
    json::Object args;
    args.insert_or_assign("dir", json::Value(utf8_from_path(folder)));
    auto r = run_command(engine, id, json::Value(std::move(args)));
    return r ? json::to_compact(*r) : cat("refused: ", fmt_command_error(r.error()));
  }
  // The user's documents and files, under names entries take or nearly so.
  void lay_users_files(const fs::path& folder) {
    const std::string project = *write_project(test::sample_document(1, 1));
    for (const char* name : {"2024.pressmere", "07.pressmere", "+7.pressmere", "1.pressmere"})
      std::ofstream(folder / name, std::ios::binary) << project;
    std::ofstream(folder / "2024.json") << R"({"year":2024})";
    std::ofstream(folder / "7.json") << R"({"path":null,"title":"Seven"})";
    std::ofstream(folder / "1.json") << R"({"path":null,"saved":"today","title":"One"})";
    std::ofstream(folder / "notes.txt") << "notes";
  }
  fs::path dir_;
};

TEST_F(RecoveryFolder, TheUsersFilesAreNeitherOpenedNorReplacedNorDeleted) {
  const fs::path folder = dir_ / "docs";
  lay_users_files(folder);
  const auto before = contents(folder);

  Engine engine = engine_new();
  EXPECT_EQ(answer(engine, "file.recovery.list", folder), "[]");
  EXPECT_EQ(answer(engine, "file.recovery.open", folder), R"({"opened":[]})");
  EXPECT_TRUE(engine.docs.empty());
  EXPECT_EQ(contents(folder), before);

  // An unsaved document, and one saved: the save writes nothing there and
  // removes nothing, and says why.
  ASSERT_TRUE(run_command(engine, "file.new", json::Object{}));
  ASSERT_TRUE(run_command(engine, "file.new", json::Object{}));
  engine.docs.front().document = share(Document(*engine.docs.front().document));
  EXPECT_EQ(answer(engine, "file.recovery.save", folder),
            cat("refused: ", utf8_from_path(folder),
                ": holds 8 file(s) the program did not write there (+7.pressmere, 07.pressmere, 1.json, "
                "1.pressmere, 2024.json and 3 more); give an empty folder or one of recovery copies"));
  EXPECT_EQ(contents(folder), before);
}

// What the program wrote into a folder is read back and, once open, removed;
// the user's file beside it stays, and then keeps the folder from the next
// save.
TEST_F(RecoveryFolder, ItsOwnEntriesComeBackAndGoAndNothingElse) {
  const fs::path folder = dir_ / "copies";
  Engine engine = engine_new();
  ASSERT_TRUE(run_command(engine, "file.new", json::Object{}));
  engine.docs.front().document = share(Document(*engine.docs.front().document));
  EXPECT_EQ(answer(engine, "file.recovery.save", folder), R"({"saved":1})");
  EXPECT_EQ(answer(engine, "file.recovery.save", folder), R"({"saved":1})");  // its own entry again
  EXPECT_EQ(contents(folder).size(), 2u);
  std::ofstream(folder / "notes.txt") << "notes";

  Engine next = engine_new();
  EXPECT_EQ(answer(next, "file.recovery.open", folder), R"({"opened":[0]})");
  EXPECT_EQ(contents(folder), (std::map<std::string, std::string>{{"notes.txt", "notes"}}));
  EXPECT_NE(answer(next, "file.recovery.save", folder)
                .find("holds 1 file(s) the program did not write there "
                      "(notes.txt)"),
            std::string::npos);
  EXPECT_EQ(contents(folder), (std::map<std::string, std::string>{{"notes.txt", "notes"}}));
}

}  // namespace
}  // namespace pm
