#pragma once
// The engine: every open document in its slot (current and saved version,
// selection, undo and redo, revision), the preferences, the command journal
// and the other state that commands share. One per process, used only on
// the interface thread.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/id.h"
#include "base/json/value.h"
#include "base/shared.h"
#include "doc/document.h"
#include "doc/edit/selection.h"
#include "engine/prefs.h"
#include "engine/progress.h"
#include "tools/lib/tool.h"

namespace pm {

class ComposeCache;
struct CommandSpec;

struct StoryDelta;

// One undo or redo step: restoring it puts back document and selection.
// An undo step below the newest may keep its document as a splice of the
// step above it: typing then keeps one copy of a long story, not one a key.
struct HistoryEntry {
  Selection selection;
  std::string label;
  Shared<Document> document;
  // When set, `document` holds one story without its text, paragraphs and
  // character runs: they are those of the step above with this spliced in
  // (and no hyperlinks when they are those above, moved with the text).
  // When that story's text was all that changed, `document` is none: the
  // step is the document above with the splice.
  Shared<StoryDelta> delta = nullptr;
};

// A command as it ran: its id and a copy of its arguments.
struct JournalEntry {
  std::string id;
  json::Value args;
  friend bool operator==(const JournalEntry&, const JournalEntry&) = default;
};
using CommandJournal = std::vector<JournalEntry>;

// An interactive edit in progress: the state from before it began.
struct Gesture {
  Selection selection;
  std::string label;
  std::optional<JournalEntry> command;  // the last step it ran
  Shared<Document> document;
};

// What "transform.again" repeats: the transforms last applied (arguments
// without `ids` and `id`) to these items.
struct TransformMemory {
  std::vector<JournalEntry> sequence;
  std::vector<Id> items;
  bool coalesce = false;  // steps of a pending gesture replace each other
};

// Requests that tools and commands leave for the interface, which drains
// them after every command it runs.
struct DialogRequest {
  std::string dialog;  // "cmd:layout.pageSize"
  json::Value values;  // start values
};
struct ViewRequest {
  json::Value value;  // {"zoomAt": ..., "factor": ...}
};
struct FileRequest {
  std::string purpose;  // "place" places the picked file, anything else opens it
  json::Value options;
};
using InterfaceRequest = std::variant<DialogRequest, ViewRequest, FileRequest>;

struct ConveyorEntry {
  std::string name;
  std::string bytes;  // a snippet
};

// One entry of an object library: a snippet in Base64 with its labels.
struct LibraryItem {
  std::string name;
  std::string description;
  std::string snippet;
  friend bool operator==(const LibraryItem&, const LibraryItem&) = default;
  static constexpr std::string_view type_name = "LibraryItem";
  template <class V>
  static void fields(V& v) {
    v("name", &LibraryItem::name, json::required);
    v("description", &LibraryItem::description, json::required);
    v("snippet", &LibraryItem::snippet, json::required);
  }
};

// The open object library; its file holds the items only.
struct Library {
  std::vector<LibraryItem> items;
  std::optional<std::filesystem::path> path;  // none: kept in memory only
  static constexpr std::string_view type_name = "Library";
  template <class V>
  static void fields(V& v) {
    v("items", &Library::items, json::required);
  }
};

// The open book: member documents by path, in book order. Its file holds
// the list and the style source only; the path is where it was opened.
struct Book {
  std::string path;
  std::vector<std::string> documents;
  std::uint64_t styleSource = 0;  // index into documents
  friend bool operator==(const Book&, const Book&) = default;
  static constexpr std::string_view type_name = "Book";
  template <class V>
  static void fields(V& v) {
    v("documents", &Book::documents);
    v("styleSource", &Book::styleSource);
  }
};

// Copied rich text: a story slice and its plain text, with where it was
// copied from: the snapshot its styles, swatches, pictures and hyperlinks
// come from at the paste, the slot's uid, the story (0 for a cell or a
// note) and the slice's start in it.
struct TextClipboard {
  Shared<Story> slice;
  std::string plain;
  Shared<Document> source = nullptr;
  std::uint64_t document = 0;
  Id story = 0;
  std::uint64_t start = 0;
};

// The graphic loaded into the place cursor.
struct PlaceCursor {
  Id asset = 0;
  double width = 0;
  double height = 0;
  std::uint64_t document = 0;  // the uid of the slot it was loaded in: the asset lives there
};

struct LiveCaptionMemo;

// One open document.
// Not held: a story edited since is another object.
struct ReflowGaveUp {
  std::weak_ptr<const Story> story;
  std::weak_ptr<const Styles> styles;
};

struct DocSlot {
  Selection selection;
  std::optional<Gesture> gesture;
  // Oldest first; a deque so that dropping the oldest step at the limit
  // does not move the thousand others.
  std::deque<HistoryEntry> undo;
  std::deque<HistoryEntry> redo;
  std::size_t history_limit = 1000;
  std::optional<std::filesystem::path> path;
  std::optional<std::uint32_t> preview_record;  // a data-merge record shown
  // Replaced, never changed in place. Unsaved exactly when `document` is not
  // the very same object as `saved`.
  Shared<Document> document;
  Shared<Document> saved;
  std::uint64_t revision = 1;
  std::uint64_t saved_revision = 1;
  Id active_layer = 0;                         // 0 for none
  std::uint64_t uid = 0;                       // unique in the process, fixed for the slot's life
  Shared<Document> kept;                       // the unfilled document during a data-merge preview
  std::shared_ptr<const void> document_fonts;  // dropping the last handle unregisters them
  bool show_parents = false;                   // the canvas shows and edits the parent spreads
  // Linked files the open found outside the file's folder, which the Links
  // panel marks.
  std::vector<std::string> outside_links;
  // What the live captions were last made from (engine/live_captions.h).
  std::shared_ptr<LiveCaptionMemo> live_captions;
  // The primary story and styles smart text reflow could not make fit.
  ReflowGaveUp reflow_gave_up;

  // Compiled once in engine.cpp rather than in every file that drops a slot.
  // The histories are deques, whose move may allocate: moving a slot may
  // throw, as it always could.
  DocSlot() = default;
  DocSlot(const DocSlot&);
  DocSlot(DocSlot&&);
  DocSlot& operator=(const DocSlot&);
  DocSlot& operator=(DocSlot&&) noexcept;
  ~DocSlot();

  bool unsaved() const { return !same(document, saved); }
};

struct Engine {
  std::optional<std::size_t> active;  // always none or a valid index of docs
  std::vector<DocSlot> docs;          // in the order they were added
  Prefs prefs;
  CommandJournal journal;
  std::vector<InterfaceRequest> requests;
  // What smart text reflow said after the latest command (the window's
  // status line shows it), empty when nothing.
  std::string reflow_warning;
  TransformMemory transform_memory;
  std::vector<ConveyorEntry> conveyor;
  std::optional<Library> library;
  std::optional<Book> book;
  std::optional<std::filesystem::path> recovery_dir;
  std::optional<TextClipboard> text_clipboard;
  std::shared_ptr<ComposeCache> cache;
  Shared<Document> object_clipboard;        // the snippet document of copied objects
  std::uint64_t object_clipboard_from = 0;  // the uid of the slot they were copied in
  std::uint32_t untitled_count = 0;
  // How many commands are running inside one another (run_command and
  // run_handler); past kMaxCommandDepth a command is refused.
  std::uint32_t command_depth = 0;
  bool text_press_pending = false;
  std::optional<PlaceCursor> place_cursor;
  // The current canvas tool; replaced only through set_tool.
  std::unique_ptr<Tool> tool;
  // The commands run_command looks ids up in: the process-wide registry
  // (tests give their own tables).
  std::span<const CommandSpec> commands;
  // Told how a long command comes on (engine/progress.h); the window sets
  // it, and without it a command runs to its end unseen.
  ProgressHook progress;

  // Compiled once in engine.cpp rather than in every file that ends an
  // engine; an engine moves but is never copied.
  Engine() = default;
  Engine(Engine&&) noexcept;
  Engine& operator=(Engine&&) noexcept;
  ~Engine();

  DocSlot* active_slot();
  const DocSlot* active_slot() const;
};

// The start-up constructor. Also installs the runner's panic hook, once per
// process.
Engine engine_new();

DocSlot doc_slot_new(Document document, std::optional<std::filesystem::path> path = std::nullopt);
// Makes every later slot's uid greater than `taken` (uids name recovery
// entries, and an entry left by another run must not be overwritten).
void reserve_slot_uids_above(std::uint64_t taken);
// A number no slot of this process holds or will draw (a recovery entry's
// number when another session's entry holds its document's uid).
std::uint64_t draw_slot_uid();
// Ends the active document's data-merge preview, appends the slot and makes
// it active; returns its index.
std::size_t add_document(Engine& engine, DocSlot slot);
// Out-of-range indices and the active index change nothing.
void set_active_document(Engine& engine, std::size_t index);
// Removes the slot; the one after it (or the new last one) becomes active.
void close_document(Engine& engine, std::size_t index);
// Appends the step, empties the redo stack and keeps at most
// max(history_limit, 1) steps.
void push_history(DocSlot& slot, HistoryEntry entry);
// Takes the newest undo step off, its document whole; the one below it
// becomes whole in turn. The stack must not be empty.
HistoryEntry pop_undo_step(DocSlot& slot);
// Keeps the oldest `count` undo steps, the newest of them whole.
void truncate_undo(DocSlot& slot, std::size_t count);
// Drops the undo steps [first, last); the ones below still come back as
// they were.
void erase_undo_steps(DocSlot& slot, std::size_t first, std::size_t last);
// Puts back the unfilled document a data-merge preview kept.
void end_data_merge_preview(DocSlot& slot);
// The file name of the slot's path, else the document's title.
std::string document_name(const DocSlot& slot);
// The page's label by its section, or index + 1 with absolute numbering or
// no document.
std::string page_label(const Engine& engine, std::size_t page);
// "+N" for the absolute page N; a label (ASCII case ignored); else a page
// number. None when nothing matches.
std::optional<std::size_t> page_index_from_label(const Engine& engine, std::string_view text);
Selection clone_selection(const Selection& selection);

// Raises a revision by one, staying at the largest value.
inline void bump_revision(DocSlot& slot) {
  if (slot.revision != UINT64_MAX) ++slot.revision;
}

}  // namespace pm
