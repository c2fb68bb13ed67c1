#include "engine/recovery.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <iostream>
#include <iterator>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <utility>

#include "base/json/writer.h"
#include "base/sha256.h"
#include "base/strings.h"
#include "base/utf8.h"
#include "engine/engine.h"
#include "engine/missing_fonts.h"
#include "engine/output_files.h"
#include "engine/progress.h"
#include "engine/project_load.h"
#include "format/project.h"
#include "platform/dirs.h"
#include "platform/private_dir.h"
#include "platform/regular_file.h"

namespace pm {

namespace {
namespace fs = std::filesystem;

// "<digits>" or "+<digits>" without overflow: any number a name may hold,
// for keeping new documents off it.
std::optional<std::uint64_t> parse_uid(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    if (n > (UINT64_MAX - digit) / 10) return std::nullopt;
    n = n * 10 + digit;
  }
  return n;
}

// A number as the program writes it in an entry's name: digits alone, no
// leading zero, never 0 ("07" and "+7" are someone else's names).
std::optional<std::uint64_t> written_uid(std::string_view text) {
  if (text.empty() || text.front() == '0' || text.front() == '+') return std::nullopt;
  auto uid = parse_uid(text);
  if (!uid || cat(*uid) != text) return std::nullopt;
  return uid;
}

// The entry number of "<uid>.<ext>" as the program writes it; none for any
// other name.
std::optional<std::uint64_t> entry_uid(const std::string& name, std::string_view ext) {
  const auto dot = name.find('.');
  if (dot == std::string::npos || std::string_view(name).substr(dot + 1) != ext) return std::nullopt;
  return written_uid(std::string_view(name).substr(0, dot));
}

}  // namespace

std::optional<fs::path> recovery_folder_path() {
  auto base = platform::app_state_dir();
  if (!base) return std::nullopt;
  return *base / "Pressmere" / "Recovery";
}

RecoveryFolders open_recovery_folders() {
  RecoveryFolders out;
  auto base = platform::app_state_dir();
  if (!base) return out;
  // From the program's own folder down, through no link: a folder that
  // fails is passed over, neither written, tidied nor given a new mode.
  for (const char* step : {"Recovery", "Saving"}) {
    auto opened = platform::open_private_folder(*base, {"Pressmere", step}, platform::Reach::UserOnly);
    if (!opened) {
      // "Pressmere" itself failing fails both: said once.
      if (std::find(out.passed_over.begin(), out.passed_over.end(), opened.error().message) ==
          out.passed_over.end())
        out.passed_over.push_back(opened.error().message);
      continue;
    }
    (step == std::string_view("Recovery") ? out.recovery : out.saving) = (*opened)->path();
    hold_recovery_folder(std::move(*opened));
  }
  return out;
}

void reserve_recovery_uids(const fs::path& folder) {
  const platform::SharedFolder dir = recovery_folder_at(folder);
  if (!dir) return;
  std::uint64_t highest = 0;
  for (const std::string& name : dir->names()) {
    // Any "<uid>.…" counts: an entry, one being written ("<uid>.pressmere.part-…",
    // before "<uid>.tmp"), and whatever else holds a name a new document's
    // files would take (a mark, a description, a link or a pipe left there).
    if (const auto dot = name.find('.'); dot != std::string::npos && dot > 0)
      if (auto uid = parse_uid(std::string_view(name).substr(0, dot))) highest = std::max(highest, *uid);
  }
  if (highest) reserve_slot_uids_above(highest);
}

void use_recovery_folder(Engine& engine, fs::path folder) {
  reserve_recovery_uids(folder);
  engine.recovery_dir = std::move(folder);
}

namespace {

RecoverySnapshot snapshot_of(const DocSlot& slot) {
  return RecoverySnapshot{slot.uid, slot.kept ? slot.kept : slot.document, slot.path, document_name(slot)};
}

// The names in `folder` that are no files of the program's: anything but
// an entry's copy as its description records it, the description, a mark,
// and a temporary file of one of them being written. `others` gets the
// descriptions another process wrote (or an older version).
std::vector<std::string> foreign_names(const platform::Folder& folder, std::vector<std::string>& others) {
  std::vector<std::string> foreign;
  const std::string writer = recovery_writer();
  for (const std::string& name : folder.names()) {
    // Gone since the folder was read (another session's temporary file
    // renamed into place): nothing stands there.
    if (folder.look(name).kind == platform::Folder::Kind::None) continue;
    const bool temp = platform::save_temp_owner(path_from_utf8(name)).has_value();
    const std::string written = temp ? name.substr(0, name.rfind(".part-")) : name;
    bool own = false;
    for (const char* ext : {"pressmere", "json", "unsaved"})
      if (auto uid = entry_uid(written, ext))
        own = temp ? folder.look(name).kind == platform::Folder::Kind::Regular
                   : own_recovery_file(folder, *uid, ext);
    if (!own && folder.look(name).kind != platform::Folder::Kind::None) foreign.push_back(name);
    if (own && !temp)
      if (auto uid = entry_uid(name, "json"))
        if (auto described = own_recovery_description(folder, *uid)) {
          auto by = described->find("writer");
          if (by == described->end() || !by->second.is_string() || by->second.as_string() != writer)
            others.push_back(name);
        }
  }
  std::sort(foreign.begin(), foreign.end());
  std::sort(others.begin(), others.end());
  return foreign;
}

std::string some_names(const std::vector<std::string>& names) {
  std::string out;
  for (std::size_t i = 0; i < names.size() && i < 5; ++i) out += cat(i ? ", " : "", names[i]);
  if (names.size() > 5) out += cat(" and ", names.size() - 5, " more");
  return out;
}

Result<platform::SharedFolder, CommandError> prepare_folder(const fs::path& folder, bool own) {
  if (own) {
    // The copies hold the user's unsaved work: the session's own folder is
    // the user's alone, as the start opened it.
    auto made = private_recovery_folder(folder);
    if (!made) return Err(CommandError::msg(made.error().message));
    return std::move(*made);
  }
  // A folder given by the caller is taken as named, and keeps its modes.
  auto opened = platform::open_named_folder(folder, true);
  if (!opened) return Err(CommandError::msg(opened.error().message));
  // A folder of the caller's may hold the user's own files under the names
  // entries take: the program writes only where nothing is but its own.
  std::vector<std::string> others;
  const std::vector<std::string> foreign = foreign_names(**opened, others);
  if (!foreign.empty())
    return Err(
        file_error(folder, cat("holds ", foreign.size(), " file(s) the program did not write there (",
                               some_names(foreign), "); give an empty folder or one of recovery copies")));
  // Numbers start again in each session: another session's copies there
  // would be written over or removed under this session's numbers.
  if (!others.empty())
    return Err(file_error(folder, cat("holds the recovery copies of another session (", some_names(others),
                                      "); open them first, or give another folder")));
  return std::move(*opened);
}

// The description of a copy of `bytes`, written now by this process.
std::string describe(const RecoverySnapshot& snapshot, const std::string& digest, std::size_t size) {
  json::Object description;
  description.insert_or_assign("digest", json::Value(digest));
  description.insert_or_assign("size", json::Value(static_cast<std::uint64_t>(size)));
  description.insert_or_assign("writer", json::Value(recovery_writer()));
  description.insert_or_assign("path",
                               snapshot.path ? json::Value(utf8_from_path(*snapshot.path)) : json::Value());
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  description.insert_or_assign(
      "saved",
      json::Value(static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(now).count())));
  description.insert_or_assign("title", json::Value(snapshot.title));
  return json::to_compact(json::Value(std::move(description)));
}

// Writes `name` through a temporary name noted as a save's (a copy cut
// short goes at the next start); with `replace` false it takes the name
// only while nothing stands there (Taken).
Result<void, platform::FileError> write_noted(const platform::Folder& folder, const std::string& name,
                                              std::string_view bytes, bool replace) {
  for (int tries = 1;; ++tries) {
    const std::string temp = platform::save_temp_path(path_from_utf8(name)).native();
    const SaveInProgress noted(folder.path_of(temp));
    auto written =
        replace ? folder.write_own_via(name, temp, bytes) : folder.write_new_via(name, temp, bytes);
    if (written || written.error().fault == platform::FileFault::Taken) return written;
    // A temporary name taken already (a failed write removes its own) is
    // passed over for the next one.
    if (tries == 8 || folder.look(temp).kind == platform::Folder::Kind::None) return written;
  }
}

// One entry from its project bytes; with `mark`, passed over (false) when
// the entry was written or removed since the snapshot was taken.
Result<bool, CommandError> write_entry(const platform::Folder& folder, const RecoverySnapshot& snapshot,
                                       std::string_view bytes, std::optional<std::uint64_t> mark, bool own) {
  std::unique_lock lock = lock_recovery_entries();
  if (mark && recovery_entry_changed_since(snapshot.uid, *mark)) return false;
  const std::string digest = sha256_hex(bytes);
  const std::string described_text = describe(snapshot, digest, bytes.size());
  // Another program may write in the same folder at the same moment: a
  // number is taken only where nothing stands at the rename (its
  // description first, then its copy), and an entry is rewritten only
  // while its description is this process's. In the session's own folder
  // a number another session took makes the document take the next free
  // one; a folder the caller names is refused, as when its copies were
  // seen before.
  for (int tries = 0;; ++tries) {
    const std::uint64_t number = recovery_entry_number(folder.path(), snapshot.uid);
    const std::string described = recovery_entry_name(number, "json");
    const std::string project = recovery_entry_name(number, "pressmere");
    const bool ours = recovery_entry_is_ours(folder, number);
    // The description first: a copy is taken as an entry only beside its
    // own description, so a copy whose description could not be written is
    // never left behind. It records the copy (its size and digest) and the
    // session that wrote it: a file of another's under the copy's name is
    // never taken for it, nor removed.
    std::string at = described;
    auto written =
        ours ? folder.write_own(described, described_text)
             : folder.write_new_via(described, platform::save_temp_path(described).native(), described_text);
    if (written) {
      at = project;
      written = write_noted(folder, project, bytes, ours);
      // The copy's name was taken: the number is not this session's.
      if (!written && written.error().fault == platform::FileFault::Taken) (void)folder.remove_own(described);
    }
    if (written) {
      note_recovery_copy_written(folder, number, digest);
      break;
    }
    if (written.error().fault != platform::FileFault::Taken)
      return Err(file_error(folder.path_of(at), written.error().message));
    if (!own)
      return Err(file_error(folder.path(), cat("holds the recovery copies of another session (", at,
                                               "); open them first, or give another folder")));
    if (tries == 64) return Err(file_error(folder.path_of(at), written.error().message));
    // A number above every name there and every document's of this process.
    reserve_recovery_uids(folder.path());
    set_recovery_entry_number(folder.path(), snapshot.uid, draw_slot_uid());
  }
  note_recovery_entry_change(snapshot.uid);
  return true;
}

bool own_folder(const Engine& engine, const fs::path& folder) {
  return engine.recovery_dir && *engine.recovery_dir == folder;
}

bool entry_present(const fs::path& folder, std::uint64_t uid) {
  const platform::SharedFolder dir = recovery_folder_at(folder);
  const std::uint64_t number = recovery_entry_number(folder, uid);
  return dir && dir->look(recovery_entry_name(number, "pressmere")).kind != platform::Folder::Kind::None &&
         dir->look(recovery_entry_name(number, "json")).kind != platform::Folder::Kind::None;
}

}  // namespace

RecoveryWriter::Outcome write_recovery_snapshots(const std::vector<RecoverySnapshot>& snapshots,
                                                 const fs::path& folder, bool own,
                                                 std::optional<std::uint64_t> mark) {
  RecoveryWriter::Outcome out;
  auto made = prepare_folder(folder, own);
  if (!made) {
    out.error = made.error();
    return out;
  }
  const platform::Folder& dir = **made;
  for (const RecoverySnapshot& snapshot : snapshots) {
    // A document that cannot be written leaves its earlier entry untouched.
    auto bytes = write_project(*snapshot.document);
    if (!bytes) {
      out.error = file_error(recovery_entry_path(folder, snapshot.uid, "pressmere"), bytes.error().message());
      break;
    }
    auto wrote = write_entry(dir, snapshot, *bytes, mark, own);
    if (!wrote) {
      out.error = wrote.error();
      break;
    }
    if (*wrote)
      out.written.emplace_back(
          snapshot.uid, RecoveryWriter::Written{snapshot.document, snapshot.path, snapshot.title, folder});
  }
  return out;
}

Result<std::size_t, CommandError> save_recovery_entries(const Engine& engine, const fs::path& folder) {
  const platform::SharedFolder dir = PM_TRY(prepare_folder(folder, own_folder(engine, folder)));
  std::size_t count = 0;
  for (const DocSlot& slot : engine.docs) {
    if (!slot.unsaved()) {
      clear_document_entry(*dir, slot.uid);
      continue;
    }
    const RecoverySnapshot snapshot = snapshot_of(slot);
    // A document that cannot be written leaves its earlier entry untouched.
    auto bytes = write_project(*snapshot.document);
    if (!bytes)
      return Err(file_error(recovery_entry_path(folder, slot.uid, "pressmere"), bytes.error().message()));
    PM_TRY(write_entry(*dir, snapshot, *bytes, std::nullopt, own_folder(engine, folder)));
    ++count;
  }
  return count;
}

RecoveryWriter::RecoveryWriter(std::function<void()> finished)
    : finished_(std::move(finished)), outcomes_(make_channel<Outcome>()) {}

RecoveryWriter::~RecoveryWriter() {
  if (thread_.joinable()) thread_.join();
}

std::vector<RecoverySnapshot> RecoveryWriter::changed_documents(const Engine& engine,
                                                                const fs::path& folder) {
  std::erase_if(written_, [&](const auto& w) {
    return std::none_of(engine.docs.begin(), engine.docs.end(),
                        [&](const DocSlot& slot) { return slot.uid == w.first; });
  });
  std::vector<RecoverySnapshot> changed;
  for (const DocSlot& slot : engine.docs) {
    if (!slot.unsaved()) {
      clear_recovery_entry(folder, slot.uid);
      written_.erase(slot.uid);
      continue;
    }
    RecoverySnapshot snapshot = snapshot_of(slot);
    // Written before and still there: nothing to do. A save, revert or
    // close since has removed the entry, and the document is written again.
    auto w = written_.find(slot.uid);
    if (w != written_.end() && w->second.folder == folder && w->second.document.lock() == snapshot.document &&
        w->second.path == snapshot.path && w->second.title == snapshot.title &&
        entry_present(folder, slot.uid))
      continue;
    changed.push_back(std::move(snapshot));
  }
  return changed;
}

void RecoveryWriter::keep(Outcome outcome) {
  for (auto& [uid, written] : outcome.written) written_.insert_or_assign(uid, std::move(written));
  if (outcome.error)
    outcome_ = Err(std::move(*outcome.error));
  else
    outcome_ = outcome.written.size();
}

void RecoveryWriter::collect(std::optional<Outcome> outcome) {
  if (!outcome) return;
  running_ = false;
  keep(std::move(*outcome));
}

bool RecoveryWriter::running() {
  if (running_) collect(outcomes_->try_recv());
  return running_;
}

std::optional<Result<std::size_t, CommandError>> RecoveryWriter::take_outcome() {
  (void)running();
  return std::exchange(outcome_, std::nullopt);
}

void RecoveryWriter::wait() {
  if (running_) collect(outcomes_->recv());
  if (thread_.joinable()) thread_.join();
}

std::size_t RecoveryWriter::start(const Engine& engine, const fs::path& folder) {
  if (running()) return 0;
  // Taken before the snapshots: a save, close or write of an entry after
  // them keeps this pass from writing that entry.
  const std::uint64_t mark = [] {
    std::unique_lock lock = lock_recovery_entries();
    return open_recovery_mark();
  }();
  std::vector<RecoverySnapshot> snapshots = changed_documents(engine, folder);
  if (snapshots.empty()) {
    std::unique_lock lock = lock_recovery_entries();
    close_recovery_mark(mark);
    return 0;
  }
  const std::size_t count = snapshots.size();
  // The pass before has answered: its thread ends, if it has not yet.
  if (thread_.joinable()) thread_.join();
  running_ = true;
  thread_ = std::thread([snapshots = std::move(snapshots), folder, own = own_folder(engine, folder), mark,
                         outcomes = outcomes_, finished = finished_] {
    Outcome out;
    try {
      out = write_recovery_snapshots(snapshots, folder, own, mark);
    } catch (const std::exception& e) {
      out.error = CommandError::msg(cat("the recovery save failed: ", e.what()));
    } catch (...) {
      out.error = CommandError::msg("the recovery save failed");
    }
    {
      std::unique_lock lock = lock_recovery_entries();
      close_recovery_mark(mark);
    }
    outcomes->send(std::move(out));
    if (finished) finished();
  });
  return count;
}

Result<std::size_t, CommandError> RecoveryWriter::write_now(const Engine& engine, const fs::path& folder) {
  wait();
  Outcome out = write_recovery_snapshots(changed_documents(engine, folder), folder,
                                         own_folder(engine, folder), std::nullopt);
  const std::size_t count = out.written.size();
  std::optional<CommandError> error = std::move(out.error);
  out.error.reset();
  keep(std::move(out));
  outcome_.reset();
  if (error) return Err(std::move(*error));
  return count;
}

std::vector<RecoveryEntry> list_recovery_entries(const fs::path& folder, bool read_copies) {
  std::vector<RecoveryEntry> entries;
  const platform::SharedFolder dir = recovery_folder_at(folder);
  if (!dir) return entries;
  for (const std::string& name : dir->names()) {
    // Only what the program wrote: its name exactly, the copy its own
    // description records (or one an older version described).
    const auto uid = entry_uid(name, "pressmere");
    if (!uid) continue;
    auto description = own_recovery_description(*dir, *uid);
    if (!description) continue;
    const CopyProof proof =
        read_copies ? recovery_copy_proof(*dir, *uid) : recovery_copy_size(*dir, *uid, *description);
    if (proof == CopyProof::None) continue;
    entries.push_back({*uid, std::move(*description), proof});
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const RecoveryEntry& a, const RecoveryEntry& b) { return a.uid < b.uid; });
  return entries;
}

namespace {

std::mutex g_save_notes_mutex;
std::optional<fs::path> g_save_notes;

constexpr std::string_view kNoteSuffix = ".saving";

// The file a temporary file "{name}.part-…" is written for; none for
// another name.
std::optional<fs::path> save_target_of(const fs::path& temp) {
  const std::string name = utf8_from_path(temp.filename());
  const auto at = name.rfind(".part-");
  if (at == std::string::npos || at == 0) return std::nullopt;
  return temp.parent_path() / path_from_utf8(name.substr(0, at));
}

}  // namespace

void keep_save_notes_in(std::optional<fs::path> folder) {
  std::lock_guard lock(g_save_notes_mutex);
  g_save_notes = std::move(folder);
}

namespace {
// The path with its folder's links resolved: a document saved in a folder
// reached through a link (a home folder elsewhere) has its leftover named
// where it really is, which the start removes through no link.
fs::path through_no_link(const fs::path& path, std::error_code& ec) {
  const fs::path absolute = fs::absolute(path, ec);
  if (ec) return {};
  std::error_code real_ec;
  const fs::path folder = fs::canonical(absolute.parent_path(), real_ec);
  return real_ec ? absolute : folder / absolute.filename();
}
}  // namespace

SaveInProgress::SaveInProgress(const fs::path& temp) {
  std::optional<fs::path> folder;
  {
    std::lock_guard lock(g_save_notes_mutex);
    folder = g_save_notes;
  }
  if (!folder || !save_target_of(temp)) return;
  // The notes name the user's files: the folder is the user's alone.
  auto dir = private_recovery_folder(*folder);
  if (!dir) return;
  // The note's name carries the saving process, so that the next start
  // removes only what that process's own save named.
  const platform::SaveOwner owner = platform::this_save_owner();
  char name[32];
  std::snprintf(name, sizeof name, "%016zx", std::hash<std::string>{}(utf8_from_path(temp)));
  std::string note = cat(owner.process, "-", owner.token, "-", name, kNoteSuffix);
  std::error_code ec;
  // The next start removes only what an absolute path through no link names.
  const fs::path absolute = through_no_link(temp, ec);
  if (ec) return;
  if (auto written = (*dir)->write_own(note, utf8_from_path(absolute)); !written) {
    std::cerr << "the save goes on without its note: " << utf8_from_path((*dir)->path_of(note)) << ": "
              << written.error().message << "\n";
  } else {
    folder_ = std::move(*dir);
    note_ = std::move(note);
  }
}

SaveInProgress::SaveInProgress(SaveInProgress&& other) noexcept
    : folder_(std::move(other.folder_)), note_(std::exchange(other.note_, {})) {}

SaveInProgress::~SaveInProgress() {
  if (note_.empty() || !folder_) return;
  (void)folder_->remove_own(note_);
}

namespace {

// A path, at most, with room to spare: anything longer is no note of ours.
constexpr std::uint64_t kNoteLimit = 8192;

bool hex16(std::string_view text) {
  return text.size() == 16 && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

// What a note's name says: none for a name this program does not write;
// an owner of none for the form before the owner was in the name.
std::optional<std::optional<platform::SaveOwner>> note_owner(std::string_view name) {
  if (!name.ends_with(kNoteSuffix)) return std::nullopt;
  name.remove_suffix(kNoteSuffix.size());
  if (hex16(name)) return std::optional<platform::SaveOwner>();
  if (name.size() < 17 || name[name.size() - 17] != '-' || !hex16(name.substr(name.size() - 16)))
    return std::nullopt;
  // "{process}-{token}" read as the two first numbers of a temporary name.
  const auto owner =
      platform::save_temp_owner(path_from_utf8(cat("x.part-", name.substr(0, name.size() - 17), "-0")));
  if (!owner) return std::nullopt;
  return std::optional<platform::SaveOwner>(*owner);
}

// One note: its leftover removed when it is the one file the note names
// and that file is a leftover of the note's own save, and the note with it
// once its process is gone. With `only`, notes of other files are left.
void clear_note(const platform::Folder& folder, const std::string& name, const std::optional<fs::path>& only,
                InterruptedSaves& out) {
  const std::string shown = utf8_from_path(folder.path_of(name));
  const auto named = note_owner(name);
  if (!named) {
    if (!only) out.passed_over.push_back(cat(shown, ": not a name this program gives its notes"));
    return;
  }
  // Never opened unless it is a regular file itself: a folder, a pipe or a
  // link to a device in its place is passed over and left where it is.
  if (folder.look(name).kind != platform::Folder::Kind::Regular) {
    if (!only) out.passed_over.push_back(cat(shown, ": not a regular file"));
    return;
  }
  auto text = folder.read_own(name, kNoteLimit);
  if (!text) {
    if (!only) out.passed_over.push_back(cat(shown, ": ", text.error().message));
    return;
  }
  const fs::path temp = path_from_utf8(*text);
  const std::optional<fs::path> target = save_target_of(temp);
  if (only && (!target || *target != *only)) return;
  const std::optional<platform::SaveOwner> temp_owner = platform::save_temp_owner(temp);
  const std::optional<platform::SaveOwner> owner = named->has_value() ? **named : temp_owner;
  // A save of a process still running is under way.
  if (owner && !platform::save_owner_gone(*owner)) return;
  bool keep_note = false;
  if (!target || !temp_owner || !owner || !(*temp_owner == *owner)) {
    out.passed_over.push_back(cat(shown, ": names no temporary file of its own save"));
  } else if (auto removed = platform::remove_save_leftover(temp); !removed) {
    // A fault of the system may pass, and a folder absent now (a drive not
    // mounted) may come back: the next start tries again.
    keep_note = removed.error().fault == platform::FileFault::Failed ||
                removed.error().fault == platform::FileFault::Missing;
    out.passed_over.push_back(cat(utf8_from_path(temp), ": left in place (", removed.error().message, ")",
                                  keep_note ? "; its note stays for the next start" : ""));
  } else if (*removed) {
    out.removed.push_back(temp);
  }
  if (!keep_note) (void)folder.remove_own(name);
}

void clear_notes(const fs::path& folder, const std::optional<fs::path>& only, InterruptedSaves& out) {
  const platform::SharedFolder dir = recovery_folder_at(folder);
  if (!dir) return;
  std::vector<std::string> notes;
  for (const std::string& name : dir->names())
    if (name.ends_with(kNoteSuffix)) notes.push_back(name);
  std::sort(notes.begin(), notes.end());
  for (const std::string& note : notes) {
    // One note that cannot be read never stops the rest, nor the start.
    try {
      clear_note(*dir, note, only, out);
    } catch (const std::exception& e) {
      out.passed_over.push_back(cat(utf8_from_path(dir->path_of(note)), ": ", e.what()));
    }
  }
  std::sort(out.removed.begin(), out.removed.end());
}

}  // namespace

InterruptedSaves remove_interrupted_saves(const fs::path& folder) {
  InterruptedSaves out;
  clear_notes(folder, std::nullopt, out);
  return out;
}

InterruptedSaves remove_noted_leftovers(const fs::path& target) {
  InterruptedSaves out;
  std::optional<fs::path> folder;
  {
    std::lock_guard lock(g_save_notes_mutex);
    folder = g_save_notes;
  }
  std::error_code ec;
  const fs::path absolute = through_no_link(target, ec);
  if (folder && !ec) clear_notes(*folder, absolute, out);
  return out;
}

std::vector<std::string> mark_unsaved_documents(const Engine& engine, const fs::path& folder,
                                                std::set<std::uint64_t>& marked) {
  std::vector<std::string> passed_over;
  platform::SharedFolder dir;
  for (const DocSlot& slot : engine.docs) {
    if (!slot.unsaved()) {
      // Saved, or its changes undone: nothing of it would be lost.
      const std::uint64_t number = recovery_entry_number(folder, slot.uid);
      if (marked.erase(slot.uid))
        if (auto found = recovery_folder_at(folder); found && own_recovery_file(*found, number, "unsaved"))
          (void)found->remove_own(recovery_entry_name(number, "unsaved"));
      continue;
    }
    if (!marked.insert(slot.uid).second) continue;
    // The entry's own folder exists once the first copy is written; before
    // that, the mark makes it.
    if (!dir)
      if (auto made = private_recovery_folder(folder)) dir = std::move(*made);
    if (!dir) continue;
    json::Object mark;
    mark.insert_or_assign("title", json::Value(document_name(slot)));
    // Once a session: a pipe or a folder of that name is named, not waited on.
    const std::string file = recovery_entry_name(recovery_entry_number(folder, slot.uid), "unsaved");
    if (auto written = dir->write_own(file, json::to_compact(json::Value(std::move(mark)))); !written)
      passed_over.push_back(cat(utf8_from_path(dir->path_of(file)), ": ", written.error().message));
  }
  std::erase_if(marked, [&](std::uint64_t uid) {
    return std::none_of(engine.docs.begin(), engine.docs.end(),
                        [&](const DocSlot& s) { return s.uid == uid; });
  });
  return passed_over;
}

RecoveryLeftovers tidy_recovery_folder(const fs::path& folder) {
  RecoveryLeftovers out;
  const platform::SharedFolder dir = recovery_folder_at(folder);
  if (!dir) return out;
  std::vector<std::string> names = dir->names();
  std::sort(names.begin(), names.end());
  auto regular = [&](const std::string& name) {
    return dir->look(name).kind == platform::Folder::Kind::Regular;
  };
  auto removed = [&](const std::string& name) {
    auto gone = dir->remove_own(name);
    if (gone && *gone) out.removed.push_back(dir->path_of(name));
  };
  // Only the program's own files, under the names it writes and as it wrote
  // them: a folder, a link, a pipe or anyone else's file is left alone.
  for (const std::string& name : names) {
    // A copy, a description or a mark being written when its process ended.
    if (const auto owner = platform::save_temp_owner(path_from_utf8(name));
        owner && platform::save_owner_gone(*owner)) {
      const std::string target = name.substr(0, name.rfind(".part-"));
      const bool ours =
          entry_uid(target, "pressmere") || entry_uid(target, "json") || entry_uid(target, "unsaved");
      if (ours && regular(name)) removed(name);
      continue;
    }
    if (entry_uid(name, "tmp")) {
      // A copy an earlier version was writing when the program ended: it was
      // never whole.
      if (regular(name)) removed(name);
      continue;
    }
    const std::optional<std::uint64_t> uid = entry_uid(name, "unsaved");
    if (!uid || !own_recovery_file(*dir, *uid, "unsaved")) continue;
    if (!own_recovery_file(*dir, *uid, "pressmere")) {
      std::string title = cat(*uid);
      if (auto text = dir->read_own(name, kNoteLimit))
        if (auto value = json::parse(*text); value && value->is_object())
          if (auto t = value->as_object().find("title");
              t != value->as_object().end() && t->second.is_string() && !t->second.as_string().empty())
            title = t->second.as_string();
      out.lost.push_back(std::move(title));
    }
    (void)dir->remove_own(name);
  }
  return out;
}

RecoveryReopen reopen_recovery_documents(Engine& engine, const fs::path& folder) {
  // New documents must not take the number of an entry still waiting here.
  reserve_recovery_uids(folder);
  // In the session's own folder the reopened document keeps its entry's
  // number and files: a second crash before it is saved, closed or written
  // again by the next recovery save still finds the work there.
  const bool own_folder = engine.recovery_dir && *engine.recovery_dir == folder;
  RecoveryReopen out;
  const platform::SharedFolder dir = recovery_folder_at(folder);
  if (!dir) return out;
  // Each copy is read once, below, and its digest checked on what was read.
  const std::vector<RecoveryEntry> entries = list_recovery_entries(folder, false);
  // Each one takes a moment to read: the window shows how far it has come,
  // and a stop leaves the rest where they are, for the next start.
  ProgressReport progress(engine, "Recovering unsaved documents", entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const RecoveryEntry& entry = entries[i];
    if (!progress.step(i)) {
      out.warnings.push_back(
          cat(entries.size() - i, " unsaved document(s) were not recovered; they stay for the next start"));
      break;
    }
    if (own_folder && std::any_of(engine.docs.begin(), engine.docs.end(), [&](const DocSlot& s) {
          return recovery_entry_number(folder, s.uid) == entry.uid;
        }))
      continue;  // already open
    const fs::path project = recovery_entry_path(folder, entry.uid, "pressmere");
    auto unread = [&](std::string_view why) {
      std::string name = cat(entry.uid);
      if (auto t = entry.description.find("title");
          t != entry.description.end() && t->second.is_string() && !t->second.as_string().empty())
        name = cat("\"", t->second.as_string(), "\"");
      out.warnings.push_back(cat("the unsaved document ", name, " could not be recovered (", why,
                                 "); its copy stays in ", utf8_from_path(project)));
    };
    // The folder's own file: a link in its place names another file, which
    // is no copy of the program's.
    const std::string copy_name = recovery_entry_name(entry.uid, "pressmere");
    const platform::Folder::Entry before = dir->look(copy_name);
    auto bytes = dir->read_own(copy_name, platform::kLargeFileLimit);
    if (!bytes) {
      unread(bytes.error().message);
      continue;
    }
    // What was read is the copy its description records, or no copy at all
    // (a file saved under its name since): that one is the user's. A copy
    // the start has checked already (the tidying before), unchanged since
    // and while it was read, keeps that proof: its digest is not taken twice.
    const CopyProof proof = bytes->size() == before.size &&
                                    recovery_copy_checked(*dir, entry.uid, before, entry.description) &&
                                    dir->look(copy_name) == before
                                ? CopyProof::Match
                                : recovery_copy_proof(entry.description, *bytes);
    if (proof == CopyProof::None) continue;
    std::vector<std::string> read_warnings;
    auto doc = load_project_document(*bytes, &read_warnings);
    if (!doc) {
      unread(fmt_command_error(doc.error()));
      continue;
    }
    // What the reader mended in the copy is named as an open names it.
    for (std::string& w : read_warnings) out.warnings.push_back(std::move(w));
    std::optional<fs::path> path;
    std::shared_ptr<const void> fonts;
    if (auto found = entry.description.find("path");
        found != entry.description.end() && found->second.is_string()) {
      path = path_from_utf8(found->second.as_string());
      fonts = load_document_fonts_folder(*doc, *path).handle;
    }
    Document copy = *doc;
    DocSlot slot = doc_slot_new(std::move(*doc), path);
    // Two objects with the same content: the document counts as unsaved.
    slot.document = share(std::move(copy));
    slot.revision = 2;
    slot.saved_revision = 1;
    slot.document_fonts = std::move(fonts);
    if (own_folder) slot.uid = entry.uid;
    const std::uint64_t uid = slot.uid;
    const std::size_t index = add_document(engine, std::move(slot));
    out.opened.push_back(index);
    // As an open says: the fonts the document names that this machine lacks.
    if (engine.cache)
      for (std::string& lost : missing_font_warnings(*engine.docs[index].document, *engine.cache)) {
        const std::string& title = engine.docs[index].document->title;
        out.warnings.push_back(title.empty() ? std::move(lost) : cat(title, ": ", lost));
      }
    if (uid == entry.uid) {
      // The session's own folder, which only the user reaches: the entry is
      // this session's now, described anew as read (a copy an older version
      // described gets its digest), so that it goes once the document is
      // saved or closed, and the next recovery save rewrites it.
      json::Object description = entry.description;
      if (proof == CopyProof::Older) {
        description.insert_or_assign("digest", json::Value(sha256_hex(*bytes)));
        description.insert_or_assign("size", json::Value(static_cast<std::uint64_t>(bytes->size())));
      }
      description.insert_or_assign("writer", json::Value(recovery_writer()));
      std::unique_lock lock = lock_recovery_entries();
      (void)dir->write_own(recovery_entry_name(entry.uid, "json"),
                           json::to_compact(json::Value(std::move(description))));
      note_recovery_entry_change(entry.uid);
      continue;
    }
    if (clear_recovery_entry(*dir, entry.uid))
      out.warnings.push_back(cat("the copy ", utf8_from_path(project),
                                 " was written by an earlier version, which recorded no digest of it: it was "
                                 "opened and left in its folder"));
  }
  return out;
}

}  // namespace pm
