#pragma once
// The values text variables show on a page, and the running headers: the
// first and last text of a paragraph or character style on each page, found
// once per document state by composing the stories that carry the style.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "compose/composed.h"
#include "doc/enums.h"

namespace pm {

struct Document;

// Where a story text offset stands: the page and the position keys (tenths
// of a point, fraction dropped) that order texts on it.
struct TextPagePosition {
  std::uint64_t page = 0;
  std::int64_t y = 0;
  std::int64_t x = 0;
  friend bool operator==(const TextPagePosition&, const TextPagePosition&) = default;
};

struct RunningHeaderKey {
  std::string style;
  bool character = false;  // a character style rather than a paragraph style
  friend bool operator==(const RunningHeaderKey&, const RunningHeaderKey&) = default;
};
struct RunningHeaderKeyHash {
  std::size_t operator()(const RunningHeaderKey& k) const;
};

// The running headers of one document state: per style, per page with an
// instance, the first and the last text there.
struct VarContext {
  std::unordered_map<RunningHeaderKey, std::map<std::uint64_t, std::pair<std::string, std::string>>,
                     RunningHeaderKeyHash>
      headers;
};

// Composes (through `compose`) the stories that carry a running header's
// style and show no running header themselves, and indexes their instances.
VarContext build_var_context(const Document& doc, const ComposeStoryFn& compose);

// Whether `text` shows a text variable that is a running header (its text
// depends on other stories' compositions).
bool shows_running_header(const Document& doc, std::string_view text);

// The header on `page`: its first or last text there; a page without one
// shows the last text of the nearest earlier page that has one.
std::string running_header_text(const VarContext& context, std::string_view style, bool character,
                                RunningHeaderUse use, std::uint64_t page);

// One text per document text variable, `before` and `after` included; a
// running header needs the page and the context, else shows just those two.
std::vector<std::string> page_variable_texts(const Document& doc, bool has_page, std::uint64_t page,
                                             const VarContext* context);

// Where the offset of a composed story stands on the document's pages:
// none for text in overset, frames that are gone or on a parent spread.
// The page is the one under the frame's horizontal centre.
std::optional<TextPagePosition> locate_text_on_page(const Document& doc, const ComposedStory& story,
                                                    std::uint64_t offset);

}  // namespace pm
