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

void reserve_recovery_uids(const fs::path& folder) {
  std::error_code ec;
  std::uint64_t highest = 0;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = utf8_from_path(it->path().filename());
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
// an entry's copy beside its own description, the description, a mark, and
// a temporary file of one of them being written.
std::vector<std::string> foreign_names(const fs::path& folder) {
  std::vector<std::string> foreign;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = utf8_from_path(it->path().filename());
    const bool temp = platform::save_temp_owner(it->path()).has_value();
    const std::string written = temp ? name.substr(0, name.rfind(".part-")) : name;
    bool own = false;
    for (const char* ext : {"pressmere", "json", "unsaved"})
      if (auto uid = entry_uid(written, ext))
        own = temp ? fs::is_regular_file(fs::symlink_status(it->path(), ec))
                   : own_recovery_file(folder, *uid, ext);
    if (!own) foreign.push_back(name);
  }
  std::sort(foreign.begin(), foreign.end());
  return foreign;
}

Result<void, CommandError> prepare_folder(const fs::path& folder, bool own) {
  if (own) {
    // The copies hold the user's unsaved work: the session's own folder is
    // the user's alone. A folder given by the caller keeps its modes.
    if (auto made = platform::make_private_folder(folder); !made)
      return Err(CommandError::msg(made.error().message));
    return {};
  }
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return Err(file_error(folder, ec.message()));
  // A folder of the caller's may hold the user's own files under the names
  // entries take: the program writes only where nothing is but its own.
  const std::vector<std::string> foreign = foreign_names(folder);
  if (!foreign.empty()) {
    std::string names;
    for (std::size_t i = 0; i < foreign.size() && i < 5; ++i) names += cat(i ? ", " : "", foreign[i]);
    if (foreign.size() > 5) names += cat(" and ", foreign.size() - 5, " more");
    return Err(file_error(folder, cat("holds ", foreign.size(), " file(s) the program did not write there (",
                                      names, "); give an empty folder or one of recovery copies")));
  }
  return {};
}

// One entry from its project bytes; with `mark`, passed over (false) when
// the entry was written or removed since the snapshot was taken.
Result<bool, CommandError> write_entry(const fs::path& folder, const RecoverySnapshot& snapshot,
                                       std::string_view bytes, std::optional<std::uint64_t> mark) {
  std::unique_lock lock = lock_recovery_entries();
  if (mark && recovery_entry_changed_since(snapshot.uid, *mark)) return false;
  // The description first: a copy is taken as an entry only beside its own
  // description, so a copy whose description could not be written is never
  // left behind.
  json::Object description;
  description.insert_or_assign("path",
                               snapshot.path ? json::Value(utf8_from_path(*snapshot.path)) : json::Value());
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  description.insert_or_assign(
      "saved",
      json::Value(static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(now).count())));
  description.insert_or_assign("title", json::Value(snapshot.title));
  const fs::path described = recovery_entry_path(folder, snapshot.uid, "json");
  if (auto written =
          platform::write_own_file(described, json::to_compact(json::Value(std::move(description))));
      !written)
    return Err(file_error(described, written.error().message));
  const fs::path project = recovery_entry_path(folder, snapshot.uid, "pressmere");
  for (int tries = 1;; ++tries) {
    // Noted as a save's is: a copy cut short goes at the next start.
    const fs::path temp = platform::save_temp_path(project);
    const SaveInProgress noted(temp);
    auto written = platform::write_own_file_via(project, temp, bytes);
    if (written) break;
    // A temporary name taken already (a failed write removes its own) is
    // passed over for the next one.
    std::error_code ec;
    if (tries == 8 || !fs::exists(fs::symlink_status(temp, ec)))
      return Err(file_error(project, written.error().message));
  }
  note_recovery_entry_change(snapshot.uid);
  return true;
}

bool own_folder(const Engine& engine, const fs::path& folder) {
  return engine.recovery_dir && *engine.recovery_dir == folder;
}

bool entry_present(const fs::path& folder, std::uint64_t uid) {
  std::error_code ec;
  return fs::exists(recovery_entry_path(folder, uid, "pressmere"), ec) &&
         fs::exists(recovery_entry_path(folder, uid, "json"), ec);
}

}  // namespace

RecoveryWriter::Outcome write_recovery_snapshots(const std::vector<RecoverySnapshot>& snapshots,
                                                 const fs::path& folder, bool own,
                                                 std::optional<std::uint64_t> mark) {
  RecoveryWriter::Outcome out;
  if (auto made = prepare_folder(folder, own); !made) {
    out.error = made.error();
    return out;
  }
  for (const RecoverySnapshot& snapshot : snapshots) {
    // A document that cannot be written leaves its earlier entry untouched.
    auto bytes = write_project(*snapshot.document);
    if (!bytes) {
      out.error = file_error(recovery_entry_path(folder, snapshot.uid, "pressmere"), bytes.error().message());
      break;
    }
    auto wrote = write_entry(folder, snapshot, *bytes, mark);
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
  PM_TRY(prepare_folder(folder, own_folder(engine, folder)));
  std::size_t count = 0;
  for (const DocSlot& slot : engine.docs) {
    if (!slot.unsaved()) {
      clear_recovery_entry(folder, slot.uid);
      continue;
    }
    const RecoverySnapshot snapshot = snapshot_of(slot);
    // A document that cannot be written leaves its earlier entry untouched.
    auto bytes = write_project(*snapshot.document);
    if (!bytes)
      return Err(file_error(recovery_entry_path(folder, slot.uid, "pressmere"), bytes.error().message()));
    PM_TRY(write_entry(folder, snapshot, *bytes, std::nullopt));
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

std::vector<RecoveryEntry> list_recovery_entries(const fs::path& folder) {
  std::vector<RecoveryEntry> entries;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    // Only what the program wrote: its name exactly, beside its own
    // description.
    const auto uid = entry_uid(utf8_from_path(it->path().filename()), "pressmere");
    if (!uid) continue;
    auto description = own_recovery_description(folder, *uid);
    if (!description) continue;
    entries.push_back({*uid, std::move(*description)});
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
  if (!platform::make_private_folder(*folder)) return;
  // The note's name carries the saving process, so that the next start
  // removes only what that process's own save named.
  const platform::SaveOwner owner = platform::this_save_owner();
  char name[32];
  std::snprintf(name, sizeof name, "%016zx", std::hash<std::string>{}(utf8_from_path(temp)));
  fs::path note = *folder / cat(owner.process, "-", owner.token, "-", name, kNoteSuffix);
  std::error_code ec;
  // The next start removes only what an absolute path through no link names.
  const fs::path absolute = through_no_link(temp, ec);
  if (ec) return;
  if (auto written = platform::write_own_file(note, utf8_from_path(absolute)); !written)
    std::cerr << "the save goes on without its note: " << utf8_from_path(note) << ": "
              << written.error().message << "\n";
  else
    note_ = std::move(note);
}

SaveInProgress::SaveInProgress(SaveInProgress&& other) noexcept : note_(std::exchange(other.note_, {})) {}

SaveInProgress::~SaveInProgress() {
  if (note_.empty()) return;
  std::error_code ignored;
  fs::remove(note_, ignored);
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
void clear_note(const fs::path& note, const std::optional<fs::path>& only, InterruptedSaves& out) {
  const std::string shown = utf8_from_path(note);
  const auto named = note_owner(utf8_from_path(note.filename()));
  if (!named) {
    if (!only) out.passed_over.push_back(cat(shown, ": not a name this program gives its notes"));
    return;
  }
  // Never opened unless it is a regular file itself: a folder, a pipe or a
  // link to a device in its place is passed over and left where it is.
  std::error_code ec;
  const fs::file_status st = fs::symlink_status(note, ec);
  if (ec || !fs::is_regular_file(st)) {
    if (!only) out.passed_over.push_back(cat(shown, ": not a regular file"));
    return;
  }
  auto text = platform::read_own_file(note, kNoteLimit);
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
  if (!keep_note) fs::remove(note, ec);
}

void clear_notes(const fs::path& folder, const std::optional<fs::path>& only, InterruptedSaves& out) {
  std::error_code ec;
  std::vector<fs::path> notes;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (utf8_from_path(it->path().filename()).ends_with(kNoteSuffix)) notes.push_back(it->path());
  std::sort(notes.begin(), notes.end());
  for (const fs::path& note : notes) {
    // One note that cannot be read never stops the rest, nor the start.
    try {
      clear_note(note, only, out);
    } catch (const std::exception& e) {
      out.passed_over.push_back(cat(utf8_from_path(note), ": ", e.what()));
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
  for (const DocSlot& slot : engine.docs) {
    if (!slot.unsaved()) {
      // Saved, or its changes undone: nothing of it would be lost.
      if (marked.erase(slot.uid) && own_recovery_file(folder, slot.uid, "unsaved")) {
        std::error_code ec;
        fs::remove(recovery_entry_path(folder, slot.uid, "unsaved"), ec);
      }
      continue;
    }
    if (!marked.insert(slot.uid).second) continue;
    // The entry's own folder exists once the first copy is written; before
    // that, the mark makes it.
    if (!platform::make_private_folder(folder)) continue;
    json::Object mark;
    mark.insert_or_assign("title", json::Value(document_name(slot)));
    // Once a session: a pipe or a folder of that name is named, not waited on.
    const fs::path file = recovery_entry_path(folder, slot.uid, "unsaved");
    if (auto written = platform::write_own_file(file, json::to_compact(json::Value(std::move(mark))));
        !written)
      passed_over.push_back(cat(utf8_from_path(file), ": ", written.error().message));
  }
  std::erase_if(marked, [&](std::uint64_t uid) {
    return std::none_of(engine.docs.begin(), engine.docs.end(),
                        [&](const DocSlot& s) { return s.uid == uid; });
  });
  return passed_over;
}

RecoveryLeftovers tidy_recovery_folder(const fs::path& folder) {
  RecoveryLeftovers out;
  std::error_code ec;
  std::vector<fs::path> names;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    names.push_back(it->path());
  std::sort(names.begin(), names.end());
  // Only the program's own files, under the names it writes and as it wrote
  // them: a folder, a link, a pipe or anyone else's file is left alone.
  for (const fs::path& file : names) {
    const std::string name = utf8_from_path(file.filename());
    std::error_code sec;
    // A copy, a description or a mark being written when its process ended.
    if (const auto owner = platform::save_temp_owner(file); owner && platform::save_owner_gone(*owner)) {
      const std::string target = name.substr(0, name.rfind(".part-"));
      const bool ours =
          entry_uid(target, "pressmere") || entry_uid(target, "json") || entry_uid(target, "unsaved");
      if (ours && fs::is_regular_file(fs::symlink_status(file, sec)) && fs::remove(file, sec))
        out.removed.push_back(file);
      continue;
    }
    if (entry_uid(name, "tmp")) {
      // A copy an earlier version was writing when the program ended: it was
      // never whole.
      if (fs::is_regular_file(fs::symlink_status(file, sec)) && fs::remove(file, sec))
        out.removed.push_back(file);
      continue;
    }
    const std::optional<std::uint64_t> uid = entry_uid(name, "unsaved");
    if (!uid || !own_recovery_file(folder, *uid, "unsaved")) continue;
    if (!own_recovery_file(folder, *uid, "pressmere")) {
      std::string title = cat(*uid);
      if (auto text = platform::read_own_file(file, kNoteLimit))
        if (auto value = json::parse(*text); value && value->is_object())
          if (auto t = value->as_object().find("title");
              t != value->as_object().end() && t->second.is_string() && !t->second.as_string().empty())
            title = t->second.as_string();
      out.lost.push_back(std::move(title));
    }
    fs::remove(file, sec);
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
  const std::vector<RecoveryEntry> entries = list_recovery_entries(folder);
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
    if (own_folder && std::any_of(engine.docs.begin(), engine.docs.end(),
                                  [&](const DocSlot& s) { return s.uid == entry.uid; }))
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
    auto bytes = platform::read_own_file(project, platform::kLargeFileLimit);
    if (!bytes) {
      unread(bytes.error().message);
      continue;
    }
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
    if (uid == entry.uid) continue;
    clear_recovery_entry(folder, entry.uid);
  }
  return out;
}

}  // namespace pm
