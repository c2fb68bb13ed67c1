#include "engine/recovery_entry.h"

#include <set>
#include <system_error>
#include <unordered_map>

#include "base/strings.h"
#include "base/utf8.h"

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

void clear_recovery_entry(const fs::path& folder, std::uint64_t uid) {
  std::unique_lock lock = lock_recovery_entries();
  std::error_code ec;
  fs::remove(recovery_entry_path(folder, uid, "pressmere"), ec);
  fs::remove(recovery_entry_path(folder, uid, "json"), ec);
  fs::remove(recovery_entry_path(folder, uid, "unsaved"), ec);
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
