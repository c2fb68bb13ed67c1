// The recovery save of the frame clock: it writes on a thread of its own,
// only the documents changed since it last wrote them, and what it writes
// comes back at the next start.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/project_load.h"
#include "engine/recovery.h"
#include "engine/recovery_entry.h"
#include "engine_fixtures.h"
#include "platform/private_dir.h"

namespace pm {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class RecoveryWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("kestrova-recwriter-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    ASSERT_TRUE(platform::make_private_folder(folder_));
    engine_.recovery_dir = folder_;
    add_document(engine_, doc_slot_new(test::sample_document()));
    edit("First");
  }
  void TearDown() override {
    writer_.wait();
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  // A new snapshot of the document, titled `title`: unsaved from then on.
  void edit(const std::string& title) {
    DocSlot& slot = engine_.docs.front();
    Document copy = *slot.document;
    copy.title = title;
    slot.document = share(std::move(copy));
    bump_revision(slot);
  }
  // Runs one pass to its end: the count it wrote.
  std::size_t pass() {
    const std::size_t started = writer_.start(engine_, folder_);
    writer_.wait();
    auto outcome = writer_.take_outcome();
    if (started == 0) {
      EXPECT_FALSE(outcome.has_value());
      return 0;
    }
    EXPECT_TRUE(outcome && *outcome);
    return outcome && *outcome ? **outcome : 0;
  }
  fs::path entry(const char* ext) const {
    return recovery_entry_path(folder_, engine_.docs.front().uid, ext);
  }

  fs::path folder_;
  Engine engine_ = engine_new();
  RecoveryWriter writer_;
};

TEST_F(RecoveryWriterTest, OnlyChangedDocumentsAreWrittenAgain) {
  ASSERT_EQ(pass(), 1u);
  ASSERT_TRUE(fs::exists(entry("json")));
  // Unchanged since: the entry is not touched (the stand-in bytes stay).
  std::ofstream(entry("pressmere"), std::ios::binary) << "stand-in";
  EXPECT_EQ(pass(), 0u);
  EXPECT_EQ(read_file(entry("pressmere")), "stand-in");
  // Changed: written again, as a project of the new snapshot.
  edit("Second");
  EXPECT_EQ(pass(), 1u);
  auto doc = load_project_document(read_file(entry("pressmere")));
  ASSERT_TRUE(doc.has_value());
  EXPECT_EQ(doc->title, "Second");
  // Unchanged, but its entry went (a save or close removes it): written again.
  clear_recovery_entry(folder_, engine_.docs.front().uid);
  EXPECT_EQ(pass(), 1u);
  EXPECT_TRUE(fs::exists(entry("pressmere")));
  // Saved: the entry leaves, as with every recovery save.
  DocSlot& slot = engine_.docs.front();
  slot.saved = slot.document;
  EXPECT_EQ(pass(), 0u);
  EXPECT_FALSE(fs::exists(entry("pressmere")));
  EXPECT_FALSE(fs::exists(entry("json")));
}

// A document whose changes the program ended with before their first copy
// is named at the next start; one copied, saved or undone is not. A copy an
// earlier version left half written goes, and nothing else of that name.
TEST_F(RecoveryWriterTest, ChangesWithoutACopyAreNamedAtTheNextStart) {
  enum Then { Killed, Copied, Saved };
  for (const Then then : {Killed, Copied, Saved}) {
    SCOPED_TRACE(then);
    fs::remove_all(folder_);
    edit(then == Saved ? "Saved" : "Changed");
    std::set<std::uint64_t> marked;
    mark_unsaved_documents(engine_, folder_, marked);
    ASSERT_TRUE(fs::exists(entry("unsaved")));
    if (then == Copied) {
      ASSERT_EQ(pass(), 1u);
    }
    if (then == Saved) {
      DocSlot& slot = engine_.docs.front();
      slot.saved = slot.document;
      mark_unsaved_documents(engine_, folder_, marked);
    }
    const RecoveryLeftovers left = tidy_recovery_folder(folder_);
    EXPECT_EQ(left.lost, then == Killed ? std::vector<std::string>{"Changed"} : std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(entry("unsaved")));
    EXPECT_EQ(fs::exists(entry("pressmere")), then == Copied);
  }
  fs::create_directories(folder_ / "7.tmp");
  std::ofstream(folder_ / "5.tmp") << "half a copy";
  std::ofstream(folder_ / "notes.tmp") << "another program's";
  fs::create_symlink(folder_ / "notes.tmp", folder_ / "8.tmp");
  EXPECT_EQ(tidy_recovery_folder(folder_).removed, std::vector<fs::path>{folder_ / "5.tmp"});
  for (const char* stays : {"7.tmp", "8.tmp", "notes.tmp"}) EXPECT_TRUE(fs::exists(folder_ / stays)) << stays;
}

TEST_F(RecoveryWriterTest, WhatItWroteComesBackAtTheNextStart) {
  ASSERT_EQ(pass(), 1u);
  Engine next = engine_new();
  const std::vector<std::size_t> opened = reopen_recovery_documents(next, folder_).opened;
  ASSERT_EQ(opened.size(), 1u);
  const DocSlot& slot = next.docs.at(opened.front());
  EXPECT_TRUE(slot.unsaved());
  EXPECT_EQ(slot.document->title, "First");
  EXPECT_EQ(slot.document->spreads.size(), 3u);
  EXPECT_EQ(slot.document->spreads.front()->items.size(), 3u);
}

// A document closed or saved while the pass is writing: the entry its
// removal took away does not come back with the older snapshot, and a
// newer write is not overwritten.
TEST_F(RecoveryWriterTest, AnEntryChangedWhileThePassWritesIsPassedOver) {
  const DocSlot& slot = engine_.docs.front();
  const RecoverySnapshot snapshot{slot.uid, slot.document, std::nullopt, "Sample"};
  std::string newer;
  for (const bool removed : {true, false}) {
    std::uint64_t mark = 0;
    {
      std::unique_lock lock = lock_recovery_entries();
      mark = open_recovery_mark();
    }
    if (removed) {
      clear_recovery_entry(folder_, slot.uid);
    } else {
      edit("Newer");
      ASSERT_TRUE(save_recovery_entries(engine_, folder_).has_value());
      newer = read_file(entry("pressmere"));
    }
    const RecoveryWriter::Outcome out = write_recovery_snapshots({snapshot}, folder_, false, mark);
    {
      std::unique_lock lock = lock_recovery_entries();
      close_recovery_mark(mark);
    }
    EXPECT_FALSE(out.error.has_value());
    EXPECT_TRUE(out.written.empty()) << removed;
    EXPECT_EQ(fs::exists(entry("pressmere")), !removed);
    if (!removed) {
      EXPECT_EQ(read_file(entry("pressmere")), newer);
    }
    EXPECT_FALSE(fs::exists(entry("tmp")));
  }
  // Without a change since its mark, the same write goes through.
  const RecoveryWriter::Outcome out = write_recovery_snapshots({snapshot}, folder_, false, std::nullopt);
  EXPECT_EQ(out.written.size(), 1u);
  EXPECT_NE(read_file(entry("pressmere")), newer);
}

TEST_F(RecoveryWriterTest, AFolderThatCannotBeMadeIsReported) {
  fs::remove_all(folder_);
  std::ofstream(folder_) << "a file where the folder should be";
  ASSERT_EQ(writer_.start(engine_, folder_), 1u);
  writer_.wait();
  auto outcome = writer_.take_outcome();
  ASSERT_TRUE(outcome.has_value());
  ASSERT_FALSE(*outcome);
  fs::remove(folder_);
  // Nothing was written: the next pass tries again.
  EXPECT_EQ(pass(), 1u);
}

}  // namespace
}  // namespace pm
