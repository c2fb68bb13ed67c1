#include "epub/content_body.h"

#include <optional>

#include "base/strings.h"
#include "doc/document.h"
#include "doc/edit/doc_items.h"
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

// An image as the package stores it: its own bytes when reading systems
// show them, else a PNG of its first (or placed) page.
std::optional<MediaFile> package_image(const Asset& asset) {
  std::string type = normalize_media_type(asset.mime);
  if (shown_as_is(type)) return MediaFile{std::move(type), asset.bytes};
  const std::optional<PaintImage> image = pixmap_from_image(ByteView(*asset.bytes), asset.page);
  if (!image) return std::nullopt;
  Pixmap pixmap;
  pixmap.pixels = PixelBytes(image->pixels);
  pixmap.width = image->width;
  pixmap.height = image->height;
  Bytes png = encode_png(pixmap);
  if (png.empty()) return std::nullopt;
  return MediaFile{"image/png", share(std::move(png))};
}

class BodyBuilder {
 public:
  BodyBuilder(const Document& doc, const ResourceResolver& resolve) : doc_(doc), resolve_(resolve) {}

  ContentBody build() {
    const StyleClasses classes = style_classes(doc_);
    const std::vector<ReadingEntry> order = reading_order(doc_);
    for (std::size_t n = 0; n < order.size(); ++n) {
      if (order[n].kind == ReadingKind::Story)
        story_section(order[n].id, cat('s', n), classes);
      else
        graphic(order[n].id);
    }
    return std::move(body_);
  }

 private:
  const Document& doc_;
  const ResourceResolver& resolve_;
  ContentBody body_;
  std::map<Id, std::optional<MediaFile>> images_;  // converted once per asset

  void story_section(Id story, const std::string& id, const StyleClasses& classes) {
    if (auto it = doc_.stories.find(story); it != doc_.stories.end() && it->second) {
      const std::string_view text = it->second->text;
      const std::string prefix = plain_text_prefix(text.substr(0, text.find('\n')), 60);
      if (!trim_unicode_white_space(prefix).empty()) body_.headings.push_back({id, prefix});
    }
    body_.markup += cat("<section id=\"", id, "\">\n", story_markup(doc_, story, classes), "</section>\n");
  }

  const Asset* asset(Id id) const {
    const auto it = doc_.assets.find(id);
    return it != doc_.assets.end() && it->second && it->second->bytes ? it->second.get() : nullptr;
  }

  // The image's package path and src, the file listed; none when it cannot be stored.
  std::optional<std::string> image_src(const Asset& a) {
    if (a.bytes->empty()) return std::nullopt;
    auto [it, fresh] = images_.try_emplace(a.id);
    if (fresh) it->second = package_image(a);
    if (!it->second) return std::nullopt;
    const MediaFile& file = *it->second;
    const std::string path = cat("images/", a.id, '.', extension_for_media_type(file.mediaType));
    body_.files.insert_or_assign(path, file);
    return resolve_(path, file.mediaType, *file.data);
  }

  void graphic(Id item_id) {
    const Shared<Item> item = item_by_id(doc_, item_id);
    const auto* g = item ? std::get_if<Graphic>(&item->content) : nullptr;
    const Asset* a = g ? asset(g->asset) : nullptr;
    if (!a || a->bytes->empty()) return;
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
      body_.markup += cat("<figure", style.empty() ? std::string() : cat(" style=\"", style, '"'),
                          "><img src=\"", *src, "\" alt=\"", escape_html_attribute(alt), "\"/></figure>\n");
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

ContentBody build_content_body(const Document& doc, const ResourceResolver& resolve) {
  return BodyBuilder(doc, resolve).build();
}

}  // namespace pm
