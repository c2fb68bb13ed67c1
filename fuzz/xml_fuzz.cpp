// XML text from arbitrary bytes: read event by event to its end or its
// first fault, each start tag's attributes read and their values resolved,
// each reference resolved; and read again in pieces (their length from the
// first byte), which gives the same events (text cut anywhere but inside a
// character) and the same fault at the same place.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/xml/pull_reader.h"

namespace {

// One event as it compares: text runs joined.
struct Seen {
  pm::xml::EventKind kind;
  std::string name, attrs, text;
  bool operator==(const Seen&) const = default;
};

void add(std::vector<Seen>& seen, const pm::xml::Event& e) {
  if (e.kind == pm::xml::EventKind::Text && !seen.empty() && seen.back().kind == pm::xml::EventKind::Text) {
    seen.back().text.append(e.text);
    return;
  }
  seen.push_back({e.kind, std::string(e.name), std::string(e.attrs), std::string(e.text)});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)pm::xml::decode_utf8(text);
  pm::xml::PullReader reader(text);
  std::vector<Seen> whole;
  std::string whole_fault;
  std::size_t whole_at = 0;
  for (;;) {
    auto event = reader.next();
    if (!event) {
      whole_fault = event.error().text();
      whole_at = reader.position();
      break;
    }
    if (event->kind == pm::xml::EventKind::Eof) break;
    add(whole, *event);
    if (event->kind == pm::xml::EventKind::Reference && event->name.starts_with('#'))
      (void)pm::xml::char_ref_value(event->name.substr(1));
    pm::xml::AttributeReader attrs(event->attrs);
    while (auto a = attrs.next())
      if (*a) (void)pm::xml::unescape_value((*a)->raw_value);
  }

  const std::size_t piece = size == 0 ? 1 : data[0] % 7 + 1;
  pm::xml::PullReader pieces = pm::xml::PullReader::incremental();
  std::size_t fed = 0;
  std::vector<Seen> seen;
  std::string fault;
  std::size_t at = 0;
  for (;;) {
    auto event = pieces.next();
    if (!event) {
      fault = event.error().text();
      at = pieces.position();
      break;
    }
    if (pieces.needs_more()) {
      const std::string_view more = text.substr(fed, piece);
      fed += more.size();
      pieces.feed(more);
      if (fed == size) pieces.finish();
      continue;
    }
    if (event->kind == pm::xml::EventKind::Eof) break;
    add(seen, *event);
  }
  if (seen != whole || fault != whole_fault || at != whole_at) std::abort();
  return 0;
}
