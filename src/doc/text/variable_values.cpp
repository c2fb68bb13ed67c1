#include "doc/text/variable_values.h"

#include <chrono>

#include "doc/document.h"
#include "doc/text/date_format.h"
#include "doc/text/list_number.h"

namespace pm {

namespace {

// The section with the greatest start not after the page; of equal starts
// the later one.
const Section* governing_section(const Document& doc, std::size_t page) {
  const Section* best = nullptr;
  for (const Section& s : doc.sections)
    if (s.start <= page && (!best || s.start >= best->start)) best = &s;
  return best;
}

std::size_t page_count(const Document& doc) {
  std::size_t n = 0;
  for (const auto& spread : doc.spreads)
    if (spread) n += spread->pages.size();
  return n;
}

}  // namespace

std::uint32_t page_number(const Document& doc, std::size_t page) {
  // Sections without a start number continue from the page before theirs;
  // walk back iteratively so a long run of such sections cannot recurse
  // deeply.
  std::uint64_t offset = 0;
  while (true) {
    const Section* s = governing_section(doc, page);
    if (!s) return static_cast<std::uint32_t>(page + 1 + offset);
    std::uint64_t into = page - s->start;
    if (s->startNumber) return static_cast<std::uint32_t>(*s->startNumber + into + offset);
    if (s->start == 0) return static_cast<std::uint32_t>(page + 1 + offset);
    offset += into + 1;
    page = s->start - 1;
  }
}

std::string section_page_label(const Document& doc, std::size_t page) {
  const Section* s = governing_section(doc, page);
  if (!s) return std::to_string(page + 1);
  std::string number = format_list_number(s->style, page_number(doc, page));
  return s->includePrefix ? s->prefix + number : number;
}

std::optional<std::string> text_variable_text(const Document& doc, std::size_t index,
                                              std::optional<std::size_t> page) {
  if (index >= doc.textVariables.size()) return std::nullopt;
  const TextVariable& var = doc.textVariables[index];
  std::string value;
  if (std::holds_alternative<VarRunningHeader>(var.kind)) return std::nullopt;
  if (const auto* c = std::get_if<VarCustom>(&var.kind)) {
    value = c->text;
  } else if (const auto* l = std::get_if<VarLastPageNumber>(&var.kind)) {
    std::size_t pages = page_count(doc);
    if (pages == 0) return std::string();
    std::size_t last = pages - 1;
    if (l->section) {
      std::size_t at = page.value_or(0);
      std::optional<std::size_t> next;
      for (const Section& s : doc.sections)
        if (s.start > at && (!next || s.start < *next)) next = s.start;
      if (next) last = *next - 1;
    }
    value = section_page_label(doc, last);
  } else if (std::holds_alternative<VarChapterNumber>(var.kind)) {
    value = std::to_string(doc.settings.chapterNumber == 0 ? 1 : doc.settings.chapterNumber);
  } else if (const auto* f = std::get_if<VarFileName>(&var.kind)) {
    // The file's name once the document has one, its extension the one it
    // was saved with; before, its title.
    const std::string_view file = doc.file_name;
    const std::size_t dot = file.rfind('.');
    if (file.empty())
      value = f->extension ? doc.title + ".pressmere" : doc.title;
    else
      value =
          std::string(f->extension || dot == 0 || dot == std::string_view::npos ? file : file.substr(0, dot));
  } else if (const auto* d = std::get_if<VarCreationDate>(&var.kind)) {
    value = format_date_pattern(doc.created, d->format);
  } else if (const auto* m = std::get_if<VarModificationDate>(&var.kind)) {
    value = format_date_pattern(doc.modified < 1 ? doc.created : doc.modified, m->format);
  } else if (const auto* o = std::get_if<VarOutputDate>(&var.kind)) {
    auto now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    value = format_date_pattern(now.count() < 0 ? 0 : now.count(), o->format);
  }
  return var.before + value + var.after;
}

std::string text_variable_shown(const Document& doc, std::size_t index) {
  if (index >= doc.textVariables.size()) return {};
  if (auto text = text_variable_text(doc, index, std::nullopt)) return std::move(*text);
  const TextVariable& var = doc.textVariables[index];
  return var.before + var.after;
}

}  // namespace pm
