#include "doc/stroke.h"

namespace pm {

Fill default_fill() { return Fill{}; }

Fill fill_with_swatch(std::string swatch) {
  Fill f;
  f.swatch = std::move(swatch);
  return f;
}

Stroke default_stroke() { return Stroke{}; }

Stroke no_stroke() {
  Stroke s;
  s.swatch = "[None]";
  return s;
}

}  // namespace pm

PM_JSON_INSTANTIATE_VARIANT(pm::StrokeType)
PM_JSON_INSTANTIATE_RECORD(pm::Fill)
PM_JSON_INSTANTIATE_RECORD(pm::Stroke)
PM_JSON_INSTANTIATE_RECORD(pm::StrokeStyleDef)
PM_JSON_INSTANTIATE_RECORD(pm::StrokeDashed)
PM_JSON_INSTANTIATE_RECORD(pm::StrokeStripes)
PM_JSON_INSTANTIATE_RECORD(pm::StrokeStyle)
