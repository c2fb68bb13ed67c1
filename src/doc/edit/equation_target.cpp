#include "doc/edit/equation_target.h"

#include "base/strings.h"
#include "doc/edit/doc_items.h"

namespace pm {

std::optional<std::string> why_not_equation(const Document& doc, const Item& item) {
  if (std::holds_alternative<Unassigned>(item.content)) return std::nullopt;
  if (const auto* frame = std::get_if<TextFrame>(&item.content)) {
    const Shared<Story> story = story_by_id(doc, frame->story);
    if (!story || story->text.empty()) return std::nullopt;
    return cat("object ", item.id, " is a text frame holding text");
  }
  if (const auto* graphic = std::get_if<Graphic>(&item.content)) {
    const auto asset = doc.assets.find(graphic->asset);
    if (asset != doc.assets.end() && asset->second->name == "math.svg" &&
        asset->second->mime == "image/svg+xml")
      return std::nullopt;
    return cat("object ", item.id, " holds a picture");
  }
  return cat("object ", item.id, " is a group");
}

}  // namespace pm
