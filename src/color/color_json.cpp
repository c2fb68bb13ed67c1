// The record descriptors of the colour records, instantiated once.
#include "color/color.h"
#include "color/gradient.h"
#include "color/settings.h"
#include "color/swatch.h"

PM_JSON_INSTANTIATE_RECORD(pm::Rgb)
PM_JSON_INSTANTIATE_RECORD(pm::Cmyk)
PM_JSON_INSTANTIATE_RECORD(pm::Gray)
PM_JSON_INSTANTIATE_VARIANT(pm::Color)
PM_JSON_INSTANTIATE_RECORD(pm::GradientStop)
PM_JSON_INSTANTIATE_RECORD(pm::Gradient)
PM_JSON_INSTANTIATE_RECORD(pm::SwatchPaper)
PM_JSON_INSTANTIATE_RECORD(pm::SwatchColor)
PM_JSON_INSTANTIATE_RECORD(pm::SwatchTint)
PM_JSON_INSTANTIATE_RECORD(pm::SwatchGradient)
PM_JSON_INSTANTIATE_VARIANT(pm::SwatchValue)
PM_JSON_INSTANTIATE_RECORD(pm::Swatch)
PM_JSON_INSTANTIATE_RECORD(pm::ColorGroup)
PM_JSON_INSTANTIATE_RECORD(pm::ColorSettings)
PM_JSON_INSTANTIATE_RECORD(pm::ProofSetup)
PM_JSON_INSTANTIATE_RECORD(pm::ColorProfileInfo)
