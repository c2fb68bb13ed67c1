#include "doc/note_options.h"

PM_JSON_INSTANTIATE_RECORD(pm::NoteRule)
PM_JSON_INSTANTIATE_RECORD(pm::FootnoteOptions)
PM_JSON_INSTANTIATE_RECORD(pm::EndnoteOptions)
PM_JSON_INSTANTIATE_RECORD(pm::EndnoteList)
PM_JSON_INSTANTIATE_RECORD(pm::IndexSpec)
