#include "color/cms/profiles.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <span>
#include <string_view>

#include "base/strings.h"
#include "base/utf8.h"
#include "color/cms/generic_cmyk.h"
#include "color/cms/profiles_p.h"
#include "color/icc_description.h"

namespace pm::cms {

// The built-in profiles are fixed; registered ones are kept for the life of
// the process behind their own lock.

namespace {

struct Registry {
  std::shared_mutex mu;
  std::vector<ProfileEntry> registered;
};

Registry& registry() {
  static Registry* r = new Registry;
  return *r;
}

std::vector<ProfileEntry> builtin_profiles() {
  return {
      ProfileEntry{
          std::string(kSrgbProfileName), ColorProfileKind::Rgb, true, ProfileEntry::Source::Srgb, {}, {}},
      ProfileEntry{std::string(kGenericCmykProfileName),
                   ColorProfileKind::Cmyk,
                   true,
                   ProfileEntry::Source::Icc,
                   nullptr,
                   {}},
      ProfileEntry{std::string(kUncalibratedCmykProfileName),
                   ColorProfileKind::Cmyk,
                   true,
                   ProfileEntry::Source::Uncalibrated,
                   {},
                   {}},
  };
}

std::string_view kind_word(ColorProfileKind k) { return k == ColorProfileKind::Rgb ? "an RGB" : "a CMYK"; }

}  // namespace

std::optional<ProfileEntry> find_profile(std::string_view name) {
  for (ProfileEntry& e : builtin_profiles()) {
    if (e.name != name) continue;
    if (e.source == ProfileEntry::Source::Icc) {
      // The generic profile's bytes live for the whole process; no copy.
      e.icc = std::shared_ptr<const std::vector<std::uint8_t>>(std::shared_ptr<void>(),
                                                               &build_generic_cmyk_profile());
    }
    return e;
  }
  Registry& r = registry();
  std::shared_lock lock(r.mu);
  for (const ProfileEntry& e : r.registered)
    if (e.name == name) return e;
  return std::nullopt;
}

Result<ProfilePtr> open_profile(const ProfileEntry& e) {
  install_error_handler();
  take_error();
  cmsHPROFILE h = nullptr;
  switch (e.source) {
    case ProfileEntry::Source::Uncalibrated:
      return ProfilePtr();
    case ProfileEntry::Source::Srgb:
      h = cmsCreate_sRGBProfile();
      break;
    case ProfileEntry::Source::Icc:
      h = cmsOpenProfileFromMem(e.icc->data(), static_cast<cmsUInt32Number>(e.icc->size()));
      break;
  }
  if (!h) {
    std::string msg = take_error();
    return Err(cat("the colour profile `", e.name, "` cannot be opened", msg.empty() ? "" : ": ", msg));
  }
  return ProfilePtr(h);
}

Result<ProfilePtr> open_working_profile(std::string_view name, ColorProfileKind kind) {
  std::optional<ProfileEntry> e = find_profile(name);
  if (!e) return Err(cat("unknown color profile `", name, "`"));
  if (e->kind != kind) return Err(cat("`", name, "` is not ", kind_word(kind), " profile"));
  return open_profile(*e);
}

}  // namespace pm::cms

namespace pm {

namespace {

// Characters a description may hold: more is no name a menu shows.
constexpr std::size_t kMaxProfileDescription = 1024;

// The number of characters of UTF-8 text.
std::size_t characters(std::string_view text) {
  std::size_t n = 0;
  for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

}  // namespace

std::vector<ColorProfileInfo> list_color_profiles() {
  std::vector<ColorProfileInfo> out;
  for (const cms::ProfileEntry& e : cms::builtin_profiles()) out.push_back({e.name, e.kind, true});
  cms::Registry& r = cms::registry();
  std::shared_lock lock(r.mu);
  for (const cms::ProfileEntry& e : r.registered) out.push_back({e.name, e.kind, false});
  return out;
}

Result<RegisteredProfile> register_color_profile(std::span<const std::uint8_t> icc,
                                                 const ProfileNameMend& mend) {
  cms::install_error_handler();
  cms::take_error();
  cms::ProfilePtr h(cmsOpenProfileFromMem(icc.data(), static_cast<cmsUInt32Number>(icc.size())));
  if (!h) {
    std::string msg = cms::take_error();
    return Err(cat("not a usable ICC profile", msg.empty() ? "" : ": ", msg));
  }
  ColorProfileKind kind;
  switch (cmsGetColorSpace(h.get())) {
    case cmsSigRgbData:
      kind = ColorProfileKind::Rgb;
      break;
    case cmsSigCmykData:
      kind = ColorProfileKind::Cmyk;
      break;
    default:
      return Err("only RGB and CMYK profiles can be loaded");
  }
  // A working space is converted from and, for CMYK, into.
  auto supports = [&](int direction) {
    for (cmsUInt32Number intent = 0; intent < 4; ++intent)
      if (cmsIsIntentSupported(h.get(), intent, static_cast<cmsUInt32Number>(direction))) return true;
    return false;
  };
  if (!supports(LCMS_USED_AS_INPUT) || (kind == ColorProfileKind::Cmyk && !supports(LCMS_USED_AS_OUTPUT)))
    return Err(kind == ColorProfileKind::Cmyk
                   ? "the CMYK profile cannot convert colours both to and from CMYK"
                   : "the RGB profile cannot convert colours from RGB");
  const IccDescription described = PM_TRY(read_icc_description(icc));
  std::vector<std::string> warnings;
  const auto builtin = [](std::string_view n) {
    const auto all = cms::builtin_profiles();
    return std::any_of(all.begin(), all.end(), [&](const cms::ProfileEntry& e) { return e.name == n; });
  };
  // Every character of the name comes of one to four bytes of the text: a
  // text longer than four bytes a character is refused unmended.
  if (described.given.size() > 4 * kMaxProfileDescription)
    return Err(cat("the ICC profile's description is longer than ", kMaxProfileDescription, " characters"));
  std::string name;
  if (!described.given.empty()) {
    std::string text = described.given;
    if (described.half_unit) text.pop_back();
    name = mend(text, warnings);
    if (described.half_unit) {
      name += "\uFFFD";
      warnings.push_back(
          "the profile's description ends in half a character (its text is an odd number of bytes long): "
          "the half is read as U+FFFD");
    }
  }
  if (name.empty()) return Err("the ICC profile has no description");
  if (characters(name) > kMaxProfileDescription)
    return Err(cat("the ICC profile's description is longer than ", kMaxProfileDescription, " characters"));
  if (builtin(name)) return Err(cat("`", name, "` is the name of a built-in profile"));
  auto bytes = std::make_shared<const std::vector<std::uint8_t>>(icc.begin(), icc.end());
  cms::Registry& r = cms::registry();
  std::unique_lock lock(r.mu);
  const auto named = [&](std::string_view n) {
    return std::find_if(r.registered.begin(), r.registered.end(), [&](const auto& e) { return e.name == n; });
  };
  // The same description as given is the same profile's, loaded again or
  // changed: it keeps the name it had. Any other is a profile of its own.
  auto it = std::find_if(r.registered.begin(), r.registered.end(),
                         [&](const cms::ProfileEntry& e) { return e.given == described.given; });
  if (it != r.registered.end()) {
    name = it->name;
  } else if (named(name) != r.registered.end()) {
    const std::string base = name;
    for (std::size_t n = 2;; ++n) {
      name = cat(base, " ", n);
      if (!builtin(name) && named(name) == r.registered.end()) break;
    }
    warnings.push_back(cat("the profile's description \"", base,
                           "\" is the name of another profile loaded: it is loaded as \"", name, "\""));
  }
  cms::ProfileEntry entry{name,           kind, false, cms::ProfileEntry::Source::Icc, std::move(bytes),
                          described.given};
  if (it != r.registered.end())
    *it = std::move(entry);
  else
    r.registered.push_back(std::move(entry));
  return RegisteredProfile{ColorProfileInfo{name, kind, false}, std::move(warnings)};
}

}  // namespace pm
