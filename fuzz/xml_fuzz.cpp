// XML text from arbitrary bytes: read event by event to its end or its
// first fault, each start tag's attributes read and their values resolved,
// each reference resolved.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/xml/pull_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)pm::xml::decode_utf8(text);
  pm::xml::PullReader reader(text);
  for (;;) {
    auto event = reader.next();
    if (!event || event->kind == pm::xml::EventKind::Eof) break;
    if (event->kind == pm::xml::EventKind::Reference && event->name.starts_with('#'))
      (void)pm::xml::char_ref_value(event->name.substr(1));
    pm::xml::AttributeReader attrs(event->attrs);
    while (auto a = attrs.next())
      if (*a) (void)pm::xml::unescape_value((*a)->raw_value);
  }
  return 0;
}
