#pragma once
// The crash-recovery copies of unsaved documents: "<uid>.pressmere" (the
// project file) and "<uid>.json" (a description) per document.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/channel.h"
#include "base/json/value.h"
#include "base/result.h"
#include "base/shared.h"
#include "doc/document.h"
#include "engine/command_error.h"
#include "engine/recovery_entry.h"

namespace pm {

struct Engine;

// One entry found in a folder: its number, its description, and what the
// description shows of the copy (Match, or Older: it may be read, never
// removed).
struct RecoveryEntry {
  std::uint64_t uid = 0;
  json::Object description;
  CopyProof proof = CopyProof::None;
};

// "Pressmere/Recovery" in the per-user state folder (APPDATA, else
// $XDG_STATE_HOME or ~/.local/state); none when the system names none.
std::optional<std::filesystem::path> recovery_folder_path();

// The session's own folders, "Pressmere/Recovery" and "Pressmere/Saving" in
// the per-user state folder, opened from "Pressmere" down through no link
// and held (`hold_recovery_folder`); one that fails the walk (a link, a
// folder of another user's or one others may change) is left as it is and
// named in `passed_over`, and its path is none.
struct RecoveryFolders {
  std::optional<std::filesystem::path> recovery, saving;
  std::vector<std::string> passed_over;
};
RecoveryFolders open_recovery_folders();

// Sets the engine's folder and keeps new documents from drawing the number
// of an entry already in it.
void use_recovery_folder(Engine& engine, std::filesystem::path folder);
// Raises the uid counter above the highest entry number in the folder.
void reserve_recovery_uids(const std::filesystem::path& folder);

// Writes every unsaved document (the unfilled one during a data-merge
// preview) and removes the entries of saved ones; the count written. The
// engine's own folder is made for the user alone (mode 0700); another
// folder is refused, and nothing written there, when it holds anything but
// the program's own entries and marks, or when it holds copies another
// session wrote (its numbers would take theirs).
Result<std::size_t, CommandError> save_recovery_entries(const Engine& engine,
                                                        const std::filesystem::path& folder);
// The entries of the folder by ascending number: each "<uid>.pressmere"
// named as the program names it (no leading zero, no sign) that the
// description the program writes ("<uid>.json") records (its size and
// digest), or beside the description an older version wrote. Unreadable
// folders and anything else give nothing.
// `read_copies` false: a copy whose size is the one recorded counts, unread
// (for naming and counting only; what opens or removes a copy checks the
// digest of the bytes it read).
std::vector<RecoveryEntry> list_recovery_entries(const std::filesystem::path& folder,
                                                 bool read_copies = true);
// Opens each entry that reads as a project as a new unsaved document; the
// new documents' indices in order. An entry of another folder is removed
// (its own files alone; a copy an older version described is left, and
// said); one of the engine's own folder stays, under the
// document's number, until the document is saved, closed or written again
// (an entry already open is passed over). An entry that does not read is left in the folder, and
// named in `warnings`: the user's work is never dropped without a word.
// The engine's progress hook sees each entry; a stop leaves the entries not
// yet read in the folder, counted in `warnings`.
struct RecoveryReopen {
  std::vector<std::size_t> opened;
  std::vector<std::string> warnings;
};
RecoveryReopen reopen_recovery_documents(Engine& engine, const std::filesystem::path& folder);

// Marks each unsaved document not marked yet ("<uid>.unsaved", its name),
// so that one whose changes the program ends with before their first copy
// is named at the next start; `marked` keeps the documents marked. What
// stands at a mark's name and is no file (a pipe, a folder) is passed over
// and left, once a session: the texts name each.
std::vector<std::string> mark_unsaved_documents(const Engine& engine, const std::filesystem::path& folder,
                                                std::set<std::uint64_t>& marked);
// At start, before the entries are read: the names of the documents whose
// unsaved changes have no copy (a mark without an entry), and the copies
// an earlier version left half written ("<uid>.tmp"), removed. The marks go.
struct RecoveryLeftovers {
  std::vector<std::filesystem::path> removed;
  std::vector<std::string> lost;
};
RecoveryLeftovers tidy_recovery_folder(const std::filesystem::path& folder);

// Saves in progress. While a `SaveInProgress` lives, a note in the folder
// given to `keep_save_notes_in` (none: no notes) names the temporary file
// the save writes beside the user's file, so that the next start can remove
// what a save killed halfway left there. Failures to note are ignored: the
// save goes on.
void keep_save_notes_in(std::optional<std::filesystem::path> folder);
class SaveInProgress {
 public:
  explicit SaveInProgress(const std::filesystem::path& temp);
  SaveInProgress(SaveInProgress&& other) noexcept;
  SaveInProgress(const SaveInProgress&) = delete;
  SaveInProgress& operator=(const SaveInProgress&) = delete;
  SaveInProgress& operator=(SaveInProgress&&) = delete;
  ~SaveInProgress();

 private:
  platform::SharedFolder folder_;
  std::string note_;
};
// At start: for each note of a save whose process no longer runs, removes
// the one temporary file it names (an absolute path to a regular file,
// reached through no link, whose name carries the note's process), then the
// note. What is no note of this program's (a folder, a pipe, a link, a file
// over a few KB) is passed over and left, named in `passed_over`. The saves
// of a process still running keep theirs.
struct InterruptedSaves {
  std::vector<std::filesystem::path> removed;
  std::vector<std::string> passed_over;
};
InterruptedSaves remove_interrupted_saves(const std::filesystem::path& folder);
// The same for the notes, in the folder given to `keep_save_notes_in`, of
// earlier saves of `target` alone: what a save removes beside its file.
InterruptedSaves remove_noted_leftovers(const std::filesystem::path& target);

// What the recovery save writes of one unsaved document, taken on the
// interface thread: the document is an immutable snapshot.
struct RecoverySnapshot {
  std::uint64_t uid = 0;
  Shared<Document> document;  // the unfilled one during a data-merge preview
  std::optional<std::filesystem::path> path;
  std::string title;
};

// The recovery save of the frame clock. A pass writes, on a thread of its
// own, only the unsaved documents changed since this writer last wrote
// them (or whose entry has gone since), and removes the entries of the
// saved ones as `save_recovery_entries` does; the interface thread only
// takes the snapshots. One pass runs at a time.
class RecoveryWriter {
 public:
  // `finished`, copied to the writer's thread, is called there once a pass
  // has ended (to wake the window).
  explicit RecoveryWriter(std::function<void()> finished = {});
  RecoveryWriter(const RecoveryWriter&) = delete;
  RecoveryWriter& operator=(const RecoveryWriter&) = delete;
  // Waits for a pass still running.
  ~RecoveryWriter();

  // Starts a pass unless one runs; the number of documents it writes (0:
  // nothing changed, and no pass started).
  std::size_t start(const Engine& engine, const std::filesystem::path& folder);
  bool running();
  // The outcome of the pass that ended last, once: the count written or the
  // first failure (the entries written before it stay written).
  std::optional<Result<std::size_t, CommandError>> take_outcome();
  // Waits for the pass running, if any; its outcome is then ready.
  void wait();
  // A pass on the calling thread, after the one running, for an end that
  // cannot wait for the next frame; the count written.
  Result<std::size_t, CommandError> write_now(const Engine& engine, const std::filesystem::path& folder);

  struct Written {
    std::weak_ptr<const Document> document;  // alive: the address is still that document
    std::optional<std::filesystem::path> path;
    std::string title;
    std::filesystem::path folder;
  };
  struct Outcome {
    std::vector<std::pair<std::uint64_t, Written>> written;
    std::optional<CommandError> error;
  };

 private:
  // The snapshots of the documents that need writing; removes the entries
  // of saved ones.
  std::vector<RecoverySnapshot> changed_documents(const Engine& engine, const std::filesystem::path& folder);
  void keep(Outcome outcome);
  void collect(std::optional<Outcome> outcome);

  std::function<void()> finished_;
  std::shared_ptr<Channel<Outcome>> outcomes_;
  bool running_ = false;
  std::optional<Result<std::size_t, CommandError>> outcome_;
  std::unordered_map<std::uint64_t, Written> written_;
  std::thread thread_;  // the last pass's
};

// What a pass does on the writer's thread: serialises and writes the
// snapshots in order, reading nothing but them, and stops at the first
// failure. With `mark` (`open_recovery_mark`), an entry written or removed
// since is passed over.
RecoveryWriter::Outcome write_recovery_snapshots(const std::vector<RecoverySnapshot>& snapshots,
                                                 const std::filesystem::path& folder, bool own_folder,
                                                 std::optional<std::uint64_t> mark);

}  // namespace pm
