#pragma once
// Which item Insert Math Expression may turn into the equation: the command
// checks it, and the window sends the selected object only when it may.

#include <optional>
#include <string>

#include "doc/document.h"
#include "doc/item.h"

namespace pm {

// Why the item may not become an equation, if it may not: only an equation
// or a frame that holds nothing is replaced, so that no text or picture goes.
std::optional<std::string> why_not_equation(const Document& doc, const Item& item);

}  // namespace pm
