#include "engine/recovery_entry.h"

#include <set>
#include <system_error>
#include <unordered_map>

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
  return folder / path_from_utf8(cat(uid, ".", ext));
}

namespace {

// A small JSON object of the folder's own, read through no link.
std::optional<json::Object> read_own_object(const fs::path& file) {
  auto text = platform::read_own_file(file, platform::kSmallFileLimit);
  if (!text) return std::nullopt;
  auto value = json::parse(*text);
  if (!value || !value->is_object()) return std::nullopt;
  return std::move(value->as_object());
}

// What a recovery save writes as a description: its three keys, each of
// its kind.
bool own_description(const json::Object& o) {
  auto key = [&](const char* name) {
    auto at = o.find(name);
    return at == o.end() ? nullptr : &at->second;
  };
  const json::Value* path = key("path");
  const json::Value* saved = key("saved");
  const json::Value* title = key("title");
  return o.size() == 3 && path && (path->is_null() || path->is_string()) && saved &&
         saved->kind() == json::Kind::U64 && title && title->is_string();
}

// What a mark of unsaved changes holds: the document's title alone.
bool own_mark(const json::Object& o) {
  auto title = o.find("title");
  return o.size() == 1 && title != o.end() && title->second.is_string();
}

}  // namespace

std::optional<json::Object> own_recovery_description(const fs::path& folder, std::uint64_t uid) {
  auto o = read_own_object(recovery_entry_path(folder, uid, "json"));
  if (!o || !own_description(*o)) return std::nullopt;
  return o;
}

bool own_recovery_file(const fs::path& folder, std::uint64_t uid, std::string_view ext) {
  const fs::path file = recovery_entry_path(folder, uid, ext);
  std::error_code ec;
  if (!fs::is_regular_file(fs::symlink_status(file, ec))) return false;
  if (ext == "json") return own_recovery_description(folder, uid).has_value();
  if (ext == "unsaved") {
    auto o = read_own_object(file);
    return o && own_mark(*o);
  }
  return ext == "pressmere" && own_recovery_description(folder, uid).has_value();
}

void clear_recovery_entry(const fs::path& folder, std::uint64_t uid) {
  std::unique_lock lock = lock_recovery_entries();
  std::error_code ec;
  // The copy goes with its description, as they were written; a file of the
  // same name that is not the program's stays.
  for (const char* ext : {"pressmere", "json", "unsaved"})
    if (own_recovery_file(folder, uid, ext)) fs::remove(recovery_entry_path(folder, uid, ext), ec);
  note_recovery_entry_change(uid);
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
