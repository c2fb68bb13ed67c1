#pragma once
// Ids in messages and interface keys carry a prefix for their kind, so that
// "i12" and "s12" are told apart: i page item, l layer, s story, sp spread,
// p page.

#include <string>

#include "base/id.h"

namespace pm {

std::string item_id_text(Id id);
std::string layer_id_text(Id id);
std::string story_id_text(Id id);
std::string spread_id_text(Id id);
std::string page_id_text(Id id);

}  // namespace pm
