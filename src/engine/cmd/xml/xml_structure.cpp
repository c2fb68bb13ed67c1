#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <unordered_set>
#include <variant>

#include "base/strings.h"
#include "base/utf8.h"
#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "doc/text/text_unicode.h"
#include "engine/cmd/xml/xml.h"

namespace pm {

namespace {

bool xml_name_alphabetic(char32_t cp) {
  return u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_ALPHABETIC);
}

// Points × 10 with the fraction dropped; beyond the range the nearest bound,
// not a number 0.
std::int64_t reading_tenths(double v) {
  const double t = v * 10.0;
  if (std::isnan(t)) return 0;
  if (t >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
  if (t <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(t);
}

struct ReadingKey {
  std::uint64_t page = 0;
  std::int64_t top = 0;
  std::int64_t left = 0;
  Id id = 0;
  const Item* item = nullptr;
};

void visit_reading_items(const Spread& spread, const Item& item, std::uint64_t page_base,
                         std::vector<ReadingKey>& keys) {
  if (!item.xmlTag.empty()) {
    const Rect b = item_bounds(item);
    const auto index = page_index_at_x(spread, (b.x0 + b.x1) / 2);
    keys.push_back(
        {page_base + (index ? *index : 0), reading_tenths(b.y0), reading_tenths(b.x0), item.id, &item});
  }
  if (const auto* group = std::get_if<Group>(&item.content))
    for (const auto& member : group->items) visit_reading_items(spread, *member, page_base, keys);
}

// The tagged items in reading order; looked up once, not per id, so that a
// structure of thousands of elements costs no quadratic search.
std::vector<const Item*> reading_order_item_list(const Document& doc) {
  std::vector<ReadingKey> keys;
  std::uint64_t page_base = 0;
  for (const auto& spread : doc.spreads) {
    for (const auto& item : spread->items) visit_reading_items(*spread, *item, page_base, keys);
    page_base += spread->pages.size();
  }
  std::stable_sort(keys.begin(), keys.end(), [](const ReadingKey& a, const ReadingKey& b) {
    if (a.page != b.page) return a.page < b.page;
    if (a.top != b.top) return a.top < b.top;
    return a.left < b.left;
  });
  std::vector<const Item*> items;
  items.reserve(keys.size());
  for (const ReadingKey& k : keys) items.push_back(k.item);
  return items;
}

const char* xml_record_kind(const Item& item) {
  if (std::holds_alternative<TextFrame>(item.content)) return "text";
  if (std::holds_alternative<Graphic>(item.content)) return "graphic";
  return "object";
}

// Notes the first name written that is no XML name.
struct NameWatch {
  std::optional<std::string> bad;
  void check(std::string_view name) {
    if (!bad && !is_xml_name(name)) bad = std::string(name);
  }
};

std::string_view inline_tag_of(const CharRun& run) {
  const auto& tag = run.format.over.xmlTag;
  return tag && !tag->empty() ? std::string_view(*tag) : std::string_view();
}

// Where the walk over a story's runs stands: paragraphs are written in
// order, so each starts from where the one before stopped instead of from
// the story's first run.
struct RunCursor {
  std::size_t index = 0;   // the first run not wholly before the paragraph
  std::size_t offset = 0;  // where that run starts
};

std::string xml_paragraph_content(const Story& story, std::size_t start, std::size_t end, NameWatch* watch,
                                  RunCursor& cursor) {
  std::string out;
  std::string_view open;
  const std::string_view text = story.text;
  while (cursor.index < story.chars.size() && cursor.offset + story.chars[cursor.index].len <= start) {
    cursor.offset += story.chars[cursor.index].len;
    ++cursor.index;
  }
  std::size_t offset = cursor.offset;
  for (std::size_t i = cursor.index; i < story.chars.size(); ++i) {
    const CharRun& run = story.chars[i];
    const std::size_t run_start = offset;
    const std::size_t run_end = offset + run.len;
    offset = run_end;
    if (run_end <= start || run_start >= end) {
      if (run_start >= end) break;
      continue;
    }
    const std::string_view tag = inline_tag_of(run);
    if (tag != open) {
      if (!open.empty()) out.append(cat("</", open, ">"));
      open = tag;
      if (!tag.empty()) {
        if (watch) watch->check(tag);
        out.append(cat("<", tag, ">"));
      }
    }
    const std::size_t a = std::max(run_start, start), b = std::min(std::min(run_end, end), text.size());
    if (a < b) out.append(escape_xml_text(plain_story_text(text.substr(a, b - a))));
  }
  if (!open.empty()) out.append(cat("</", open, ">"));
  return out;
}

std::string write_structure_text(const Document& doc, NameWatch* watch) {
  const std::string_view root = xml_root_name(doc);
  if (watch) watch->check(root);
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
  out.append(cat("<", root, ">\n"));
  for (const Item* item : reading_order_item_list(doc)) {
    const std::string& tag = item->xmlTag;
    if (watch) watch->check(tag);
    if (const auto* frame = std::get_if<TextFrame>(&item->content)) {
      const Shared<Story> story = story_by_id(doc, frame->story);
      if (!story) continue;
      struct Para {
        std::size_t start, end;
        std::string_view mapped;
      };
      std::vector<Para> paras;
      bool any_mapped = false;
      std::size_t start = 0;
      for (std::size_t index = 0;; ++index) {
        const std::size_t lf = story->text.find('\n', start);
        const std::size_t end = lf == std::string::npos ? story->text.size() : lf;
        std::string_view mapped;
        if (index < story->paras.size())
          for (const auto& [style, ptag] : doc.xml.styleMap)
            if (style == story->paras[index].style) {
              mapped = ptag;
              break;
            }
        any_mapped = any_mapped || !mapped.empty();
        paras.push_back({start, end, mapped});
        if (lf == std::string::npos) break;
        start = lf + 1;
      }
      if (!any_mapped) {
        out.append(cat("  <", tag, ">"));
        RunCursor cursor;
        for (std::size_t i = 0; i < paras.size(); ++i) {
          if (i) out.push_back('\n');
          out.append(xml_paragraph_content(*story, paras[i].start, paras[i].end, watch, cursor));
        }
        out.append(cat("</", tag, ">\n"));
      } else {
        out.append(cat("  <", tag, ">\n"));
        RunCursor cursor;
        for (const Para& p : paras) {
          const std::string content = xml_paragraph_content(*story, p.start, p.end, watch, cursor);
          if (p.mapped.empty()) {
            out.append(cat("    ", content, "\n"));
          } else {
            if (watch) watch->check(p.mapped);
            out.append(cat("    <", p.mapped, ">", content, "</", p.mapped, ">\n"));
          }
        }
        out.append(cat("  </", tag, ">\n"));
      }
    } else if (const auto* graphic = std::get_if<Graphic>(&item->content)) {
      std::string path;
      if (auto it = doc.assets.find(graphic->asset); it != doc.assets.end())
        path = it->second->link ? *it->second->link : it->second->name;
      out.append(cat("  <", tag, " href=\"file://", escape_xml_text(path), "\"/>\n"));
    } else {
      out.append(cat("  <", tag, "/>\n"));
    }
  }
  out.append(cat("</", root, ">\n"));
  return out;
}

}  // namespace

bool is_xml_name(std::string_view name) {
  if (name.empty()) return false;
  bool first = true;
  for (auto [offset, cp] : utf8::chars(name)) {
    const bool ascii_letter = (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z');
    bool ok;
    if (first)
      ok = ascii_letter || cp == '_' || (cp >= 0x80 && cp != utf8::kReplacement && xml_name_alphabetic(cp));
    else
      ok = ascii_letter || (cp >= '0' && cp <= '9') || cp == '-' || cp == '.' || cp == '_' ||
           (cp >= 0x80 && cp != utf8::kReplacement && is_unicode_alphanumeric(cp));
    if (!ok) return false;
    first = false;
  }
  return utf8::is_valid(name);
}

std::string invalid_xml_name_message(std::string_view name) {
  return cat("`", name, "` isn't a valid XML name");
}

void ensure_xml_tags(XmlSettings& xml, const std::vector<std::string>& names) {
  // One look-up per name: a DTD may declare hundreds of thousands.
  std::unordered_set<std::string_view> known;
  for (const XmlTag& t : xml.tags) known.insert(t.name);
  std::vector<std::string_view> fresh;
  for (const std::string& n : names)
    if (is_xml_name(n) && known.insert(n).second) fresh.push_back(n);
  for (std::string_view n : fresh)
    xml.tags.push_back(XmlTag{std::string(n), kXmlTagPalette[xml.tags.size() % kXmlTagPalette.size()]});
}

void ensure_xml_tag(XmlSettings& xml, std::string_view name) {
  for (const XmlTag& t : xml.tags)
    if (t.name == name) return;
  xml.tags.push_back(XmlTag{std::string(name), kXmlTagPalette[xml.tags.size() % kXmlTagPalette.size()]});
}

std::vector<const Item*> tagged_items_in_reading_order(const Document& doc) {
  return reading_order_item_list(doc);
}

std::vector<Id> xml_reading_order(const Document& doc) {
  std::vector<Id> ids;
  for (const Item* item : reading_order_item_list(doc)) ids.push_back(item->id);
  return ids;
}

std::vector<XmlElementRecord> structure_elements(const Document& doc) {
  std::vector<XmlElementRecord> out;
  for (const Item* item : reading_order_item_list(doc)) {
    XmlElementRecord r{item->xmlTag, item->id, xml_record_kind(*item), std::nullopt};
    if (const auto* frame = std::get_if<TextFrame>(&item->content))
      if (const Shared<Story> story = story_by_id(doc, frame->story)) r.text = plain_story_text(story->text);
    out.push_back(std::move(r));
  }
  return out;
}

std::string_view xml_root_name(const Document& doc) {
  return doc.xml.root.empty() ? std::string_view("Root") : std::string_view(doc.xml.root);
}

std::string write_structure_xml(const Document& doc) { return write_structure_text(doc, nullptr); }

Result<std::string> write_structure_xml_checked(const Document& doc) {
  NameWatch watch;
  std::string text = write_structure_text(doc, &watch);
  if (watch.bad) return Err(std::move(*watch.bad));
  return text;
}

std::string escape_xml_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    switch (c) {
      case '&':
        out.append("&amp;");
        break;
      case '<':
        out.append("&lt;");
        break;
      case '>':
        out.append("&gt;");
        break;
      case '"':
        out.append("&quot;");
        break;
      default: {
        // What XML 1.0 allows no document to hold (control characters but
        // tab and line ends, U+FFFE and U+FFFF) is dropped, and broken
        // UTF-8 becomes U+FFFD: a reader would refuse the whole file.
        const auto d = utf8::decode(text, i);
        if (d.cp == 0xFFFD)
          out.append("\xEF\xBF\xBD");
        else if (d.cp == 0x9 || d.cp == 0xA || d.cp == 0xD ||
                 (d.cp >= 0x20 && d.cp != 0xFFFE && d.cp != 0xFFFF))
          out.append(text.substr(i, d.size));
        i += d.size;
        continue;
      }
    }
    ++i;
  }
  return out;
}

std::string plain_story_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto d = utf8::decode(text, i);
    if (d.cp == 0x2028)
      out.push_back('\n');
    else if (d.cp < 0xE000 || d.cp > 0xE1FF)
      out.append(text.substr(i, d.size));
    i += d.size;
  }
  return out;
}

std::string paragraph_xml_text(const Story& story, std::size_t start, std::size_t end) {
  RunCursor cursor;
  return xml_paragraph_content(story, start, end, nullptr, cursor);
}

}  // namespace pm
