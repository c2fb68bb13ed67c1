#include "epub/container.h"

namespace pm {

namespace {

constexpr std::string_view kContainerXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<container version=\"1.0\" "
    "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles><rootfile "
    "full-path=\"OEBPS/content.opf\" "
    "media-type=\"application/oebps-package+xml\"/></rootfiles></container>\n";

}  // namespace

Result<std::string> write_epub_archive(const std::vector<EpubEntry>& entries) {
  zip::Writer writer;
  PM_TRY(writer.add("mimetype", "application/epub+zip", zip::Method::Store));
  PM_TRY(writer.add("META-INF/container.xml", kContainerXml, zip::Method::Deflate));
  for (const EpubEntry& e : entries) PM_TRY(writer.add(e.name, e.bytes, e.method));
  return writer.finish();
}

}  // namespace pm
