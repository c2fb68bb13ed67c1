#include "doc/frame.h"

namespace pm {

TextFrameOptions text_frame_options_default() { return TextFrameOptions{}; }

}  // namespace pm

PM_JSON_INSTANTIATE_RECORD(pm::PathType)
PM_JSON_INSTANTIATE_RECORD(pm::TextFrameOptions)
PM_JSON_INSTANTIATE_RECORD(pm::TextWrap)
PM_JSON_INSTANTIATE_RECORD(pm::TextFrame)
