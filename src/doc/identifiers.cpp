#include "doc/identifiers.h"

#include "base/strings.h"

namespace pm {

std::string item_id_text(Id id) { return cat("i", id); }
std::string layer_id_text(Id id) { return cat("l", id); }
std::string story_id_text(Id id) { return cat("s", id); }
std::string spread_id_text(Id id) { return cat("sp", id); }
std::string page_id_text(Id id) { return cat("p", id); }

}  // namespace pm
