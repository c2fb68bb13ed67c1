#pragma once
// lcms2 helpers shared by the files of color/cms. Not for other folders: it
// brings in lcms2.h.

#include <lcms2.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "color/color.h"
#include "color/settings.h"

namespace pm::cms {

// lcms2 reports errors only through its log handler; ours keeps the last
// message of the calling thread. Installed once per process.
void install_error_handler();
// The last lcms2 message of this thread ("" when none), cleared.
std::string take_error();

struct ProfileCloser {
  void operator()(void* h) const { cmsCloseProfile(h); }
};
struct TransformDeleter {
  void operator()(void* t) const { cmsDeleteTransform(t); }
};
using ProfilePtr = std::unique_ptr<void, ProfileCloser>;
using TransformPtr = std::unique_ptr<void, TransformDeleter>;

// A transform, or the lcms2 message as the error ("{what}: {message}").
Result<TransformPtr> make_transform(cmsHPROFILE in, cmsUInt32Number in_format, cmsHPROFILE out,
                                    cmsUInt32Number out_format, cmsUInt32Number intent, cmsUInt32Number flags,
                                    std::string_view what);
Result<TransformPtr> make_proofing_transform(cmsHPROFILE in, cmsUInt32Number in_format, cmsHPROFILE out,
                                             cmsUInt32Number out_format, cmsHPROFILE proof, cmsUInt32Number intent,
                                             cmsUInt32Number proof_intent, cmsUInt32Number flags,
                                             std::string_view what);

// A known profile: built in or registered.
struct ProfileEntry {
  enum class Source : std::uint8_t { Srgb, Icc, Uncalibrated };
  std::string name;
  ColorProfileKind kind = ColorProfileKind::Rgb;
  bool builtin = false;
  Source source = Source::Icc;
  std::shared_ptr<const std::vector<std::uint8_t>> icc;  // Source::Icc only
};

std::optional<ProfileEntry> find_profile(std::string_view name);
// Opens a profile; the uncalibrated one has no handle (nullptr).
Result<ProfilePtr> open_profile(const ProfileEntry& e);

// Looks the name up, checks its kind and opens it (nullptr for the
// uncalibrated CMYK).
Result<ProfilePtr> open_working_profile(std::string_view name, ColorProfileKind kind);

// Device CMYK without a profile.
Cmyk4 naive_srgb_to_cmyk(float r, float g, float b);
Rgb3 naive_cmyk_to_srgb(float c, float m, float y, float k);

}  // namespace pm::cms
