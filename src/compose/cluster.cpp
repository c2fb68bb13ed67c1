#include "compose/cluster.h"

namespace pm {

ScriptSize script_size(const CharProps& props, const TextShapingSettings& settings) {
  switch (props.position) {
    case Position::Superscript:
      return {props.size * settings.superscriptSize / 100.0,
              props.size * settings.superscriptPosition / 100.0 + props.baselineShift};
    case Position::Subscript:
      return {props.size * settings.subscriptSize / 100.0,
              props.baselineShift - props.size * settings.subscriptPosition / 100.0};
    default:
      return {props.size, props.baselineShift};
  }
}

}  // namespace pm
