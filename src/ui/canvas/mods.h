#pragma once
// Reading the modifier keys held during a pointer gesture sent over
// automation: {"shift": true, …} or an array of at most five booleans in the
// record's field order (shift, alt, cmd, ctrl, space).

#include "base/json/value.h"
#include "base/result.h"
#include "tools/lib/tool.h"  // Mods

namespace pm::canvas {

// Fails as a whole (no partial record) on a known key or array element that
// is not a boolean, an array longer than five, or any other kind of value;
// the caller then counts no modifier as held.
Result<Mods> mods_from_json(const json::Value& value);

}  // namespace pm::canvas
