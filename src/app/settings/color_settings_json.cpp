#include "app/settings/color_settings_json.h"

#include <array>

#include "base/strings.h"

namespace pm::settings {

namespace {

// The settings-file kinds in declaration order; "cmyk" carries "profile".
constexpr std::array<std::string_view, 7> kKinds{"workingCmyk", "cmyk",       "legacyMacRgb", "srgb",
                                                 "monitorRgb",  "protanopia", "deuteranopia"};
constexpr std::size_t kCmyk = 1;

ProofTarget target_of(std::size_t kind, std::string profile) {
  switch (kind) {
    case 0:
      return ProofWorkingCmyk{};
    case kCmyk:
      return ProofCmyk{std::move(profile)};
    case 2:
      return ProofLegacyMacRgb{};
    case 3:
      return ProofSrgb{};
    case 4:
      return ProofMonitorRgb{};
    case 5:
      return ProofProtanopia{};
    default:
      return ProofDeuteranopia{};
  }
}

// What the target's parts were read as, until the target can be made.
struct Parts {
  std::optional<std::size_t> kind;
  bool has_profile = false;
  std::optional<std::string> profile;  // none: null
};

// The kind's name: a string, or in the object form also the one-key object.
template <bool AllowObject>
struct KindName {
  static Result<void> scalar(std::optional<std::size_t>& out, Scalar& s) {
    auto i = read_enum_name(kKinds, s);
    if (!i) return Err(std::move(i).error());
    out = *i;
    return {};
  }
  static Result<std::unique_ptr<Frame>> open(std::optional<std::size_t>& out, bool object) {
    if (!AllowObject || !object) return Err(wrong_container(object, "a kind name"));
    return enum_object_frame(
        kKinds, &out, [](void* o, std::size_t i) { *static_cast<std::optional<std::size_t>*>(o) = i; });
  }
};

// "profile": a string or null, held until the kind is known.
struct Profile {
  static Result<void> scalar(Parts& p, Scalar& s) {
    p.has_profile = true;
    if (s.kind == Scalar::Kind::Null) {
      p.profile.reset();  // a repeated "profile" holds its last value
      return {};
    }
    if (s.kind != Scalar::Kind::String) return Err(wrong_scalar(s, "a string or null"));
    p.profile = std::move(*s.str);
    return {};
  }
  static Result<std::unique_ptr<Frame>> open(Parts&, bool object) {
    return Err(wrong_container(object, "a string or null"));
  }
};

Result<void> finish(const Parts& p, ProofTarget& out) {
  if (!p.kind) return Err(json::missing_field("kind"));
  if (*p.kind == kCmyk) {
    if (!p.profile)
      return Err(p.has_profile ? Error("invalid type: null, expected a string")
                               : json::missing_field("profile"));
  } else if (p.profile) {
    return Err(json::invalid_type(json::Value(*p.profile), "null"));
  }
  out = target_of(*p.kind, p.profile.value_or(std::string()));
  return {};
}

class TargetObjectFrame final : public Frame {
 public:
  explicit TargetObjectFrame(ProofTarget& out) : out_(out) {}
  Result<void> key(std::string& k) override {
    current_ = Current::Skip;
    // A repeated key holds its last value, as in the other settings records.
    if (k == "kind")
      current_ = Current::Kind;
    else if (k == "profile")
      current_ = Current::Profile;
    return {};
  }
  Result<Slot> next() override {
    switch (current_) {
      case Current::Kind:
        return slot_of<KindName<true>>(parts_.kind);
      case Current::Profile:
        return slot_of<Profile>(parts_);
      case Current::Skip:
        break;
    }
    return Slot{};
  }
  Result<void> close() override { return finish(parts_, out_); }

 private:
  enum class Current : std::uint8_t { Skip, Kind, Profile };
  ProofTarget& out_;
  Parts parts_;
  Current current_ = Current::Skip;
};

class TargetArrayFrame final : public Frame {
 public:
  explicit TargetArrayFrame(ProofTarget& out) : out_(out) {}
  Result<Slot> next() override {
    switch (n_++) {
      case 0:
        return slot_of<KindName<false>>(parts_.kind);
      case 1:
        return slot_of<Profile>(parts_);
      default:
        return Err(too_long(n_, "2 elements in sequence"));
    }
  }
  Result<void> close() override {
    if (n_ < 2) return Err(too_short(n_, "2 elements in sequence"));
    return finish(parts_, out_);
  }

 private:
  ProofTarget& out_;
  Parts parts_;
  std::size_t n_ = 0;
};

}  // namespace

Result<void> Strict<ProofTarget>::scalar(ProofTarget&, Scalar& s) {
  return Err(wrong_scalar(s, "internally tagged enum ProofTarget"));
}

Result<std::unique_ptr<Frame>> Strict<ProofTarget>::open(ProofTarget& out, bool object) {
  if (object) return std::unique_ptr<Frame>(std::make_unique<TargetObjectFrame>(out));
  return std::unique_ptr<Frame>(std::make_unique<TargetArrayFrame>(out));
}

}  // namespace pm::settings

namespace pm {

json::Value intent_to_json(RenderingIntent intent) { return json::to_value(intent); }
json::Value color_settings_to_json(const ColorSettings& settings) { return json::to_value(settings); }
json::Value proof_target_to_json(const ProofTarget& target) { return json::to_value(target); }
json::Value proof_setup_to_json(const ProofSetup& setup) { return json::to_value(setup); }

}  // namespace pm
