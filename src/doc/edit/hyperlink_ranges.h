#pragma once
// A hyperlink over text keeps byte offsets into its story beside the text,
// which no text edit moves: after an edit the ranges follow the text they
// covered, so that a cut before a linked word leaves the link on the word
// and one through it leaves the link on what remains of it.

#include "doc/document.h"

namespace pm {

// Moves the text range of every hyperlink in a story whose text differs
// between `before` and `work` with that change: an offset in the text both
// share at their ends keeps its place (shifted by the change's length after
// it), one in the changed part goes to the character it stood at, which the
// two texts share in order; a range whose text went is left empty where it
// was. Each range ends within its story's text.
void follow_hyperlinks_with_text(const Document& before, Document& work);

}  // namespace pm
