#include "doc/effects.h"

namespace pm {

Effects default_effects() { return Effects{}; }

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
