#include "color/cms/profiles.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <shared_mutex>

#include "base/strings.h"
#include "base/utf8.h"
#include "color/cms/generic_cmyk.h"
#include "color/cms/profiles_p.h"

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
          std::string(kSrgbProfileName), ColorProfileKind::Rgb, true, ProfileEntry::Source::Srgb, {}},
      ProfileEntry{std::string(kGenericCmykProfileName), ColorProfileKind::Cmyk, true,
                   ProfileEntry::Source::Icc, nullptr},
      ProfileEntry{std::string(kUncalibratedCmykProfileName),
                   ColorProfileKind::Cmyk,
                   true,
                   ProfileEntry::Source::Uncalibrated,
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

// The largest description tag read as it stands: a few languages of
// kMaxProfileDescription characters each fit many times over.
constexpr cmsUInt32Number kMaxDescriptionTag = 1 << 20;

// The UTF-16 units of the description as the profile stores them, when its
// tag is a multi-localised one ('mluc'): the en-US record, else the first.
// (The library's wide form of such a tag ends, after a character past the
// first plane, in a unit it never wrote.) None for another type of tag, or
// one whose records do not lie inside it.
std::optional<std::vector<char32_t>> stored_description(cmsHPROFILE h) {
  const cmsUInt32Number size = cmsReadRawTag(h, cmsSigProfileDescriptionTag, nullptr, 0);
  if (size < 16 || size > kMaxDescriptionTag) return std::nullopt;
  std::vector<std::uint8_t> raw(size);
  if (cmsReadRawTag(h, cmsSigProfileDescriptionTag, raw.data(), size) != size) return std::nullopt;
  const auto be16 = [&](std::size_t at) { return static_cast<std::uint32_t>(raw[at] << 8 | raw[at + 1]); };
  const auto be32 = [&](std::size_t at) { return be16(at) << 16 | be16(at + 2); };
  if (std::string_view(reinterpret_cast<const char*>(raw.data()), 4) != "mluc") return std::nullopt;
  const std::uint32_t count = be32(8), record = be32(12);
  if (count == 0 || record < 12) return std::nullopt;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> chosen;  // offset, length
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint64_t at = 16 + i * record;
    if (at + 12 > size) return std::nullopt;
    const std::uint32_t length = be32(at + 4), offset = be32(at + 8);
    if (offset > size || length > size - offset || length % 2 != 0) return std::nullopt;
    const bool en_us = raw[at] == 'e' && raw[at + 1] == 'n' && raw[at + 2] == 'U' && raw[at + 3] == 'S';
    if (!chosen || en_us) chosen = std::pair{offset, length};
    if (en_us) break;
  }
  std::vector<char32_t> units;
  units.reserve(chosen->second / 2);
  for (std::uint32_t k = 0; k < chosen->second; k += 2) units.push_back(be16(chosen->first + k));
  return units;
}

// The profile's description as the profile gives it, in UTF-8 (the ASCII
// form would make "é" a byte that is not UTF-8 and "©" the same as "Ω"),
// or none when it is longer than kMaxProfileDescription characters. A unit
// that is no character (a lone surrogate) is U+FFFD, counted in `mended`.
std::optional<std::string> profile_description(cmsHPROFILE h, std::size_t& mended) {
  std::vector<char32_t> units;
  if (auto stored = stored_description(h)) {
    units = std::move(*stored);
  } else {
    const cmsUInt32Number need = cmsGetProfileInfo(h, cmsInfoDescription, "en", "US", nullptr, 0);
    if (need == 0) return std::string();
    const std::size_t count = need / sizeof(wchar_t);
    // Two units a character at most (a surrogate pair), and the closing zero.
    if (count > 2 * kMaxProfileDescription + 1) return std::nullopt;
    std::vector<wchar_t> wide(count + 1, L'\0');
    cmsGetProfileInfo(h, cmsInfoDescription, "en", "US", wide.data(), need);
    for (std::size_t i = 0; i < count && wide[i] != 0; ++i) units.push_back(static_cast<char32_t>(wide[i]));
  }
  if (units.size() > 2 * kMaxProfileDescription) return std::nullopt;
  std::string out;
  std::size_t chars = 0;
  for (std::size_t i = 0; i < units.size() && units[i] != 0; ++i, ++chars) {
    char32_t cp = units[i];
    // The profile's text is UTF-16: a character past the first plane comes as two units.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < units.size()) {
      const char32_t low = units[i + 1];
      if (low >= 0xDC00 && low <= 0xDFFF) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      cp = utf8::kReplacement;
      ++mended;
    }
    utf8::append(out, cp);
  }
  if (chars > kMaxProfileDescription) return std::nullopt;
  return out;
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

Result<ColorProfileInfo> register_color_profile(std::span<const std::uint8_t> icc) {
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
  std::size_t mended = 0;
  std::optional<std::string> described = profile_description(h.get(), mended);
  if (!described)
    return Err(cat("the ICC profile's description is longer than ", kMaxProfileDescription, " characters"));
  std::string name = std::move(*described);
  if (name.empty()) return Err("the ICC profile has no description");
  for (const cms::ProfileEntry& e : cms::builtin_profiles())
    if (e.name == name) return Err(cat("`", name, "` is the name of a built-in profile"));
  auto bytes = std::make_shared<const std::vector<std::uint8_t>>(icc.begin(), icc.end());
  cms::Registry& r = cms::registry();
  std::unique_lock lock(r.mu);
  const auto named = [&](std::string_view n) {
    return std::find_if(r.registered.begin(), r.registered.end(), [&](const auto& e) { return e.name == n; });
  };
  auto it = named(name);
  // A name the mend made finds only this same profile loaded before: beside
  // another of that name it takes the first of "<name> 2", "<name> 3", …
  // that is free or holds this profile.
  if (mended > 0 && it != r.registered.end() && !(it->icc && *it->icc == *bytes)) {
    const std::string base = name;
    for (std::size_t n = 2;; ++n) {
      name = cat(base, " ", n);
      const auto& builtin = cms::builtin_profiles();
      if (std::any_of(builtin.begin(), builtin.end(),
                      [&](const cms::ProfileEntry& e) { return e.name == name; }))
        continue;
      it = named(name);
      if (it == r.registered.end() || (it->icc && *it->icc == *bytes)) break;
    }
  }
  cms::ProfileEntry entry{name, kind, false, cms::ProfileEntry::Source::Icc, std::move(bytes)};
  if (it != r.registered.end())
    *it = std::move(entry);
  else
    r.registered.push_back(std::move(entry));
  return ColorProfileInfo{name, kind, false};
}

}  // namespace pm
