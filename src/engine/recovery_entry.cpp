#include "engine/recovery_entry.h"

#include <map>
#include <set>
#include <system_error>
#include <unordered_map>

#include "base/sha256.h"
#include "base/strings.h"
#include "base/utf8.h"
#include "platform/regular_file.h"

namespace pm {

namespace fs = std::filesystem;

namespace {

struct EntryLedger {
  std::mutex mutex;
  std::uint64_t sequence = 0;
  // The changes since the oldest open mark, by entry; none when no pass is
  // open, so the table holds no more than the changes of one pass.
  std::unordered_map<std::uint64_t, std::uint64_t> changed;
  std::multiset<std::uint64_t> open_marks;

  void forget_old_changes() {
    if (open_marks.empty()) {
      changed.clear();
      return;
    }
    const std::uint64_t oldest = *open_marks.begin();
    std::erase_if(changed, [&](const auto& c) { return c.second <= oldest; });
  }
};

EntryLedger& ledger() {
  static EntryLedger* l = new EntryLedger;
  return *l;
}

}  // namespace

fs::path recovery_entry_path(const fs::path& folder, std::uint64_t uid, std::string_view ext) {
  return folder / path_from_utf8(recovery_entry_name(uid, ext));
}

std::string recovery_entry_name(std::uint64_t uid, std::string_view ext) { return cat(uid, ".", ext); }

namespace {

struct HeldFolders {
  std::mutex mutex;
  std::map<fs::path, platform::SharedFolder> by_path;
};

HeldFolders& held() {
  static auto* h = new HeldFolders;
  return *h;
}

platform::SharedFolder held_folder(const fs::path& folder) {
  HeldFolders& h = held();
  std::lock_guard lock(h.mutex);
  auto found = h.by_path.find(folder);
  return found == h.by_path.end() ? nullptr : found->second;
}

}  // namespace

void hold_recovery_folder(platform::SharedFolder folder) {
  if (!folder) return;
  HeldFolders& h = held();
  std::lock_guard lock(h.mutex);
  h.by_path.insert_or_assign(folder->path(), std::move(folder));
}

void release_recovery_folders() {
  HeldFolders& h = held();
  std::lock_guard lock(h.mutex);
  h.by_path.clear();
}

platform::SharedFolder recovery_folder_at(const fs::path& folder) {
  if (auto found = held_folder(folder)) return found;
  auto opened = platform::open_named_folder(folder, false);
  return opened ? std::move(*opened) : nullptr;
}

Result<platform::SharedFolder> private_recovery_folder(const fs::path& folder) {
  if (auto found = held_folder(folder)) return found;
  return platform::open_private_folder(folder.parent_path(), {utf8_from_path(folder.filename())},
                                       platform::Reach::UserOnly);
}

std::string recovery_writer() {
  const platform::SaveOwner owner = platform::this_save_owner();
  return cat(owner.process, "-", owner.token);
}

namespace {
std::mutex g_numbers_mutex;
std::map<std::pair<fs::path, std::uint64_t>, std::uint64_t> g_numbers;
}  // namespace

std::uint64_t recovery_entry_number(const fs::path& folder, std::uint64_t uid) {
  std::lock_guard lock(g_numbers_mutex);
  auto found = g_numbers.find({folder, uid});
  return found == g_numbers.end() ? uid : found->second;
}

void set_recovery_entry_number(const fs::path& folder, std::uint64_t uid, std::uint64_t number) {
  std::lock_guard lock(g_numbers_mutex);
  g_numbers.insert_or_assign({folder, uid}, number);
}

namespace {

// A small JSON object of the folder's own, read through no link.
std::optional<json::Object> read_own_object(const platform::Folder& folder, const std::string& name) {
  auto text = folder.read_own(name, platform::kSmallFileLimit);
  if (!text) return std::nullopt;
  auto value = json::parse(*text);
  if (!value || !value->is_object()) return std::nullopt;
  return std::move(value->as_object());
}

const json::Value* key_of(const json::Object& o, const char* name) {
  auto at = o.find(name);
  return at == o.end() ? nullptr : &at->second;
}

// What a recovery save writes as a description: its keys, each of its
// kind; an older version wrote the first three alone.
bool own_description(const json::Object& o) {
  const json::Value* path = key_of(o, "path");
  const json::Value* saved = key_of(o, "saved");
  const json::Value* title = key_of(o, "title");
  if (!path || !(path->is_null() || path->is_string()) || !saved || saved->kind() != json::Kind::U64 ||
      !title || !title->is_string())
    return false;
  if (o.size() == 3) return true;
  const json::Value* size = key_of(o, "size");
  const json::Value* digest = key_of(o, "digest");
  const json::Value* writer = key_of(o, "writer");
  return o.size() == 6 && size && size->kind() == json::Kind::U64 && digest && digest->is_string() &&
         digest->as_string().size() == 64 && writer && writer->is_string();
}

// What a mark of unsaved changes holds: the document's title alone.
bool own_mark(const json::Object& o) {
  auto title = o.find("title");
  return o.size() == 1 && title != o.end() && title->second.is_string();
}

}  // namespace

std::optional<json::Object> own_recovery_description(const platform::Folder& folder, std::uint64_t uid) {
  auto o = read_own_object(folder, recovery_entry_name(uid, "json"));
  if (!o || !own_description(*o)) return std::nullopt;
  return o;
}

std::optional<json::Object> own_recovery_description(const fs::path& folder, std::uint64_t uid) {
  auto dir = recovery_folder_at(folder);
  return dir ? own_recovery_description(*dir, uid) : std::nullopt;
}

bool recovery_entry_is_ours(const platform::Folder& folder, std::uint64_t number) {
  const auto description = own_recovery_description(folder, number);
  if (!description) return false;
  const json::Value* writer = key_of(*description, "writer");
  return writer && writer->is_string() && writer->as_string() == recovery_writer();
}

CopyProof recovery_copy_proof(const json::Object& description, std::string_view copy) {
  const json::Value* digest = key_of(description, "digest");
  if (!digest) return CopyProof::Older;
  const json::Value* size = key_of(description, "size");
  if (!size || size->kind() != json::Kind::U64 || size->as_u64() != copy.size()) return CopyProof::None;
  return digest->is_string() && digest->as_string() == sha256_hex(copy) ? CopyProof::Match : CopyProof::None;
}

CopyProof recovery_copy_size(const platform::Folder& folder, std::uint64_t uid,
                             const json::Object& description) {
  const platform::Folder::Entry entry = folder.look(recovery_entry_name(uid, "pressmere"));
  if (entry.kind != platform::Folder::Kind::Regular) return CopyProof::None;
  if (!key_of(description, "digest")) return CopyProof::Older;
  const json::Value* size = key_of(description, "size");
  return size && size->kind() == json::Kind::U64 && size->as_u64() == entry.size ? CopyProof::Match
                                                                                 : CopyProof::None;
}

namespace {
// The copies this process wrote or checked, by folder and number: the file
// as it was then, and the digest it held.
struct CheckedCopy {
  platform::Folder::Entry file;
  std::string digest;
};
std::mutex g_checked_mutex;
std::map<std::pair<fs::path, std::uint64_t>, CheckedCopy> g_checked;

bool recorded(const platform::Folder& folder, std::uint64_t uid, const platform::Folder::Entry& file,
              const json::Value& digest) {
  if (file.inode == 0 || file.changed_ns == 0 || !digest.is_string()) return false;
  std::lock_guard lock(g_checked_mutex);
  auto found = g_checked.find({folder.path(), uid});
  return found != g_checked.end() && found->second.file == file && found->second.digest == digest.as_string();
}

void keep_checked(const platform::Folder& folder, std::uint64_t uid, const platform::Folder::Entry& file,
                  std::string digest) {
  // Only in the session's own folders, which nobody but the user can write
  // in: a change there within one tick of the clock (which might leave the
  // change time as it was) is no one else's doing. A folder the caller
  // names is read every time.
  if (held_folder(folder.path()).get() != &folder) return;
  std::lock_guard lock(g_checked_mutex);
  // A bound no session reaches; past it, copies are read again.
  if (g_checked.size() > 4096) g_checked.clear();
  g_checked.insert_or_assign({folder.path(), uid}, CheckedCopy{file, std::move(digest)});
}
}  // namespace

bool recovery_copy_checked(const platform::Folder& folder, std::uint64_t uid,
                           const platform::Folder::Entry& file, const json::Object& description) {
  const json::Value* digest = key_of(description, "digest");
  const json::Value* size = key_of(description, "size");
  return file.kind == platform::Folder::Kind::Regular && digest && size && size->kind() == json::Kind::U64 &&
         size->as_u64() == file.size && recorded(folder, uid, file, *digest);
}

void note_recovery_copy_written(const platform::Folder& folder, std::uint64_t uid, std::string digest) {
  const platform::Folder::Entry file = folder.look(recovery_entry_name(uid, "pressmere"));
  if (file.kind == platform::Folder::Kind::Regular) keep_checked(folder, uid, file, std::move(digest));
}

CopyProof recovery_copy_proof(const platform::Folder& folder, std::uint64_t uid) {
  const auto description = own_recovery_description(folder, uid);
  if (!description) return CopyProof::None;
  // The size first: a file of another size is read no further.
  const CopyProof sized = recovery_copy_size(folder, uid, *description);
  if (sized != CopyProof::Match) return sized;
  const std::string name = recovery_entry_name(uid, "pressmere");
  // The very file this process wrote or read, unchanged since: no change
  // of its bytes can leave its identity and change time as they were.
  const platform::Folder::Entry file = folder.look(name);
  if (recorded(folder, uid, file, *key_of(*description, "digest"))) return CopyProof::Match;
  auto bytes = folder.read_own(name, platform::kLargeFileLimit);
  if (!bytes) return CopyProof::None;
  const CopyProof proof = recovery_copy_proof(*description, *bytes);
  // Read whole: the file is looked at again, so a change while it was read
  // is not taken for the bytes checked.
  if (proof == CopyProof::Match && folder.look(name) == file)
    keep_checked(folder, uid, file, key_of(*description, "digest")->as_string());
  return proof;
}

bool own_recovery_file(const platform::Folder& folder, std::uint64_t uid, std::string_view ext) {
  const std::string name = recovery_entry_name(uid, ext);
  if (folder.look(name).kind != platform::Folder::Kind::Regular) return false;
  if (ext == "json") return own_recovery_description(folder, uid).has_value();
  if (ext == "unsaved") {
    auto o = read_own_object(folder, name);
    return o && own_mark(*o);
  }
  return ext == "pressmere" && recovery_copy_proof(folder, uid) != CopyProof::None;
}

bool own_recovery_file(const fs::path& folder, std::uint64_t uid, std::string_view ext) {
  auto dir = recovery_folder_at(folder);
  return dir && own_recovery_file(*dir, uid, ext);
}

namespace {
// With the entries' lock held: the files of entry `number`, as
// `clear_recovery_entry` removes them.
bool clear_entry_files(const platform::Folder& folder, std::uint64_t number) {
  // The copy goes only when its description records it; then the
  // description, unless it still describes a copy left (an older version's,
  // which proves nothing of what stands there now).
  const CopyProof proof = recovery_copy_proof(folder, number);
  bool left = false;
  if (proof == CopyProof::Match)
    (void)folder.remove_own(recovery_entry_name(number, "pressmere"));
  else if (proof == CopyProof::Older)
    left = true;
  if (!left && own_recovery_file(folder, number, "json"))
    (void)folder.remove_own(recovery_entry_name(number, "json"));
  return left;
}
}  // namespace

bool clear_recovery_entry(const platform::Folder& folder, std::uint64_t uid) {
  std::unique_lock lock = lock_recovery_entries();
  const bool left = clear_entry_files(folder, uid);
  if (own_recovery_file(folder, uid, "unsaved")) (void)folder.remove_own(recovery_entry_name(uid, "unsaved"));
  note_recovery_entry_change(uid);
  return left;
}

bool clear_document_entry(const platform::Folder& folder, std::uint64_t uid) {
  // Under the lock from the number on: a recovery save that moves the
  // entry to another number does so under it too.
  std::unique_lock lock = lock_recovery_entries();
  const std::uint64_t number = recovery_entry_number(folder.path(), uid);
  const bool left = recovery_entry_is_ours(folder, number) && clear_entry_files(folder, number);
  // Its mark in any case (a mark names no writer): the document is saved
  // or gone.
  if (own_recovery_file(folder, number, "unsaved"))
    (void)folder.remove_own(recovery_entry_name(number, "unsaved"));
  note_recovery_entry_change(uid);
  return left;
}

bool clear_recovery_entry(const fs::path& folder, std::uint64_t uid) {
  auto dir = recovery_folder_at(folder);
  if (!dir) {
    std::unique_lock lock = lock_recovery_entries();
    note_recovery_entry_change(uid);
    return false;
  }
  return clear_document_entry(*dir, uid);
}

std::unique_lock<std::mutex> lock_recovery_entries() { return std::unique_lock(ledger().mutex); }

std::uint64_t open_recovery_mark() {
  EntryLedger& l = ledger();
  const std::uint64_t mark = l.sequence;
  l.open_marks.insert(mark);
  return mark;
}

void close_recovery_mark(std::uint64_t mark) {
  EntryLedger& l = ledger();
  if (auto at = l.open_marks.find(mark); at != l.open_marks.end()) l.open_marks.erase(at);
  l.forget_old_changes();
}

bool recovery_entry_changed_since(std::uint64_t uid, std::uint64_t mark) {
  const EntryLedger& l = ledger();
  auto found = l.changed.find(uid);
  return found != l.changed.end() && found->second > mark;
}

void note_recovery_entry_change(std::uint64_t uid) {
  EntryLedger& l = ledger();
  ++l.sequence;
  if (!l.open_marks.empty()) l.changed.insert_or_assign(uid, l.sequence);
}

}  // namespace pm
