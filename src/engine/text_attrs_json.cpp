#include "engine/text_attrs_json.h"

#include <utility>

#include "base/json/mapping.h"

namespace pm {

json::Value char_props_to_json(const CharProps& props) { return json::to_value(props); }

json::Value para_props_to_json(const ParaProps& props) { return json::to_value(props); }

Result<CharProps> read_char_props_json(json::Value value) { return json::read<CharProps>(std::move(value)); }

Result<ParaProps> read_para_props_json(json::Value value) { return json::read<ParaProps>(std::move(value)); }

Result<Position> position_from_json(json::Value value) { return json::read<Position>(std::move(value)); }

}  // namespace pm
