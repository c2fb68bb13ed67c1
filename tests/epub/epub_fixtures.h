#pragma once
// Small documents for the EPUB and HTML writers: text frames and graphic
// frames placed by hand on a blank document.

#include <string>
#include <string_view>

#include "doc/doc_error.h"
#include "doc/document.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_new.h"
#include "doc/edit/presets.h"
#include "doc/edit/style_ops.h"
#include "geom/shapes.h"

namespace pm::test {

inline Document blank_document() {
  Document doc = document_new(new_document_options_default());
  doc.title = "Zine";
  return doc;
}

// A frame at `rect` on spread 0 showing `text` in paragraph style `style`;
// returns the story id.
inline Id add_story(Document& doc, const Rect& rect, std::string_view text,
                    std::string style = "[Basic Paragraph]") {
  ParaFormat format;
  format.style = std::move(style);
  return new_text_frame(doc, SpreadList::Doc, 0, rect, std::nullopt, text, format).value().second;
}

inline Id add_asset(Document& doc, std::string mime, std::string name, std::string_view bytes) {
  Asset a;
  a.id = issue_id(doc);
  a.mime = std::move(mime);
  a.name = std::move(name);
  a.bytes = share(Bytes(bytes.begin(), bytes.end()));
  const Id id = a.id;
  doc.assets.emplace(id, share(std::move(a)));
  return id;
}

// A graphic frame at `rect` showing the asset; returns the item id. `edit`
// sets the item's own options.
template <class Edit>
Id add_graphic(Document& doc, const Rect& rect, Id asset, Edit edit) {
  Item item = new_item(issue_id(doc), std::nullopt, Shape::Rectangle, rect_path(rect));
  Graphic g;
  g.asset = asset;
  item.content = g;
  edit(item);
  return insert_item(doc, SpreadList::Doc, 0, std::move(item)).value();
}
inline Id add_graphic(Document& doc, const Rect& rect, Id asset) {
  return add_graphic(doc, rect, asset, [](Item&) {});
}

inline ParagraphStyle& add_paragraph_style(Document& doc, std::string name) {
  ParagraphStyle s;
  s.name = std::move(name);
  s.basedOn = "[Basic Paragraph]";
  auto& list = styles_mut(doc).paragraph;
  list.push_back(std::move(s));
  return list.back();
}

// A one-pixel uncompressed RGB TIFF (little-endian), which no reading
// system shows.
inline std::string tiny_tiff() {
  std::string t("II*\0\x08\0\0\0", 8);
  const auto u16 = [&](unsigned v) { t += static_cast<char>(v & 0xFF), t += static_cast<char>(v >> 8); };
  const auto u32 = [&](unsigned v) { u16(v & 0xFFFF), u16(v >> 16); };
  const auto entry = [&](unsigned tag, unsigned type, unsigned count, unsigned value) {
    u16(tag), u16(type), u32(count);
    if (type == 3 && count == 1)
      u16(value), u16(0);
    else
      u32(value);
  };
  const unsigned entries = 10, ifd_end = 8 + 2 + entries * 12 + 4;
  u16(entries);
  entry(256, 3, 1, 1);            // width
  entry(257, 3, 1, 1);            // height
  entry(258, 3, 3, ifd_end);      // bits per sample, at the end
  entry(259, 3, 1, 1);            // no compression
  entry(262, 3, 1, 2);            // RGB
  entry(273, 4, 1, ifd_end + 6);  // strip offset
  entry(277, 3, 1, 3);            // samples per pixel
  entry(278, 3, 1, 1);            // rows per strip
  entry(279, 4, 1, 3);            // strip byte count
  entry(284, 3, 1, 1);            // planar configuration
  u32(0);
  u16(8), u16(8), u16(8);
  t += std::string("\xff\x00\x00", 3);
  return t;
}

}  // namespace pm::test
