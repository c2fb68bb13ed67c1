#include "epub/content_body.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>

#include "base/strings.h"
#include "doc/document.h"
#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/note_ops.h"
#include "doc/hyperlink.h"
#include "doc/text/text_unicode.h"
#include "epub/markup.h"
#include "epub/reading_order.h"
#include "epub/story_markup.h"
#include "images/pixmap.h"

namespace pm {

namespace {

bool shown_as_is(std::string_view media_type) {
  return media_type == "image/jpeg" || media_type == "image/png" || media_type == "image/gif" ||
         media_type == "image/svg+xml";
}

std::string_view bytes_text(const Bytes& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Whether every `marker` in the text is followed (after white space and an
// opening quote) by `wanted`.
bool each_followed_by(std::string_view text, std::string_view marker, char wanted) {
  for (std::size_t at = text.find(marker); at != std::string_view::npos; at = text.find(marker, at + 1)) {
    std::size_t i = at + marker.size();
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ||
                               text[i] == '"' || text[i] == '\'' || text[i] == '='))
      ++i;
    if (i >= text.size() || text[i] != wanted) return false;
  }
  return true;
}

// The elements the EPUB's SVG schema gives every presentation attribute;
// the others take no `enable-background` and, but for <image>, no `clip`
// or `overflow`. Drawing programs write them anywhere, and they do nothing
// there.
bool takes_container_attributes(std::string_view element) {
  static constexpr std::string_view kElements[] = {
      "a",      "defs", "feImage",       "filter",  "font", "foreignObject", "g",      "glyph",
      "marker", "mask", "missing-glyph", "pattern", "svg",  "switch",        "symbol", "use"};
  return std::find(std::begin(kElements), std::end(kElements), element) != std::end(kElements);
}

bool outside_schema(std::string_view element, std::string_view attribute) {
  if (attribute == "enable-background") return !takes_container_attributes(element);
  if (attribute == "clip" || attribute == "overflow")
    return element != "image" && !takes_container_attributes(element);
  return false;
}

bool is_xml_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Takes out of each start tag the attributes its element may not carry; a
// tag it cannot read to its end is left as it is.
std::string without_attributes_outside_schema(std::string_view svg) {
  std::string out;
  out.reserve(svg.size());
  std::size_t at = 0;
  while (at < svg.size()) {
    const std::size_t open = svg.find('<', at);
    if (open == std::string_view::npos) break;
    out.append(svg.substr(at, open - at));
    at = open;
    const std::string_view rest = svg.substr(open);
    std::string_view close;
    if (rest.starts_with("<!--"))
      close = "-->";
    else if (rest.starts_with("<![CDATA["))
      close = "]]>";
    else if (rest.starts_with("<?"))
      close = "?>";
    else if (rest.starts_with("<!") || rest.starts_with("</"))
      close = ">";
    if (!close.empty()) {
      const std::size_t end = svg.find(close, open);
      const std::size_t stop = end == std::string_view::npos ? svg.size() : end + close.size();
      out.append(svg.substr(open, stop - open));
      at = stop;
      continue;
    }
    std::size_t i = open + 1;
    while (i < svg.size() && !is_xml_space(svg[i]) && svg[i] != '/' && svg[i] != '>') ++i;
    std::string_view element = svg.substr(open + 1, i - open - 1);
    if (const std::size_t colon = element.find(':'); colon != std::string_view::npos)
      element.remove_prefix(colon + 1);
    std::string tag(svg.substr(open, i - open));
    bool read = false;
    while (i < svg.size()) {
      const std::size_t space = i;
      while (i < svg.size() && is_xml_space(svg[i])) ++i;
      if (i < svg.size() && (svg[i] == '>' || svg[i] == '/')) {
        const std::size_t end = svg.find('>', i);
        if (end == std::string_view::npos) break;
        tag.append(svg.substr(space, end + 1 - space));
        i = end + 1;
        read = true;
        break;
      }
      const std::size_t name_start = i;
      while (i < svg.size() && !is_xml_space(svg[i]) && svg[i] != '=' && svg[i] != '>' && svg[i] != '/') ++i;
      const std::string_view name = svg.substr(name_start, i - name_start);
      while (i < svg.size() && is_xml_space(svg[i])) ++i;
      if (name.empty() || i >= svg.size() || svg[i] != '=') break;
      ++i;
      while (i < svg.size() && is_xml_space(svg[i])) ++i;
      if (i >= svg.size() || (svg[i] != '"' && svg[i] != '\'')) break;
      const std::size_t value_end = svg.find(svg[i], i + 1);
      if (value_end == std::string_view::npos) break;
      i = value_end + 1;
      if (!outside_schema(element, name)) tag.append(svg.substr(space, i - space));
    }
    if (!read) {
      // Not a tag this can read: the rest stays as it was.
      out.append(svg.substr(open));
      return out;
    }
    out += tag;
    at = i;
  }
  if (at < svg.size()) out.append(svg.substr(at));
  return out;
}

// An image as the package stores it: its own bytes when reading systems
// show them, else a PNG of its first (or placed) page.
std::optional<MediaFile> package_image(const Asset& asset, ExportLosses& losses) {
  std::string type = normalize_media_type(asset.mime);
  if (type == "image/svg+xml") {
    if (std::optional<std::string> svg = self_contained_svg(bytes_text(*asset.bytes)))
      return MediaFile{std::move(type), svg->size() == asset.bytes->size()
                                            ? asset.bytes
                                            : share(Bytes(svg->begin(), svg->end()))};
  } else if (shown_as_is(type)) {
    return MediaFile{std::move(type), asset.bytes};
  }
  const std::optional<PaintImage> image = pixmap_from_image(ByteView(*asset.bytes), asset.page);
  if (!image) return std::nullopt;
  Pixmap pixmap;
  pixmap.pixels = PixelBytes(image->pixels);
  pixmap.width = image->width;
  pixmap.height = image->height;
  Bytes png = encode_png(pixmap);
  if (png.empty()) return std::nullopt;
  if (type == "image/svg+xml") ++losses.svgAsPng;
  return MediaFile{"image/png", share(std::move(png))};
}

bool paints(const Item& item) {
  return item.fill.swatch != "[None]" || (item.stroke.swatch != "[None]" && item.stroke.weight > 0);
}

// Shapes that hold neither text nor a picture: markup has no place for
// them. One that paints nothing loses nothing.
void count_drawn_shapes(const Item& item, std::set<Id>& seen, std::size_t& count) {
  if (item.hidden || !seen.insert(item.id).second) return;
  if (const auto* group = std::get_if<Group>(&item.content)) {
    for (const Shared<Item>& member : group->items)
      if (member) count_drawn_shapes(*member, seen, count);
  } else if (std::holds_alternative<Unassigned>(item.content) && paints(item)) {
    ++count;
  }
}

// Among the items the book holds: the exported articles' when there are
// any, else every page's.
std::size_t drawn_shapes(const Document& doc) {
  std::set<Id> seen;
  std::size_t count = 0;
  const bool article_mode =
      std::any_of(doc.articles.begin(), doc.articles.end(), [](const Article& a) { return a.export_; });
  if (article_mode) {
    for (const Article& article : doc.articles)
      if (article.export_)
        for (const Id id : article.items)
          if (const Shared<Item> item = item_by_id(doc, id)) count_drawn_shapes(*item, seen, count);
    return count;
  }
  for (const auto& spread : doc.spreads)
    if (spread)
      for (const Shared<Item>& item : spread->items)
        if (item) count_drawn_shapes(*item, seen, count);
  return count;
}

const Hyperlink* item_link(const Document& doc, Id item) {
  for (const Hyperlink& link : doc.hyperlinks)
    if (const auto* source = std::get_if<HyperlinkSourceItem>(&link.source); source && source->id == item)
      return &link;
  return nullptr;
}

class BodyBuilder {
 public:
  BodyBuilder(const Document& doc, const ResourceResolver& resolve, NoteMarkup notes)
      : doc_(doc), resolve_(resolve), context_(doc, notes) {}

  ContentBody build() {
    const std::vector<ReadingEntry> order = reading_order(doc_);
    // The first entry of each page carries the page's anchor.
    std::vector<std::optional<std::size_t>> pages(order.size());
    const std::vector<std::size_t> first_pages = document_first_pages(doc_);
    for (std::size_t n = 0; n < order.size(); ++n) {
      pages[n] = item_page_index(doc_, entry_item(order[n]), first_pages);
      if (pages[n]) anchored_.emplace(*pages[n], n);
    }
    // Only pages that links lead to get an anchor: the page itself, or
    // the next one with content (the last one past the end).
    const auto written_page = [this](std::uint64_t page) -> std::optional<std::uint64_t> {
      if (anchored_.empty()) return std::nullopt;
      auto it = anchored_.lower_bound(page);
      if (it == anchored_.end()) --it;
      return it->first;
    };
    std::set<std::uint64_t> targets;
    for (const Hyperlink& link : doc_.hyperlinks)
      if (const auto* page = std::get_if<DestPage>(&link.dest))
        if (std::optional<std::uint64_t> at = written_page(page->value.index)) targets.insert(*at);
    context_.page_anchor = [written_page](std::uint64_t page) -> std::optional<std::string> {
      const std::optional<std::uint64_t> at = written_page(page);
      return at ? std::optional<std::string>(cat("page", *at + 1)) : std::nullopt;
    };
    context_.image_src = [this](Id id) -> std::optional<std::string> {
      const Asset* a = asset(id);
      return a ? image_src(*a) : std::nullopt;
    };
    const bool epub = context_.notes == NoteMarkup::Epub;
    const EndnoteListIndex lists(doc_);
    for (std::size_t n = 0; n < order.size(); ++n) {
      if (pages[n] && targets.contains(*pages[n]))
        if (auto it = anchored_.find(*pages[n]); it != anchored_.end() && it->second == n)
          body_.markup += cat("<div id=\"page", *pages[n] + 1, "\"></div>\n");
      if (order[n].kind == ReadingKind::Story) {
        // Its notes are written where their references are.
        if (lists.is_list(order[n].id)) continue;
        story_section(order[n].id, cat('s', n));
      } else {
        graphic(order[n].id);
      }
    }
    std::string footnotes = take_footnotes(context_);
    std::string endnotes = take_endnotes(context_);
    if (epub && !endnotes.empty())
      body_.markup += cat("<section epub:type=\"endnotes\" class=\"notes\">\n", endnotes, "</section>\n");
    if (!epub && (!footnotes.empty() || !endnotes.empty()))
      body_.markup += cat("<section class=\"notes\" role=\"doc-endnotes\">\n<hr/>\n", footnotes, endnotes,
                          "</section>\n");
    context_.losses.drawnShapes += drawn_shapes(doc_);
    count_item_kinds(doc_, kEpubStoryKinds, context_.losses.kinds);
    body_.warnings = export_warnings(context_.losses);
    return std::move(body_);
  }

 private:
  const Document& doc_;
  const ResourceResolver& resolve_;
  MarkupContext context_;
  ContentBody body_;
  std::map<Id, std::optional<MediaFile>> images_;  // converted once per asset
  std::map<std::uint64_t, std::size_t> anchored_;  // page → the entry carrying its anchor

  Id entry_item(const ReadingEntry& entry) const {
    if (entry.kind == ReadingKind::Graphic) return entry.id;
    const auto it = doc_.stories.find(entry.id);
    return it != doc_.stories.end() && it->second && !it->second->frames.empty() ? it->second->frames.front()
                                                                                 : 0;
  }

  void story_section(Id story, const std::string& id) {
    if (auto it = doc_.stories.find(story); it != doc_.stories.end() && it->second) {
      const std::string_view text = it->second->text;
      const std::string prefix = plain_text_prefix(text.substr(0, text.find('\n')), 60);
      if (!trim_unicode_white_space(prefix).empty()) body_.headings.push_back({id, prefix});
      for (const Id frame : it->second->frames) {
        const Shared<Item> item = item_by_id(doc_, frame);
        const auto* text_frame = item ? std::get_if<TextFrame>(&item->content) : nullptr;
        if (text_frame && text_frame->options.path) ++context_.losses.textOnPaths;
        if (item && item_link(doc_, frame)) ++context_.losses.links;
      }
    }
    const std::string markup = story_markup(context_, story);
    const std::string notes = context_.notes == NoteMarkup::Epub ? take_footnotes(context_) : std::string();
    body_.markup += cat("<section id=\"", id, "\">\n", markup, notes, "</section>\n");
  }

  const Asset* asset(Id id) const {
    const auto it = doc_.assets.find(id);
    return it != doc_.assets.end() && it->second && it->second->bytes ? it->second.get() : nullptr;
  }

  // The image's package path and src, the file listed; none when it cannot be stored.
  std::optional<std::string> image_src(const Asset& a) {
    if (a.bytes->empty()) return std::nullopt;
    auto [it, fresh] = images_.try_emplace(a.id);
    if (fresh) {
      it->second = package_image(a, context_.losses);
      if (!it->second) ++context_.losses.images;
    }
    if (!it->second) return std::nullopt;
    const MediaFile& file = *it->second;
    const std::string path = cat("images/", a.id, '.', extension_for_media_type(file.mediaType));
    body_.files.insert_or_assign(path, file);
    return resolve_(path, file.mediaType, *file.data);
  }

  // The picture, inside the frame's link when it has one that may be written.
  std::string linked(Id item, std::string markup) {
    const Hyperlink* link = item_link(doc_, item);
    if (!link) return markup;
    std::optional<std::string> href;
    if (const auto* page = std::get_if<DestPage>(&link->dest)) {
      if (std::optional<std::string> anchor = context_.page_anchor(page->value.index)) href = "#" + *anchor;
    } else {
      std::string buffer;
      if (std::optional<std::string_view> outside = outside_address(link->dest, buffer))
        if (std::optional<std::string> address = link_address(*outside))
          href = escape_html_attribute(*address);
    }
    if (!href) {
      ++context_.losses.links;
      return markup;
    }
    return cat("<a href=\"", *href, "\">", markup, "</a>");
  }

  void graphic(Id item_id) {
    const Shared<Item> item = item_by_id(doc_, item_id);
    const auto* g = item ? std::get_if<Graphic>(&item->content) : nullptr;
    const Asset* a = g ? asset(g->asset) : nullptr;
    if (!a || a->bytes->empty()) {
      if (g) ++context_.losses.images;  // a link not found, or no picture at all
      return;
    }
    const std::string type = normalize_media_type(a->mime);
    const bool video = type.starts_with("video/");
    if (!video && !type.starts_with("audio/")) {
      const std::optional<std::string> src = image_src(*a);
      if (!src) return;
      const std::string& alt = item->altText.empty() ? a->name : item->altText;
      std::string style;
      const std::string& align = item->exportOptions.align;
      if (align == "left" || align == "center" || align == "right") style = cat("text-align:", align, ';');
      if (item->exportOptions.pageBreakBefore) style += "page-break-before:always;break-before:page;";
      body_.markup +=
          cat("<figure", style.empty() ? std::string() : cat(" style=\"", style, '"'), ">",
              linked(item_id, cat("<img src=\"", *src, "\" alt=\"", escape_html_attribute(alt), "\"/>")),
              "</figure>\n");
      return;
    }
    const std::string path = cat("media/", a->id, '.', extension_for_media_type(type));
    body_.files.insert_or_assign(path, MediaFile{type, a->bytes});
    const std::string src = resolve_(path, type, *a->bytes);
    std::string attributes;
    if (item->media) {
      if (item->media->controls) attributes += " controls=\"controls\"";
      if (item->media->playOnPageLoad) attributes += " autoplay=\"autoplay\"";
      if (item->media->loop) attributes += " loop=\"loop\"";
      if (item->media->poster)
        if (const Asset* poster = asset(*item->media->poster))
          if (std::optional<std::string> poster_src = image_src(*poster); poster_src && video)
            attributes += cat(" poster=\"", *poster_src, '"');
    }
    const std::string_view kind = video ? "video" : "audio";
    body_.markup += cat("<figure><", kind, " src=\"", src, '"', attributes, '>', escape_html_text(a->name),
                        "</", kind, "></figure>\n");
  }
};

}  // namespace

ContentBody build_content_body(const Document& doc, const ResourceResolver& resolve, NoteMarkup notes) {
  return BodyBuilder(doc, resolve, notes).build();
}

std::optional<std::string> self_contained_svg(std::string_view svg) {
  std::string out(svg);
  if (const std::size_t doctype = out.find("<!DOCTYPE"); doctype != std::string::npos) {
    const std::size_t end = out.find('>', doctype);
    // An internal subset may declare entities the drawing relies on.
    if (end == std::string::npos || out.find('[', doctype) < end) return std::nullopt;
    out.erase(doctype, end + 1 - doctype);
  }
  for (std::string_view unsafe : {"<!ENTITY", "<script", "foreignObject", "<?xml-stylesheet", "@import"})
    if (out.find(unsafe) != std::string::npos) return std::nullopt;
  // Links and paint servers may only point inside the drawing.
  if (!each_followed_by(out, "href", '#') || !each_followed_by(out, "url(", '#')) return std::nullopt;
  for (std::size_t at = out.find('&'); at != std::string::npos; at = out.find('&', at + 1)) {
    const std::string_view rest = std::string_view(out).substr(at + 1);
    const bool known = rest.starts_with('#') || rest.starts_with("amp;") || rest.starts_with("lt;") ||
                       rest.starts_with("gt;") || rest.starts_with("quot;") || rest.starts_with("apos;");
    if (!known) return std::nullopt;
  }
  return without_attributes_outside_schema(out);
}

}  // namespace pm
