#pragma once
// The colour settings and the soft-proof set-up in the settings files and
// in the interface-state report. Both use the records' one field table; the
// proof target, whose "profile" may come before its "kind", has a reader of
// its own here.

#include "app/settings/settings_json.h"
#include "base/json/value.h"
#include "color/settings.h"

namespace pm::settings {

// "kind" and "profile" in either order, other keys skipped; "profile" is a
// string for "cmyk" and absent or null for the six other kinds. The array
// form is exactly [kind, profile or null], the kind a plain string.
template <>
struct Strict<ProofTarget> {
  static Result<void> scalar(ProofTarget& out, Scalar& s);
  static Result<std::unique_ptr<Frame>> open(ProofTarget& out, bool object);
};

}  // namespace pm::settings

namespace pm {

// The report's JSON values of the colour records, member by member in their
// declared order; "separations" is left out when the set-up has no list.
json::Value intent_to_json(RenderingIntent intent);
json::Value color_settings_to_json(const ColorSettings& settings);
json::Value proof_target_to_json(const ProofTarget& target);
json::Value proof_setup_to_json(const ProofSetup& setup);

}  // namespace pm
