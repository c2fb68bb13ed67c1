#include "epub/epub_writer.h"

#include <cmath>
#include <string_view>

#include "base/strings.h"
#include "doc/document.h"
#include "doc/text/text_unicode.h"
#include "epub/container.h"
#include "epub/content_body.h"
#include "epub/markup.h"
#include "epub/story_markup.h"
#include "epub/stylesheet.h"

namespace pm {

namespace {

constexpr std::string_view kXhtmlNs = "http://www.w3.org/1999/xhtml";
constexpr std::string_view kOpsNs = "http://www.idpf.org/2007/ops";
constexpr std::string_view kOpfNs = "http://www.idpf.org/2007/opf";
constexpr std::string_view kDcNs = "http://purl.org/dc/elements/1.1/";
constexpr std::string_view kRenditionVocab = "http://www.idpf.org/vocab/rendition/#";
constexpr std::string_view kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

std::string_view as_text(const Bytes& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// What every document of one book shares: the escaped title and the
// language, which only ever holds a valid tag but is escaped all the same.
struct BookText {
  std::string title;
  std::string language;
  std::string creator;
  std::string identifier;
};

BookText book_text(const Document& doc, const EpubOptions& options) {
  BookText t;
  t.title = escape_html_attribute(book_title(doc, options.title));
  t.language = escape_html_attribute(options.language);
  if (options.author)
    t.creator = cat("<dc:creator>", escape_html_attribute(*options.author), "</dc:creator>");
  t.identifier = escape_html_attribute(book_identifier(doc, options));
  return t;
}

std::string navigation_document(const BookText& t, std::string_view navs) {
  return cat(kXmlDeclaration, "<!DOCTYPE html>\n", "<html xmlns=\"", kXhtmlNs, "\" xmlns:epub=\"", kOpsNs,
             "\" xml:lang=\"", t.language, "\">\n", "<head><meta charset=\"utf-8\"/><title>", t.title,
             "</title></head>\n", "<body>", navs, "</body>\n", "</html>\n");
}

std::string package_metadata(const BookText& t, std::string_view extra_meta) {
  return cat("<metadata xmlns:dc=\"", kDcNs, "\">\n", "<dc:identifier id=\"bookid\">", t.identifier,
             "</dc:identifier>\n", "<dc:title>", t.title, "</dc:title>\n", "<dc:language>", t.language,
             "</dc:language>", t.creator, "\n",
             "<meta property=\"dcterms:modified\">2026-01-01T00:00:00Z</meta>\n", extra_meta,
             "<meta name=\"generator\" content=\"Pressmere\"/>\n", "</metadata>\n");
}

// Rounded half away from zero and held to 0 ... 2^32 − 1.
std::uint32_t rounded_u32(double points) {
  const double r = std::round(points);
  if (!(r > 0)) return 0;
  if (r >= 4294967295.0) return 4294967295u;
  return static_cast<std::uint32_t>(r);
}

std::string text_layer(std::string_view text) {
  const std::string escaped = escape_html_text(text);
  std::string out;
  out.reserve(escaped.size());
  for (char c : escaped) {
    if (c == '\n')
      out += "<br/>";
    else
      out += c;
  }
  return out;
}

}  // namespace

std::string book_title(const Document& doc, const std::optional<std::string>& title) {
  const std::string& chosen = title ? *title : doc.title;
  // What escaping keeps of it must show something: dc:title may not be empty.
  const std::string kept = escape_html_attribute(chosen);
  if (trim_unicode_white_space(kept).empty()) return "Untitled";
  return chosen;
}

std::string book_identifier(const Document& doc, const EpubOptions& options) {
  if (options.identifier) return *options.identifier;
  return "urn:pressmere:" + css_class_name(options.title ? *options.title : doc.title);
}

Result<std::string> export_epub_reflowable(const Document& doc, const EpubOptions& options,
                                           std::vector<std::string>* warnings) {
  const BookText t = book_text(doc, options);
  const ContentBody body = build_content_body(
      doc, [](std::string_view path, std::string_view, const Bytes&) { return std::string(path); });
  if (warnings) *warnings = body.warnings;
  const bool cover = options.coverPng.has_value();

  const std::string content =
      cat(kXmlDeclaration, "<!DOCTYPE html>\n", "<html xmlns=\"", kXhtmlNs, "\" xmlns:epub=\"", kOpsNs,
          "\" xml:lang=\"", t.language, "\" lang=\"", t.language, "\">\n",
          "<head><meta charset=\"utf-8\"/><title>", t.title,
          "</title><link rel=\"stylesheet\" type=\"text/css\" href=\"style.css\"/></head>\n", "<body>\n",
          body.markup, "</body>\n", "</html>\n");

  std::string items;
  for (const NavHeading& h : body.headings)
    items += cat("<li><a href=\"content.xhtml#", h.id, "\">", escape_html_attribute(h.text), "</a></li>");
  if (body.headings.empty()) items = cat("<li><a href=\"content.xhtml\">", t.title, "</a></li>");
  const std::string nav = navigation_document(
      t, cat("<nav epub:type=\"toc\" id=\"toc\"><h1>Contents</h1><ol>", items, "</ol></nav>"));

  std::string manifest =
      "<item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" properties=\"nav\"/>\n"
      "<item id=\"css\" href=\"style.css\" media-type=\"text/css\"/>\n"
      "<item id=\"content\" href=\"content.xhtml\" media-type=\"application/xhtml+xml\"/>\n";
  std::size_t n = 0;
  for (const auto& [path, file] : body.files)
    manifest += cat("<item id=\"img", n++, "\" href=\"", path, "\" media-type=\"", file.mediaType, "\"/>\n");
  if (cover)
    manifest +=
        "<item id=\"cover-img\" href=\"images/cover.png\" media-type=\"image/png\" "
        "properties=\"cover-image\"/>\n"
        "<item id=\"cover\" href=\"cover.xhtml\" media-type=\"application/xhtml+xml\"/>\n";

  const std::string opf = cat(kXmlDeclaration, "<package xmlns=\"", kOpfNs,
                              "\" version=\"3.0\" unique-identifier=\"bookid\" xml:lang=\"", t.language,
                              "\">\n", package_metadata(t, ""), "<manifest>\n", manifest, "</manifest>\n",
                              "<spine>\n", cover ? "<itemref idref=\"cover\"/>\n" : "",
                              "<itemref idref=\"content\"/>\n", "</spine>\n", "</package>\n");
  const std::string css = build_stylesheet(doc);

  std::vector<EpubEntry> entries = {
      {"OEBPS/content.opf", opf, zip::Method::Deflate},
      {"OEBPS/nav.xhtml", nav, zip::Method::Deflate},
      {"OEBPS/style.css", css, zip::Method::Deflate},
      {"OEBPS/content.xhtml", content, zip::Method::Deflate},
  };
  for (const auto& [path, file] : body.files)
    entries.push_back({"OEBPS/" + path, as_text(*file.data), zip::Method::Store});
  std::string cover_document;
  if (cover) {
    cover_document =
        cat(kXmlDeclaration, "<!DOCTYPE html>\n", "<html xmlns=\"", kXhtmlNs, "\" xmlns:epub=\"", kOpsNs,
            "\" xml:lang=\"", t.language, "\">\n", "<head><meta charset=\"utf-8\"/><title>", t.title,
            "</title><style>body{margin:0;text-align:center} "
            "img{max-width:100%;max-height:100vh}</style></head>\n",
            "<body epub:type=\"cover\"><img src=\"images/cover.png\" alt=\"", t.title, "\"/></body>\n",
            "</html>\n");
    entries.push_back({"OEBPS/images/cover.png", as_text(*options.coverPng), zip::Method::Store});
    entries.push_back({"OEBPS/cover.xhtml", cover_document, zip::Method::Deflate});
  }
  return write_epub_archive(entries);
}

Result<std::string> export_epub_fixed_layout(const Document& doc, const std::vector<FixedLayoutPage>& pages,
                                             const EpubOptions& options) {
  // A book without a spine item is no valid EPUB.
  if (pages.empty()) return Err("there are no pages to export");
  const BookText t = book_text(doc, options);
  std::string manifest =
      "<item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" properties=\"nav\"/>\n";
  std::string spine;
  std::string items;
  std::vector<std::string> documents;
  documents.reserve(pages.size());
  for (std::size_t k = 0; k < pages.size(); ++k) {
    const FixedLayoutPage& page = pages[k];
    const std::size_t i = k + 1;
    const std::uint32_t w = std::max<std::uint32_t>(1, rounded_u32(page.width));
    const std::uint32_t h = std::max<std::uint32_t>(1, rounded_u32(page.height));
    documents.push_back(cat(
        kXmlDeclaration, "<!DOCTYPE html>\n", "<html xmlns=\"", kXhtmlNs, "\" xml:lang=\"", t.language,
        "\" lang=\"", t.language, "\">\n",
        "<head><meta charset=\"utf-8\"/><meta name=\"viewport\" content=\"width=", w, ", height=", h,
        "\"/><title>", t.title, " \u2014 ", i, "</title>\n", "<style>body{margin:0;width:", w,
        "px;height:", h, "px;position:relative} img{position:absolute;left:0;top:0;width:", w,
        "px;height:", h, "px} .t{position:absolute;left:0;top:0;width:", w,
        "px;color:transparent;font-size:1px;overflow:hidden}</style></head>\n", "<body><img src=\"pages/p", i,
        ".png\" alt=\"\"/><div class=\"t\">", text_layer(page.text), "</div></body>\n", "</html>\n"));
    manifest +=
        cat("<item id=\"page", i, "\" href=\"page", i, ".xhtml\" media-type=\"application/xhtml+xml\"/>\n",
            "<item id=\"pimg", i, "\" href=\"pages/p", i, ".png\" media-type=\"image/png\"",
            i == 1 ? " properties=\"cover-image\"" : "", "/>\n");
    spine += cat("<itemref idref=\"page", i, "\"/>\n");
    items += cat("<li><a href=\"page", i, ".xhtml\">", i, "</a></li>");
  }
  const std::string nav = navigation_document(
      t, cat("<nav epub:type=\"toc\" id=\"toc\"><h1>Contents</h1><ol>", items, "</ol></nav>",
             "<nav epub:type=\"page-list\" id=\"page-list\"><h1>Pages</h1><ol>", items, "</ol></nav>"));
  const std::string resolution = cat(
      "<meta property=\"rendition:layout\">pre-paginated</meta>\n",
      "<meta property=\"rendition:spread\">auto</meta>\n", "<meta name=\"original-resolution\" content=\"",
      rounded_u32(pages[0].width), 'x', rounded_u32(pages[0].height), "\"/>\n");
  const std::string opf =
      cat(kXmlDeclaration, "<package xmlns=\"", kOpfNs,
          "\" version=\"3.0\" unique-identifier=\"bookid\" xml:lang=\"", t.language,
          "\" prefix=\"rendition: ", kRenditionVocab, "\">\n", package_metadata(t, resolution),
          "<manifest>\n", manifest, "</manifest>\n", "<spine>\n", spine, "</spine>\n", "</package>\n");
  std::vector<EpubEntry> entries = {
      {"OEBPS/content.opf", opf, zip::Method::Deflate},
      {"OEBPS/nav.xhtml", nav, zip::Method::Deflate},
  };
  for (std::size_t k = 0; k < pages.size(); ++k) {
    entries.push_back({cat("OEBPS/page", k + 1, ".xhtml"), documents[k], zip::Method::Deflate});
    entries.push_back({cat("OEBPS/pages/p", k + 1, ".png"), as_text(pages[k].png), zip::Method::Store});
  }
  return write_epub_archive(entries);
}

std::vector<std::string> fixed_layout_warnings(const Document& doc) {
  std::vector<std::string> out;
  if (!doc.hyperlinks.empty())
    out.push_back(cat(doc.hyperlinks.size(),
                      " hyperlink(s) are plain text in the fixed-layout book: its pages are pictures"));
  StoryKindCounts all{};
  count_item_kinds(doc, kEpubStoryKinds, all);
  // A live caption's text and an item's look are drawn on the page.
  StoryKindCounts lost{};
  for (const StoryKind k : {StoryKind::Bookmark, StoryKind::Button})
    lost[static_cast<std::size_t>(k)] = all[static_cast<std::size_t>(k)];
  name_kinds_left_out(kEpubStoryKinds, lost, &out);
  return out;
}

}  // namespace pm
