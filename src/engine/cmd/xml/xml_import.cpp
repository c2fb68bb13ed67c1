#include <optional>
#include <string_view>
#include <unordered_map>
#include <variant>

#include "base/strings.h"
#include "base/utf8.h"
#include "base/xml/pull_reader.h"
#include "doc/edit/doc_items.h"
#include "doc/text/outside_text.h"
#include "doc/text/story_edit.h"
#include "doc/text/text_unicode.h"
#include "engine/args.h"
#include "engine/cmd/xml/xml.h"
#include "engine/edit.h"
#include "engine/engine.h"
#include "textimport/imported_text.h"

namespace pm {

namespace {

using json::Value;

struct ImportChild {
  std::string name;
  std::string text;
};

struct ImportElement {
  std::string name;
  std::string text;
  std::vector<ImportChild> children;
};

struct ImportParagraph {
  std::optional<std::string> style;
  std::string text;
};

struct ImportTarget {
  std::string tag;
  Id story = 0;
};

CommandError import_xml_fault(const xml::XmlError& error) {
  return invalid_params_error("file.importXml", cat("not well-formed XML: ", error.text()));
}

// The elements directly under the root, with their text and the text of
// their own child elements; deeper content is dropped.
Result<std::vector<ImportElement>, CommandError> read_import_elements(std::string_view text) {
  xml::PullReader reader(text);
  std::vector<ImportElement> elements;
  std::optional<ImportChild> child;
  std::size_t depth = 0;
  while (true) {
    auto event = reader.next();
    if (!event) return Err(import_xml_fault(event.error()));
    const xml::Event& e = *event;
    std::string piece;
    switch (e.kind) {
      case xml::EventKind::Start: {
        const std::string name = utf8::sanitize(xml::local_name_after_first_colon(e.name));
        ++depth;
        if (depth == 2) elements.push_back({name, {}, {}});
        if (depth == 3) child = ImportChild{name, {}};
        continue;
      }
      case xml::EventKind::End:
        if (depth == 3 && child && !elements.empty()) {
          elements.back().children.push_back(std::move(*child));
          child.reset();
        }
        if (depth > 0) --depth;
        continue;
      case xml::EventKind::Empty:
        if (depth == 1)
          elements.push_back({utf8::sanitize(xml::local_name_after_first_colon(e.name)), {}, {}});
        continue;
      case xml::EventKind::Text: {
        auto decoded = xml::decode_utf8(e.text);
        if (!decoded) return Err(import_xml_fault(decoded.error()));
        piece = std::string(*decoded);
        break;
      }
      case xml::EventKind::CData:
        piece = utf8::sanitize(e.text);
        break;
      case xml::EventKind::Reference:
        if (!e.name.empty() && e.name.front() == '#') {
          auto cp = xml::char_ref_value(e.name.substr(1));
          if (!cp) return Err(import_xml_fault(cp.error()));
          piece = utf8::encode(*cp);
        } else if (auto c = xml::predefined_entity(e.name)) {
          piece.assign(1, *c);
        }
        break;
      case xml::EventKind::Eof:
        return elements;
      default:
        continue;
    }
    if (depth == 2 && !elements.empty())
      elements.back().text.append(piece);
    else if (depth == 3 && child)
      child->text.append(piece);
  }
}

// The story model keeps U+E000 to U+E1FF for its markers: imported text
// that held them would claim tables, notes or anchors that do not exist.
std::string without_story_markers(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto d = utf8::decode(text, i);
    if (d.cp < 0xE000 || d.cp > 0xE1FF) out.append(text.substr(i, d.size));
    i += d.size;
  }
  return out;
}

std::vector<ImportParagraph> import_paragraphs(
    const ImportElement& element, const std::vector<std::pair<std::string, std::string>>& tag_styles) {
  std::vector<ImportParagraph> out;
  if (!element.children.empty()) {
    for (const ImportChild& c : element.children) {
      ImportParagraph p;
      for (const auto& [tag, style] : tag_styles)
        if (tag == c.name) {
          p.style = style;
          break;
        }
      p.text = std::string(trim_unicode_white_space(c.text));
      out.push_back(std::move(p));
    }
    return out;
  }
  const std::string_view all = trim_unicode_white_space(element.text);
  std::size_t start = 0;
  while (true) {
    const std::size_t lf = all.find('\n', start);
    const std::string_view piece =
        all.substr(start, lf == std::string_view::npos ? all.size() - start : lf - start);
    out.push_back({std::nullopt, std::string(trim_unicode_white_space(piece))});
    if (lf == std::string_view::npos) break;
    start = lf + 1;
  }
  return out;
}

// Returns how many characters kept for marks the text held (left out with
// the other markers).
std::size_t apply_xml_import(Document& doc,
                             const std::vector<std::pair<Id, std::vector<ImportParagraph>>>& records) {
  std::size_t replaced = 0;
  for (const auto& [story_id, paragraphs] : records) {
    const Shared<Story> old = story_by_id(doc, story_id);
    if (!old) continue;
    const ParaFormat base = old->paras.empty() ? ParaFormat{} : old->paras.front();
    std::string joined;
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
      if (i) joined.push_back('\n');
      std::string probe = paragraphs[i].text;
      replaced += replace_reserved_marks(probe);
      joined.append(without_story_markers(paragraphs[i].text));
    }
    Story fresh = story_new_with_text(story_id, joined, base);
    for (std::size_t i = 0; i < paragraphs.size() && i < fresh.paras.size(); ++i)
      if (paragraphs[i].style) fresh.paras.edit_at(i, [&](ParaFormat& f) { f.style = *paragraphs[i].style; });
    fresh.frames = old->frames;
    fresh.rev = old->rev + 1;
    doc.stories[story_id] = share(std::move(fresh));
  }
  return replaced;
}

}  // namespace

CommandResult handle_file_import_xml(Engine& engine, Value args) {
  auto text = read_path_or_text(args, "file.importXml");
  if (!text) return Err(text.error());
  auto elements = read_import_elements(*text);
  if (!elements) return Err(elements.error());
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const Document& doc = *slot->document;

  std::vector<ImportTarget> targets;
  for (const Item* item : tagged_items_in_reading_order(doc))
    if (const auto* frame = std::get_if<TextFrame>(&item->content))
      targets.push_back({item->xmlTag, frame->story});
  std::vector<std::pair<std::string, std::string>> tag_styles;
  for (const auto& [style, tag] : doc.xml.styleMap) tag_styles.emplace_back(tag, style);

  // Each element takes the first frame of its tag not taken yet: the frames
  // of a tag in reading order, and how many of them are taken.
  std::unordered_map<std::string_view, std::pair<std::vector<ImportTarget*>, std::size_t>> by_tag;
  for (ImportTarget& t : targets) by_tag[t.tag].first.push_back(&t);
  std::vector<std::pair<Id, std::vector<ImportParagraph>>> records;
  std::uint64_t unmatched = 0;
  for (const ImportElement& element : *elements) {
    ImportTarget* target = nullptr;
    if (auto it = by_tag.find(element.name);
        it != by_tag.end() && it->second.second < it->second.first.size())
      target = it->second.first[it->second.second++];
    if (!target) {
      ++unmatched;
      continue;
    }
    records.emplace_back(target->story, import_paragraphs(element, tag_styles));
  }
  const std::uint64_t placed = records.size();
  // A text of a million lines would take gigabytes before it could be
  // saved.
  std::uint64_t paragraphs = 0;
  for (const auto& record : records) paragraphs += record.second.size();
  if (paragraphs > kMaxImportedParagraphs)
    return Err(invalid_params_error("file.importXml", too_many_paragraphs_text("the XML", paragraphs)));
  for (const auto& record : records)
    for (const ImportParagraph& p : record.second)
      if (const std::uint64_t longest = longest_paragraph_bytes(p.text); longest > kMaxOutsideParagraphBytes)
        return Err(invalid_params_error("file.importXml", too_long_paragraph_text("the XML", longest)));
  return edit_active_document(engine, [&](Document& d, Selection& selection) -> CommandResult {
    const std::size_t left_out = apply_xml_import(d, records);
    // A text selection in a replaced story must stay inside its new text.
    if (selection.text && !selection.text->ref.part)
      if (const Shared<Story> story = story_by_id(d, selection.text->ref.story)) {
        selection.text->anchor = utf8::floor_char_boundary(story->text, selection.text->anchor);
        selection.text->focus = utf8::floor_char_boundary(story->text, selection.text->focus);
      }
    json::Object out;
    out.insert_or_assign("placed", Value(placed));
    out.insert_or_assign("unmatched", Value(unmatched));
    if (left_out > 0)
      out.insert_or_assign("warnings", Value(json::Array{Value(reserved_marks_left_out_warning(left_out))}));
    return Value(std::move(out));
  });
}

}  // namespace pm
