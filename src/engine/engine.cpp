#include "engine/engine.h"

#include <atomic>
#include <charconv>

#include "base/strings.h"
#include "base/utf8.h"
#include "compose/compose_cache.h"
#include "doc/text/text_unicode.h"
#include "doc/text/variable_values.h"
#include "engine/guard.h"
#include "engine/recovery_entry.h"
#include "engine/registry.h"

namespace pm {

namespace {
std::atomic<std::uint64_t> g_next_uid{1};

std::size_t page_count(const Document& doc) {
  std::size_t n = 0;
  for (const auto& spread : doc.spreads) n += spread->pages.size();
  return n;
}

// An unsigned decimal number, digits only; none on anything else or overflow.
std::optional<std::uint64_t> parse_decimal(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::uint64_t n = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return n;
}

std::optional<std::size_t> page_of_number(std::optional<std::uint64_t> n, std::size_t count) {
  if (!n || *n == 0 || *n - 1 >= count) return std::nullopt;
  return static_cast<std::size_t>(*n - 1);
}
}  // namespace

DocSlot::DocSlot(const DocSlot&) = default;
DocSlot::DocSlot(DocSlot&&) = default;
DocSlot& DocSlot::operator=(const DocSlot&) = default;
DocSlot& DocSlot::operator=(DocSlot&&) noexcept = default;
DocSlot::~DocSlot() = default;

Engine::Engine(Engine&&) noexcept = default;
Engine& Engine::operator=(Engine&&) noexcept = default;
Engine::~Engine() = default;

DocSlot* Engine::active_slot() {
  if (!active || *active >= docs.size()) return nullptr;
  return &docs[*active];
}

const DocSlot* Engine::active_slot() const {
  if (!active || *active >= docs.size()) return nullptr;
  return &docs[*active];
}

Engine engine_new() {
  install_guard_hook();
  Engine engine;
  engine.prefs = prefs_default();
  engine.cache = std::make_shared<ComposeCache>();
  engine.commands = command_registry();
  engine.tool = create_tool("selection");
  return engine;
}

DocSlot doc_slot_new(Document document, std::optional<std::filesystem::path> path) {
  DocSlot slot;
  slot.active_layer = document.layers.empty() ? 0 : document.layers.front().id;
  slot.document = share(std::move(document));
  slot.saved = slot.document;
  slot.path = std::move(path);
  slot.uid = g_next_uid.fetch_add(1);
  return slot;
}

void reserve_slot_uids_above(std::uint64_t taken) {
  if (taken == UINT64_MAX) return;
  std::uint64_t next = g_next_uid.load();
  while (next <= taken && !g_next_uid.compare_exchange_weak(next, taken + 1)) {
  }
}

void end_data_merge_preview(DocSlot& slot) {
  slot.preview_record.reset();
  if (slot.kept) {
    slot.document = std::move(slot.kept);
    slot.kept.reset();
    bump_revision(slot);
  }
}

std::size_t add_document(Engine& engine, DocSlot slot) {
  if (DocSlot* current = engine.active_slot()) end_data_merge_preview(*current);
  engine.docs.push_back(std::move(slot));
  engine.active = engine.docs.size() - 1;
  return *engine.active;
}

void set_active_document(Engine& engine, std::size_t index) {
  if (index >= engine.docs.size() || engine.active == index) return;
  if (DocSlot* current = engine.active_slot()) end_data_merge_preview(*current);
  engine.active = index;
}

void close_document(Engine& engine, std::size_t index) {
  if (engine.active == index && index < engine.docs.size()) end_data_merge_preview(engine.docs[index]);
  if (index >= engine.docs.size()) return;
  if (engine.recovery_dir) clear_recovery_entry(*engine.recovery_dir, engine.docs[index].uid);
  engine.docs.erase(engine.docs.begin() + static_cast<std::ptrdiff_t>(index));
  if (engine.docs.empty())
    engine.active.reset();
  else
    engine.active = std::min(index, engine.docs.size() - 1);
}

void push_history(DocSlot& slot, HistoryEntry entry) {
  slot.undo.push_back(std::move(entry));
  slot.redo.clear();
  if (slot.undo.size() > std::max<std::size_t>(slot.history_limit, 1)) slot.undo.pop_front();
}

std::string document_name(const DocSlot& slot) {
  if (slot.path && slot.path->has_filename()) return utf8::sanitize(utf8_from_path(slot.path->filename()));
  return slot.document ? slot.document->title : std::string();
}

std::string page_label(const Engine& engine, std::size_t page) {
  const DocSlot* slot = engine.active_slot();
  if (slot && !engine.prefs.absolutePageNumbers) return section_page_label(*slot->document, page);
  return cat(static_cast<std::uint64_t>(page) + 1);
}

std::optional<std::size_t> page_index_from_label(const Engine& engine, std::string_view text) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return std::nullopt;
  const std::size_t count = page_count(*slot->document);
  text = trim_unicode_white_space(text);
  if (!text.empty() && text.front() == '+') {
    std::string_view rest = text.substr(1);
    if (!rest.empty() && rest.front() == '+') rest.remove_prefix(1);
    return page_of_number(parse_decimal(rest), count);
  }
  if (!engine.prefs.absolutePageNumbers)
    for (std::size_t i = 0; i < count; ++i)
      if (equals_ascii_ci(section_page_label(*slot->document, i), text)) return i;
  return page_of_number(parse_decimal(text), count);
}

Selection clone_selection(const Selection& selection) { return selection; }

}  // namespace pm
