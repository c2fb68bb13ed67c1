// Numbering and sections: starting, changing and removing the section that
// begins at a page.

#include <algorithm>
#include <limits>

#include "base/json/mapping.h"
#include "doc/edit/doc_pages.h"
#include "doc/text/variable_values.h"
#include "engine/cmd/layout/layout.h"
#include "engine/cmd/layout/layout_common.h"
#include "engine/edit.h"
#include "engine/engine.h"

namespace pm {

namespace {

using json::Value;
constexpr std::string_view kSection = "layout.section";

json::Value page_labels(const Document& doc) {
  json::Array names;
  const std::size_t n = document_page_count(doc);
  for (std::size_t i = 0; i < n; ++i) names.push_back(Value(section_page_label(doc, i)));
  json::Object o;
  o.insert_or_assign("names", Value(std::move(names)));
  return Value(std::move(o));
}

// The arguments laid over a section's start values.
Result<void, CommandError> apply_section_args(Section& section, const json::Value& args) {
  if (const Value* v = args.find("startNumber")) {
    if (v->kind() == json::Kind::U64) {
      // A number the 32-bit field cannot hold is refused rather than cut.
      if (v->as_u64() > std::numeric_limits<std::uint32_t>::max())
        return Err(invalid_params_error(kSection, "startNumber: at most 4294967295"));
      section.startNumber = std::max<std::uint32_t>(static_cast<std::uint32_t>(v->as_u64()), 1);
    } else {
      section.startNumber.reset();
    }
  }
  if (const Value* v = args.find("style")) {
    auto style = json::read<NumberStyle>(*v);
    if (!style) return Err(invalid_params_error(kSection, style.error().message));
    section.style = *style;
  }
  if (const Value* v = args.find("prefix"); v && v->is_string()) section.prefix = v->as_string();
  if (const Value* v = args.find("includePrefix"); v && v->is_bool()) section.includePrefix = v->as_bool();
  if (const Value* v = args.find("marker"); v && v->is_string()) section.marker = v->as_string();
  return {};
}

}  // namespace

CommandResult handle_layout_section(Engine& engine, json::Value args) {
  const auto page = layout_cmd::arg_u64(args, "page");
  if (!page) return Err(invalid_params_error(kSection, "missing page"));
  const bool remove = arg_bool(args, "remove").value_or(false);
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    if (*page == 0 || *page > document_page_count(doc))
      return Err(invalid_params_error(kSection, "no page " + std::to_string(*page)));
    const std::size_t p = static_cast<std::size_t>(*page - 1);
    auto& sections = doc.sections;
    if (p != 0) std::erase_if(sections, [&](const Section& s) { return s.start == p; });
    if (remove && p != 0) return Value();
    Section section;
    section.start = p;
    if (auto it =
            std::find_if(sections.begin(), sections.end(), [&](const Section& s) { return s.start == p; });
        it != sections.end())
      section = *it;
    if (auto r = apply_section_args(section, args); !r) return Err(r.error());
    std::erase_if(sections, [&](const Section& s) { return s.start == p; });
    sections.push_back(std::move(section));
    std::stable_sort(sections.begin(), sections.end(),
                     [](const Section& a, const Section& b) { return a.start < b.start; });
    return page_labels(doc);
  });
}

}  // namespace pm
