#include "ui/dialogs/document/margin_field_reader.h"

#include <array>
#include <string>
#include <string_view>

#include "ui/dialogs/dialog_fields.h"

namespace pm {

double read_margin_field(const json::Value& fields, std::string_view prefix, std::size_t side) {
  static constexpr std::array<std::string_view, 4> kMarginSides{"Top", "Bottom", "Inside", "Outside"};
  if (side >= kMarginSides.size()) return 0;
  std::string name(prefix);
  name += kMarginSides[side];
  return dialog_field_number(fields, name).value_or(0);
}

}  // namespace pm
