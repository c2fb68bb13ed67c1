#include <algorithm>
#include <mutex>

#include "base/strings.h"
#include "color/cms/lcms_p.h"

namespace pm::cms {

namespace {

thread_local std::string t_last_error;

void on_lcms_error(cmsContext, cmsUInt32Number, const char* text) { t_last_error = text ? text : ""; }

Result<TransformPtr> checked(cmsHTRANSFORM t, std::string_view what) {
  if (!t) {
    std::string msg = take_error();
    return Err(cat(what, ": ", msg.empty() ? std::string("the colour transform could not be made") : msg));
  }
  return TransformPtr(t);
}

}  // namespace

void install_error_handler() {
  static std::once_flag once;
  std::call_once(once, [] { cmsSetLogErrorHandler(on_lcms_error); });
}

std::string take_error() { return std::exchange(t_last_error, std::string()); }

Result<TransformPtr> make_transform(cmsHPROFILE in, cmsUInt32Number in_format, cmsHPROFILE out,
                                    cmsUInt32Number out_format, cmsUInt32Number intent, cmsUInt32Number flags,
                                    std::string_view what) {
  install_error_handler();
  take_error();
  return checked(cmsCreateTransform(in, in_format, out, out_format, intent, flags), what);
}

Result<TransformPtr> make_proofing_transform(cmsHPROFILE in, cmsUInt32Number in_format, cmsHPROFILE out,
                                             cmsUInt32Number out_format, cmsHPROFILE proof,
                                             cmsUInt32Number intent, cmsUInt32Number proof_intent,
                                             cmsUInt32Number flags, std::string_view what) {
  install_error_handler();
  take_error();
  return checked(
      cmsCreateProofingTransform(in, in_format, out, out_format, proof, intent, proof_intent, flags), what);
}

Cmyk4 naive_srgb_to_cmyk(float r, float g, float b) {
  const float k = 1 - std::max({r, g, b});
  if (k >= 1) return {0, 0, 0, 1};
  return {(1 - r - k) / (1 - k), (1 - g - k) / (1 - k), (1 - b - k) / (1 - k), k};
}

Rgb3 naive_cmyk_to_srgb(float c, float m, float y, float k) {
  return {(1 - c) * (1 - k), (1 - m) * (1 - k), (1 - y) * (1 - k)};
}

}  // namespace pm::cms
