#include "engine/cmd/book/book.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "base/json/mapping.h"
#include "base/json/sax.h"
#include "base/strings.h"
#include "base/utf8.h"
#include "doc/edit/doc_pages.h"
#include "engine/args.h"
#include "engine/availability.h"
#include "engine/cmd/shared/open_documents.h"
#include "engine/edit.h"
#include "engine/linked_files.h"
#include "engine/output_files.h"
#include "engine/project_load.h"
#include "engine/transfer.h"
#include "format/project.h"
#include "idml/import/idml_import.h"
#include "images/pdf.h"
#include "pdf/export.h"
#include "platform/regular_file.h"

PM_JSON_INSTANTIATE_RECORD(pm::Book)

namespace pm {

namespace {

using json::Value;

constexpr std::string_view kBookNewMenu[] = {"File", "New"};

bool is_idml_member_path(std::string_view path) {
  std::string lower(path);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return lower.size() >= 5 && lower.compare(lower.size() - 5, 5, ".idml") == 0;
}

// The book file's reader sees a value tree, where a repeated key is gone:
// this pass over the text finds one among the book's own members.
class BookKeyRepeats final : public json::SaxHandler {
 public:
  std::optional<std::string> repeated;
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_unsigned(std::uint64_t) override { return true; }
  bool number_integer(std::int64_t) override { return true; }
  bool number_float(double, std::string_view) override { return true; }
  bool string(std::string&) override { return true; }
  bool start_object() override {
    ++depth_;
    return true;
  }
  bool key(std::string& k) override {
    if (depth_ == 1 && (k == "documents" || k == "styleSource") && !seen_.insert(k).second) {
      repeated = k;
      return false;
    }
    return true;
  }
  bool end_object() override {
    --depth_;
    return true;
  }
  bool start_array() override {
    ++depth_;
    return true;
  }
  bool end_array() override {
    --depth_;
    return true;
  }

 private:
  int depth_ = 0;
  std::set<std::string> seen_;
};

Book& the_open_book(Engine& engine) { return *engine.book; }

// A member's page count, kept by path, size and modification time: the
// Book panel lists the book every frame, and counting means reading and
// parsing the whole member file.
struct BookPageCount {
  std::uintmax_t size = 0;
  std::filesystem::file_time_type written{};
  std::uint64_t pages = 0;
};
// Enough for the longest books: a book of more members than the cache
// holds would read every member on every frame.
constexpr std::size_t kBookPageCountCacheLimit = 65536;

std::uint64_t book_member_page_count(const std::string& path) {
  static std::mutex* lock = new std::mutex;
  static auto* counts = new std::map<std::string, BookPageCount>;
  const std::filesystem::path file = path_from_utf8(path);
  std::error_code size_error, time_error;
  const std::uintmax_t size = std::filesystem::file_size(file, size_error);
  const std::filesystem::file_time_type written = std::filesystem::last_write_time(file, time_error);
  const bool known = !size_error && !time_error;
  if (known) {
    const std::lock_guard<std::mutex> held(*lock);
    auto it = counts->find(path);
    if (it != counts->end() && it->second.size == size && it->second.written == written)
      return it->second.pages;
  }
  // A member that does not read counts no pages, and is kept as such until
  // its file changes too.
  auto doc = load_book_document(path);
  const std::uint64_t pages = doc ? document_page_count(*doc) : 0;
  if (known) {
    const std::lock_guard<std::mutex> held(*lock);
    if (counts->size() >= kBookPageCountCacheLimit) counts->clear();
    counts->insert_or_assign(path, BookPageCount{size, written, pages});
  }
  return pages;
}

// An IDML member would be written back as project bytes under its ".idml"
// name; refused before anything is written.
Result<void, CommandError> refuse_idml_members(const Book& book, std::optional<std::size_t> skip) {
  for (std::size_t i = 0; i < book.documents.size(); ++i) {
    if (skip && *skip == i) continue;
    if (is_idml_member_path(book.documents[i]))
      return Err(CommandError::msg(
          cat(book.documents[i], ": an IDML chapter can't be rewritten; save it as a project")));
  }
  return {};
}

// Every member read and checked before any is written: a damaged or
// missing member stops the command with nothing rewritten.
struct LoadedMember {
  std::string path;  // resolved against the book's folder
  Document document;
};

Result<std::vector<LoadedMember>, CommandError> load_book_members(const Book& book) {
  std::vector<LoadedMember> members;
  members.reserve(book.documents.size());
  for (const std::string& entry : book.documents) {
    std::string path = book_member_path(book, entry);
    auto loaded = load_book_document(path);
    if (!loaded) {
      // Which member failed, also when the reader's message does not say.
      const std::string message = fmt_command_error(loaded.error());
      if (message.starts_with(path + ": ")) return Err(std::move(loaded).error());
      return Err(CommandError::msg(cat(path, ": ", message)));
    }
    members.push_back({std::move(path), std::move(*loaded)});
  }
  return members;
}

// The rewritten members all at once: each to a temporary file first, then
// every one renamed over its member.
Result<void, CommandError> save_book_members(const std::vector<LoadedMember>& members,
                                             const std::vector<bool>& changed) {
  std::vector<std::pair<std::filesystem::path, std::string>> files;
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (!changed[i]) continue;
    auto bytes = write_project(members[i].document);
    if (!bytes) return Err(CommandError::msg(cat(members[i].path, ": ", bytes.error().message())));
    files.emplace_back(path_from_utf8(members[i].path), std::move(*bytes));
  }
  return write_files_replacing(files);
}

// What a book command wrote into a member's file, made in the member's open
// document too, as an undoable step on its slot: the next Save of that
// document would otherwise write the file's old state back over it. A
// document whose changes were all saved stays saved, as its file now holds
// the same.
template <class Change>
Result<void, CommandError> change_open_member(Engine& engine, const std::string& path, std::string_view title,
                                              Change&& change) {
  const std::optional<std::size_t> index = document_open_at(engine, path_from_utf8(path), std::nullopt);
  if (!index) return {};
  DocSlot& slot = engine.docs[*index];
  const bool was_saved = !slot.unsaved();
  Document work = clone_document(*slot.document);
  change(work);
  std::vector<std::string> warnings;
  PM_TRY(detail::refresh_and_check_edit(*slot.document, work, warnings));
  Shared<Document> before = slot.document;
  detail::commit_edit(slot, std::move(work), clone_selection(slot.selection));
  push_history(slot, HistoryEntry{clone_selection(slot.selection), std::string(title), std::move(before)});
  if (was_saved) {
    slot.saved = slot.document;
    slot.saved_revision = slot.revision;
  }
  return {};
}

// The member's styles the source does not name, in their order, then the
// source's (the last of a repeated name): what replacing them one by one
// would leave, found with one look-up per style.
template <class T, class Named>
void replace_styles_by_name(std::vector<T>& member, const std::vector<T>& source, Named name_of) {
  std::unordered_map<std::string_view, std::size_t> last;
  for (std::size_t i = 0; i < source.size(); ++i) last.insert_or_assign(name_of(source[i]), i);
  std::erase_if(member, [&](const T& s) { return last.contains(name_of(s)); });
  for (std::size_t i = 0; i < source.size(); ++i)
    if (last.at(name_of(source[i])) == i) member.push_back(source[i]);
}

// What the member kept of its own: same-named records that differ from the
// source's (a numbered list, a composite font, a condition the synced
// styles use), named as a paste names them.
std::vector<std::string> sync_book_styles_into(Document& member, const Document& source) {
  Styles& styles = styles_mut(member);
  replace_styles_by_name(styles.paragraph, source.styles->paragraph,
                         [](const ParagraphStyle& s) -> const std::string& { return s.name; });
  replace_styles_by_name(styles.character, source.styles->character,
                         [](const CharacterStyle& s) -> const std::string& { return s.name; });
  std::unordered_map<std::string, std::size_t> swatch_at;
  for (std::size_t i = 0; i < member.swatches.size(); ++i) swatch_at.try_emplace(member.swatches[i].name, i);
  for (const Swatch& swatch : source.swatches) {
    auto found = swatch_at.find(swatch.name);
    if (found == swatch_at.end()) {
      swatch_at.emplace(swatch.name, member.swatches.size());
      member.swatches.push_back(swatch);
      continue;
    }
    Swatch* it = &member.swatches[found->second];
    if (!it->locked) {
      it->value = swatch.value;
      it->locked = swatch.locked;
      it->named = swatch.named;
      it->hidden = swatch.hidden;
    }
  }
  // What the styles use comes along as a paste brings it: the numbered
  // lists, composite fonts and conditions they name, by name.
  TransferReport report;
  bring_looks(member, source, &report);
  return report.warnings();
}

}  // namespace

Result<void> require_open_book(const Engine& engine) {
  if (!engine.book) return Err(Error("no book open"));
  return {};
}

std::string book_member_path(const Book& book, const std::string& member) {
  const std::filesystem::path entry = path_from_utf8(member);
  if (entry.is_absolute() || book.path.empty()) return member;
  return utf8_from_path(path_from_utf8(book.path).parent_path() / entry);
}

namespace {

// Whether the member's first bytes can begin a package ("PK") or, for a
// project, its JSON text: anything else is refused before the whole file,
// which may be gigabytes of nothing, is read. A file that does not open is
// left to the full read, which names why.
bool member_may_be_readable(const std::string& path, bool idml) {
  auto file = platform::open_regular_file(path_from_utf8(path), platform::kLargeFileLimit);
  if (!file) return true;
  char head[64];
  const std::size_t n = std::fread(head, 1, sizeof head, file->get());
  std::string_view start(head, n);
  if (start.starts_with("PK")) return true;
  if (idml) return false;
  if (start.starts_with("\xEF\xBB\xBF")) start.remove_prefix(3);
  const std::size_t text = start.find_first_not_of(" \t\r\n");
  return text == std::string_view::npos ? n == sizeof head : start[text] == '{';
}

}  // namespace

Result<Document, CommandError> load_book_document(const std::string& path) {
  if (!member_may_be_readable(path, is_idml_member_path(path)))
    return Err(CommandError::msg(
        cat(path, ": ",
            is_idml_member_path(path) ? std::string("not an IDML package")
                                      : ProjectError::invalid("neither a package nor JSON text").message())));
  // The file errors read "{path}: {error}" already.
  auto bytes = read_whole_file(path_from_utf8(path));
  if (!bytes) return Err(std::move(bytes).error());
  if (is_idml_member_path(path)) {
    auto imported = import_idml(*bytes, package_idml_link_resolver(path_from_utf8(path)));
    if (!imported) return Err(CommandError::msg(cat(path, ": ", imported.error().text())));
    return std::move(*imported);
  }
  return load_project_document(*bytes);
}

std::string book_file_text(const Book& book) { return json::to_text(book); }

Result<void, CommandError> write_book_file(const Book& book) {
  return write_file_replacing(path_from_utf8(book.path), book_file_text(book));
}

Result<Book> read_book_file(std::string_view text) {
  auto value = json::parse(text);
  if (!value) return Err(std::move(value).error());
  BookKeyRepeats repeats;
  (void)json::sax_parse(text, repeats);
  if (repeats.repeated) return Err(json::duplicate_field(*repeats.repeated));
  return json::read<Book>(std::move(*value));
}

CommandResult handle_book_new(Engine& engine, json::Value args) {
  PM_TRY(refuse_open_documents_path(engine, args));
  const auto path = json_get_str(args, "path");
  if (!path) return Err(invalid_params_error("book.new", "`path` required"));
  // A new book never takes the place of a file already there (a project,
  // another book): that file's contents would be gone without a word.
  const auto taken = [&] {
    return Err(invalid_params_error(
        "book.new", cat(*path, ": a file is already there; open it as a book or choose another name")));
  };
  const std::filesystem::path at = path_from_utf8(std::string(*path));
  if (!platform::name_is_free(at)) return taken();
  Book book;
  book.path = std::string(*path);
  // Made new: whatever stands at the name by now is never written through.
  if (auto made = platform::write_new_file(at, book_file_text(book)); !made) {
    if (made.error().fault == platform::FileFault::Taken) return taken();
    return Err(file_error(at, made.error().message));
  }
  engine.book = std::move(book);
  return Value();
}

CommandResult handle_book_open(Engine& engine, json::Value args) {
  const auto path = json_get_str(args, "path");
  if (!path) return Err(invalid_params_error("book.open", "`path` required"));
  const std::string given(*path);
  auto text = read_whole_file(path_from_utf8(given));
  if (!text) return Err(std::move(text).error());
  if (!utf8::is_valid(*text))
    return Err(CommandError::msg(cat(given, ": stream did not contain valid UTF-8")));
  auto book = read_book_file(*text);
  if (!book) return Err(invalid_params_error("book.open", cat("not a book: ", book.error().message)));
  book->path = given;
  const std::size_t count = book->documents.size();
  engine.book = std::move(*book);
  return count_result("documents", count);
}

CommandResult handle_book_close(Engine& engine, json::Value) {
  engine.book.reset();
  return Value();
}

CommandResult handle_book_add(Engine& engine, json::Value args) {
  const auto path = json_get_str(args, "path");
  if (!path) return Err(invalid_params_error("book.add", "`path` required"));
  const std::string member(*path);
  Book& book = the_open_book(engine);
  if (auto loaded = load_book_document(book_member_path(book, member)); !loaded)
    return Err(std::move(loaded).error());
  const std::size_t at =
      std::min<std::uint64_t>(arg_u64(args, "at").value_or(book.documents.size()), book.documents.size());
  // The style source keeps naming the same document.
  if (book.styleSource < book.documents.size() && at <= book.styleSource) ++book.styleSource;
  book.documents.insert(book.documents.begin() + static_cast<std::ptrdiff_t>(at), member);
  if (auto written = write_book_file(book); !written) return Err(std::move(written).error());
  return Value();
}

CommandResult handle_book_remove(Engine& engine, json::Value args) {
  const auto index = arg_u64(args, "index");
  if (!index) return Err(invalid_params_error("book.remove", "`index` required"));
  Book& book = the_open_book(engine);
  if (*index >= book.documents.size())
    return Err(invalid_params_error("book.remove", cat("no document ", *index)));
  book.documents.erase(book.documents.begin() + static_cast<std::ptrdiff_t>(*index));
  // The style source follows its document; it falls back to the first
  // member only when it is the one removed.
  if (*index == book.styleSource)
    book.styleSource = 0;
  else if (*index < book.styleSource)
    --book.styleSource;
  if (book.styleSource >= book.documents.size()) book.styleSource = 0;
  if (auto written = write_book_file(book); !written) return Err(std::move(written).error());
  return Value();
}

CommandResult handle_book_style_source(Engine& engine, json::Value args) {
  const std::uint64_t index = arg_u64(args, "index").value_or(0);
  Book& book = the_open_book(engine);
  if (index >= book.documents.size())
    return Err(invalid_params_error("book.styleSource", cat("no document ", index)));
  book.styleSource = index;
  if (auto written = write_book_file(book); !written) return Err(std::move(written).error());
  return Value();
}

CommandResult handle_book_list(Engine& engine, json::Value) {
  const Book& book = the_open_book(engine);
  json::Array documents;
  std::uint64_t first = 1;
  for (const std::string& listed : book.documents) {
    const std::string path = book_member_path(book, listed);
    const std::uint64_t pages = book_member_page_count(path);
    json::Object entry;
    entry.insert_or_assign("firstPage", Value(first));
    entry.insert_or_assign("pages", Value(pages));
    entry.insert_or_assign("path", Value(path));
    documents.push_back(Value(std::move(entry)));
    first += pages;
  }
  json::Object out;
  out.insert_or_assign("documents", Value(std::move(documents)));
  out.insert_or_assign("path", Value(book.path));
  out.insert_or_assign("styleSource", Value(book.styleSource));
  return Value(std::move(out));
}

CommandResult handle_book_paginate(Engine& engine, json::Value) {
  const Book& book = the_open_book(engine);
  if (auto refused = refuse_idml_members(book, std::nullopt); !refused)
    return Err(std::move(refused).error());
  std::vector<LoadedMember> members = PM_TRY(load_book_members(book));
  const auto number_from = [](Document& doc, std::uint32_t start) {
    auto first =
        std::find_if(doc.sections.begin(), doc.sections.end(), [](const Section& s) { return s.start == 0; });
    if (first == doc.sections.end()) first = doc.sections.insert(doc.sections.begin(), Section{});
    first->startNumber = start;
  };
  std::uint32_t n = 1;
  std::vector<std::uint32_t> starts;
  for (LoadedMember& member : members) {
    starts.push_back(n == 0 ? 1 : n);
    number_from(member.document, starts.back());
    n += static_cast<std::uint32_t>(document_page_count(member.document));
  }
  PM_TRY(save_book_members(members, std::vector<bool>(members.size(), true)));
  for (std::size_t i = 0; i < members.size(); ++i)
    PM_TRY(change_open_member(engine, members[i].path, "Update Numbering",
                              [&](Document& doc) { number_from(doc, starts[i]); }));
  return count_result("pages", static_cast<std::uint32_t>(n - 1));
}

CommandResult handle_book_sync_styles(Engine& engine, json::Value) {
  const Book& book = the_open_book(engine);
  if (book.styleSource >= book.documents.size())
    return Err(invalid_params_error("book.syncStyles", "the book is empty"));
  const std::size_t source_index = static_cast<std::size_t>(book.styleSource);
  if (auto refused = refuse_idml_members(book, source_index); !refused)
    return Err(std::move(refused).error());
  std::vector<LoadedMember> members = PM_TRY(load_book_members(book));
  std::vector<bool> changed(members.size(), true);
  changed[source_index] = false;
  const Document& source = members[source_index].document;
  json::Array warnings;
  for (std::size_t i = 0; i < members.size(); ++i)
    if (changed[i]) {
      const std::string chapter = utf8_from_path(path_from_utf8(members[i].path).filename());
      for (const std::string& w : sync_book_styles_into(members[i].document, source))
        warnings.push_back(Value(cat(chapter, ": ", w)));
    }
  PM_TRY(save_book_members(members, changed));
  for (std::size_t i = 0; i < members.size(); ++i)
    if (changed[i])
      PM_TRY(change_open_member(engine, members[i].path, "Synchronize Book",
                                [&](Document& doc) { (void)sync_book_styles_into(doc, source); }));
  Value out = count_result("synced", static_cast<std::uint64_t>(members.size() - 1));
  if (!warnings.empty() && out.is_object())
    out.as_object().insert_or_assign("warnings", Value(std::move(warnings)));
  return out;
}

CommandResult handle_book_export_pdf(Engine& engine, json::Value args) {
  PM_TRY(refuse_open_documents_path(engine, args));
  const Book& book = the_open_book(engine);
  std::vector<pdf::BookDocumentPdf> entries;
  // Each chapter's losses, named after its file: the joined PDF lacks them too.
  json::Array warnings;
  for (const std::string& listed : book.documents) {
    const std::string path = book_member_path(book, listed);
    auto loaded = load_book_document(path);
    if (!loaded) return Err(std::move(loaded).error());
    const DocumentFonts fonts = load_document_fonts_folder(*loaded, path_from_utf8(path));
    auto exported = pdf::export_pdf(*loaded, *engine.cache, pdf::PdfExportOptions{});
    if (!exported) return Err(CommandError::msg(exported.error().message()));
    const std::string chapter = utf8_from_path(path_from_utf8(listed).filename());
    for (const std::string& w : exported->warnings) warnings.push_back(Value(cat(chapter, ": ", w)));
    pdf::BookDocumentPdf entry;
    const ByteView view(exported->bytes.data(), exported->bytes.size());
    const std::uint32_t count = pdf_page_count(view).value_or(0);
    for (std::uint32_t page = 0; page < count; ++page)
      if (const auto size = pdf_page_size(view, page))
        entry.pageSizes.emplace_back(static_cast<float>(size->first), static_cast<float>(size->second));
    entry.bytes = std::move(exported->bytes);
    entries.push_back(std::move(entry));
  }
  auto joined = pdf::join_pdfs(entries);
  if (!joined) return Err(CommandError::msg(joined.error().message()));
  std::uint64_t pages = 0;
  for (const auto& entry : entries) pages += entry.pageSizes.size();
  json::Object out;
  out.insert_or_assign("bytes", Value(static_cast<std::uint64_t>(joined->size())));
  out.insert_or_assign("pages", Value(pages));
  out.insert_or_assign("warnings", Value(std::move(warnings)));
  if (const auto path = json_get_str(args, "path")) {
    const std::string target(*path);
    auto written = write_file_replacing(path_from_utf8(target), std::span<const std::uint8_t>(*joined));
    if (!written) return Err(std::move(written).error());
    out.insert_or_assign("path", Value(target));
  } else {
    out.insert_or_assign("base64", Value(base64_encode(std::string_view(
                                       reinterpret_cast<const char*>(joined->data()), joined->size()))));
  }
  return Value(std::move(out));
}

std::vector<CommandSpec> register_book_commands() {
  return {
      {std::nullopt, "book.new", "New Book", kBookNewMenu, "{path} \u2014 an empty book file (.pmbook)",
       always_available, handle_book_new, true, false},
      {std::nullopt,
       "book.open",
       "Open Book",
       {},
       "{path} \u2192 {documents}",
       always_available,
       handle_book_open,
       true,
       false},
      {std::nullopt, "book.close", "Close Book", {}, "{}", require_open_book, handle_book_close, true, false},
      {std::nullopt,
       "book.add",
       "Add Document",
       {},
       "{path, at?: index}",
       require_open_book,
       handle_book_add,
       true,
       false},
      {std::nullopt,
       "book.remove",
       "Remove Document",
       {},
       "{index}",
       require_open_book,
       handle_book_remove,
       true,
       false},
      {std::nullopt,
       "book.styleSource",
       "Style Source",
       {},
       "{index}",
       require_open_book,
       handle_book_style_source,
       true,
       false},
      {std::nullopt,
       "book.list",
       "Book",
       {},
       "{} \u2192 {path, styleSource, documents: [{path, pages, firstPage}]}",
       require_open_book,
       handle_book_list,
       false,
       false},
      {std::nullopt,
       "book.paginate",
       "Update Numbering",
       {},
       "{} \u2014 each document starts numbering where the previous one ended (files are saved)",
       require_open_book,
       handle_book_paginate,
       true,
       false},
      {std::nullopt,
       "book.syncStyles",
       "Synchronize Book",
       {},
       "{} \u2014 paragraph and character styles and swatches of the style source go into every document (by "
       "name), with the numbered lists, composite fonts, conditions and other named looks a member lacks; "
       "\u2192 {synced, warnings?: same-named records a member kept}",
       require_open_book,
       handle_book_sync_styles,
       true,
       false},
      {std::nullopt,
       "book.exportPdf",
       "Export Book to PDF\u2026",
       {},
       "{path?} \u2014 every document in order as one PDF \u2192 {path, bytes, pages} (no path: {base64, "
       "\u2026})",
       require_open_book,
       handle_book_export_pdf,
       true,
       false},
  };
}

}  // namespace pm
