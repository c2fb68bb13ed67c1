// A recovery folder the caller names may hold the user's own files: only
// what the program wrote there (its names exactly, beside its own
// description) is an entry, nothing else is opened, replaced or deleted,
// and a save refuses a folder that holds anything else.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "base/json/writer.h"
#include "base/strings.h"
#include "base/utf8.h"
#include "engine/engine.h"
#include "engine/recovery.h"
#include "engine/recovery_entry.h"
#include "engine/runner.h"
#include "engine_fixtures.h"
#include "format/project.h"
#include "platform/private_dir.h"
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

// The start checks a copy once, while tidying, and the reopening keeps that
// proof only while the copy stays the very file checked: a copy changed in
// between (rewritten in place, or another file of the same size put at its
// name) is read and checked again, and one whose bytes are not those its
// description records is not opened.
TEST_F(RecoveryFolder, TheStartsCheckOfACopyHoldsOnlyWhileTheCopyIsUnchanged) {
  const struct {
    const char* what;
    void (*change)(const fs::path& copy);
    std::size_t opened;
  } cases[] = {
      {"left as it was", [](const fs::path&) {}, 1},
      {"rewritten in place, one byte other",
       [](const fs::path& copy) {
         std::fstream f(copy, std::ios::in | std::ios::out | std::ios::binary);
         f.seekg(40);
         const char c = static_cast<char>(f.get());
         f.seekp(40);
         f.put(static_cast<char>(c ^ 1));
       },
       0},
      {"replaced by a file of the same size",
       [](const fs::path& copy) {
         std::string bytes = test::read_file(copy);
         bytes[40] = static_cast<char>(bytes[40] ^ 1);
         const fs::path other = copy.parent_path().parent_path() / "other";
         std::ofstream(other, std::ios::binary) << bytes;
         fs::rename(other, copy);
       },
       0},
  };
  std::size_t cell = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path state = dir_ / cat("start-", cell++), folder = state / "Recovery";
    std::uint64_t uid = 0;
    {
      // The last session, which the start does not hold: nothing of its
      // own checks is kept.
      Engine last = engine_new();
      add_document(last, doc_slot_new(test::sample_document(2, 2)));
      last.docs.front().document = share(Document(*last.docs.front().document));
      last.recovery_dir = folder;
      uid = last.docs.front().uid;
      std::set<std::uint64_t> marked;
      (void)mark_unsaved_documents(last, folder, marked);
      ASSERT_TRUE(save_recovery_entries(last, folder).has_value());
    }
    auto held = platform::open_private_folder(state, {"Recovery"}, platform::Reach::UserOnly);
    ASSERT_TRUE(held.has_value());
    hold_recovery_folder(std::move(*held));
    EXPECT_TRUE(tidy_recovery_folder(folder).lost.empty());
    c.change(recovery_entry_path(folder, uid, "pressmere"));
    Engine engine = engine_new();
    engine.recovery_dir = folder;
    EXPECT_EQ(reopen_recovery_documents(engine, folder).opened.size(), c.opened);
    release_recovery_folders();
  }
}

// Two sessions share the program's own folder (two programs running): an
// entry of the other's at a document's number is neither written over nor
// removed; the document's copy takes the next free number, and its save
// or close removes that one alone.
TEST_F(RecoveryFolder, AnotherSessionsEntryInTheOwnFolderIsLeftAndTheCopyTakesAnotherNumber) {
  const fs::path folder = dir_ / "own" / "Recovery";
  Engine engine = engine_new();
  add_document(engine, doc_slot_new(test::sample_document(1, 1)));
  DocSlot& slot = engine.docs.front();
  slot.document = share(Document(*slot.document));
  engine.recovery_dir = folder;
  // The other session's entry at this document's number, as its save left it.
  ASSERT_TRUE(save_recovery_entries(engine, folder).has_value());
  const fs::path described = recovery_entry_path(folder, slot.uid, "json");
  auto theirs = json::parse(test::read_file(described));
  ASSERT_TRUE(theirs && theirs->is_object());
  theirs->as_object().insert_or_assign("writer", json::Value("999-1"));
  std::ofstream(described, std::ios::binary) << json::to_compact(*theirs);
  const auto before = contents(folder);

  Document changed = *slot.document;
  changed.title = "Ours";
  slot.document = share(std::move(changed));
  ASSERT_EQ(answer(engine, "file.recovery.save", folder), R"({"saved":1})");
  const std::uint64_t number = recovery_entry_number(folder, slot.uid);
  EXPECT_NE(number, slot.uid);
  for (const auto& [name, bytes] : before) EXPECT_EQ(test::read_file(folder / name), bytes) << name;
  EXPECT_TRUE(fs::exists(recovery_entry_path(folder, number, "pressmere")));
  close_document(engine, 0);
  EXPECT_EQ(contents(folder), before);
}

}  // namespace
}  // namespace pm
