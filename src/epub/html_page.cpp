#include "epub/html_page.h"

#include "base/base64.h"
#include "base/strings.h"
#include "doc/document.h"
#include "epub/content_body.h"
#include "epub/epub_writer.h"
#include "epub/markup.h"
#include "epub/stylesheet.h"

namespace pm {

std::string resource_data_url(std::string_view, std::string_view media_type, const Bytes& bytes) {
  return cat("data:", media_type, ";base64,",
             base64_encode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
}

std::string export_html(const Document& doc, const HtmlOptions& options, std::vector<std::string>* warnings) {
  const ContentBody body = build_content_body(doc, resource_data_url, NoteMarkup::Html);
  if (warnings) *warnings = body.warnings;
  return cat("<!DOCTYPE html>\n", "<html lang=\"", escape_html_attribute(options.language.value_or("en")),
             "\">\n", "<head>\n", "<meta charset=\"utf-8\">\n",
             "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n",
             "<meta name=\"generator\" content=\"Pressmere\">\n", "<title>",
             escape_html_attribute(book_title(doc, options.title)), "</title>\n", "<style>\n",
             "body { max-width: 40em; margin: 2em auto; padding: 0 1em; }\n",
             "figure { margin: 1em 0; } figure img { max-width: 100%; height: auto; }\n",
             build_stylesheet(doc), "</style>\n", "</head>\n", "<body>\n", body.markup, "</body>\n",
             "</html>\n");
}

}  // namespace pm
