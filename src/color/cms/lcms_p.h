#pragma once
// lcms2 helpers shared by the files of color/cms: its error messages,
// profile and transform handles, and device CMYK without a profile. Not for
// other folders: it brings in lcms2.h.

#include <lcms2.h>

#include <memory>
#include <string>
#include <string_view>

#include "base/result.h"
#include "color/color.h"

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
                                             cmsUInt32Number out_format, cmsHPROFILE proof,
                                             cmsUInt32Number intent, cmsUInt32Number proof_intent,
                                             cmsUInt32Number flags, std::string_view what);

// Device CMYK without a profile.
Cmyk4 naive_srgb_to_cmyk(float r, float g, float b);
Rgb3 naive_cmyk_to_srgb(float c, float m, float y, float k);

}  // namespace pm::cms
