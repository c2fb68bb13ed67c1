#pragma once
// Where one document's crash-recovery entry lives, and its removal. Kept
// apart from the saving so that the engine can drop an entry on close.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string_view>

#include "base/json/value.h"

namespace pm {

// "<folder>/<uid>.<ext>".
std::filesystem::path recovery_entry_path(const std::filesystem::path& folder, std::uint64_t uid,
                                          std::string_view ext);
// The description of the entry `uid` in `folder` when the program wrote it
// there: a regular file reached through no link that holds what a recovery
// save writes ("path", "saved", "title"), nothing else.
std::optional<json::Object> own_recovery_description(const std::filesystem::path& folder, std::uint64_t uid);
// Whether "<folder>/<uid>.<ext>" is a file the program wrote: the copy
// ("pressmere", beside its own description), the description ("json") or
// the mark of unsaved changes ("unsaved", as `mark_unsaved_documents`
// writes it).
bool own_recovery_file(const std::filesystem::path& folder, std::uint64_t uid, std::string_view ext);
// Removes one entry's files (the copy, its description, the mark of unsaved
// changes), each only when the program wrote it; a missing file is normal.
void clear_recovery_entry(const std::filesystem::path& folder, std::uint64_t uid);

// The recovery save of the frame clock writes on a thread of its own while
// the interface thread saves, closes and writes entries: every change of an
// entry's files happens under this one lock, and each is noted, so that a
// write of an older snapshot never lands after a newer write or a removal
// of the same entry.
std::unique_lock<std::mutex> lock_recovery_entries();
// With the lock held: the mark of a pass about to take its snapshots, kept
// open until `close_recovery_mark`.
std::uint64_t open_recovery_mark();
void close_recovery_mark(std::uint64_t mark);
// With the lock held: whether the entry was written or removed since `mark`.
bool recovery_entry_changed_since(std::uint64_t uid, std::uint64_t mark);
// With the lock held: the entry was written or removed just now.
void note_recovery_entry_change(std::uint64_t uid);

}  // namespace pm
