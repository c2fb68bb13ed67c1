#pragma once
// Where one document's crash-recovery entry lives, and its removal. Kept
// apart from the saving so that the engine can drop an entry on close.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/json/value.h"
#include "platform/private_dir.h"

namespace pm {

// "<folder>/<uid>.<ext>".
std::filesystem::path recovery_entry_path(const std::filesystem::path& folder, std::uint64_t uid,
                                          std::string_view ext);
// "<uid>.<ext>", an entry's file name in its folder.
std::string recovery_entry_name(std::uint64_t uid, std::string_view ext);

// The session's own folders (the recovery folder, the notes of saves), as
// the start opened them: from then on every function given one of their
// paths works in what was opened, never through the path again.
void hold_recovery_folder(platform::SharedFolder folder);
void release_recovery_folders();
// The folder a recovery function given `folder` works in: the one held
// for that path, else `folder` as the caller named it; null when it cannot
// be opened (it is never made here).
platform::SharedFolder recovery_folder_at(const std::filesystem::path& folder);
// The same for a folder the program keeps for the user alone: one not held
// is opened below its parent through no link, and made 0700 when missing.
Result<platform::SharedFolder> private_recovery_folder(const std::filesystem::path& folder);

// The writer a description names: this process ("{process}-{token}").
std::string recovery_writer();

// The number a document's entry takes in `folder`: its uid, unless another
// session's entry stood at that number when its first copy was written
// there (two programs share the folder), then the number it took instead.
std::uint64_t recovery_entry_number(const std::filesystem::path& folder, std::uint64_t uid);
void set_recovery_entry_number(const std::filesystem::path& folder, std::uint64_t uid, std::uint64_t number);
// Whether entry `number`'s description is this process's: written by it
// (or taken over when it reopened the entry).
bool recovery_entry_is_ours(const platform::Folder& folder, std::uint64_t number);
// Whether the copy "<uid>.pressmere", as `file` shows it, is the very file
// this process wrote or checked against `description`'s digest and unchanged
// since (its identity and change time): bytes read from it while it stays
// so need no second digest.
bool recovery_copy_checked(const platform::Folder& folder, std::uint64_t uid,
                           const platform::Folder::Entry& file, const json::Object& description);

// The description of the entry `uid` when the program wrote it there: a
// regular file reached through no link that holds what a recovery save
// writes ("digest", "path", "saved", "size", "title", "writer"), or what an
// older version wrote ("path", "saved", "title"), nothing else.
std::optional<json::Object> own_recovery_description(const platform::Folder& folder, std::uint64_t uid);
std::optional<json::Object> own_recovery_description(const std::filesystem::path& folder, std::uint64_t uid);

// What a copy's description shows of it: nothing (no description of ours,
// or one whose size and digest are another file's), that an older version
// wrote it (no digest: it may be read, never removed), or that it is the
// very copy the description records.
enum class CopyProof : std::uint8_t { None, Older, Match };
CopyProof recovery_copy_proof(const json::Object& description, std::string_view copy);
// The same, reading the copy "<uid>.pressmere" itself.
CopyProof recovery_copy_proof(const platform::Folder& folder, std::uint64_t uid);
// This process wrote the copy "<uid>.pressmere" just now, as its
// description records: in the session's own folder, while the file stays
// the very one, unchanged (its identity and change time), its proof needs
// no second reading.
void note_recovery_copy_written(const platform::Folder& folder, std::uint64_t uid, std::string digest);
// What the copy's size alone shows, unread: Match stands for "of the size
// recorded" (never enough to remove it).
CopyProof recovery_copy_size(const platform::Folder& folder, std::uint64_t uid,
                             const json::Object& description);

// Whether "<folder>/<uid>.<ext>" is a file the program wrote: the copy
// ("pressmere", as its own description records it, or beside an older
// one), the description ("json") or the mark of unsaved changes ("unsaved",
// as `mark_unsaved_documents` writes it).
bool own_recovery_file(const platform::Folder& folder, std::uint64_t uid, std::string_view ext);
bool own_recovery_file(const std::filesystem::path& folder, std::uint64_t uid, std::string_view ext);
// Removes one entry's files (the copy, its description, the mark of unsaved
// changes), each only when the program wrote it and the copy only when its
// description records it; a missing file is normal. True when a copy an
// older version wrote was left (with its description): it proves nothing.
bool clear_recovery_entry(const platform::Folder& folder, std::uint64_t uid);
// The entry of the document `uid` of this session (at its number): its
// copy and description only while this process wrote them, so that a
// document of its own never removes another session's entry in a folder
// they share.
bool clear_recovery_entry(const std::filesystem::path& folder, std::uint64_t uid);
bool clear_document_entry(const platform::Folder& folder, std::uint64_t uid);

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
