#include "doc/effects.h"

namespace pm {

Effects default_effects() { return Effects{}; }

namespace json {

Result<Bevel> Codec<Bevel>::read(Value&& v, const Ctx& c) {
  const bool light_absent = v.is_object() && v.find("globalLight") == nullptr;
  const RecordDesc& d = record_desc<Bevel>();
  Bevel b;
  auto r = read_record(d, &b, std::move(v), c, d.expecting);
  if (!r) return Err(std::move(r).error());
  if (light_absent) b.globalLight = false;
  return b;
}

}  // namespace json

}  // namespace pm

PM_JSON_INSTANTIATE_RECORD(pm::DropShadow)
PM_JSON_INSTANTIATE_RECORD(pm::InnerShadow)
PM_JSON_INSTANTIATE_RECORD(pm::OuterGlow)
PM_JSON_INSTANTIATE_RECORD(pm::InnerGlow)
PM_JSON_INSTANTIATE_RECORD(pm::Bevel)
PM_JSON_INSTANTIATE_RECORD(pm::Satin)
PM_JSON_INSTANTIATE_RECORD(pm::GradientFeather)
PM_JSON_INSTANTIATE_RECORD(pm::DirectionalFeather)
PM_JSON_INSTANTIATE_RECORD(pm::Effects)

namespace pm {

PM_DEFINE_OUT_OF_LINE_COPY(Effects)
bool operator==(const Effects&, const Effects&) = default;

}  // namespace pm
