#pragma once
// The names a file brings for its records (swatches, styles) are outside
// text: mended as text is (outside_text.h), but only where the name makes a
// record. Two names of one file that differ only by what the mend changes
// ("X" with a mark's character, "X" with U+FFFD) name two records, so that
// the mend must not make them one.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/text/outside_text.h"

namespace pm {

struct OutsideNames {
  std::vector<std::string> names;    // for each name given, the name to use
  OutsideTextMends mends;            // what was replaced, in the names mended only
  std::vector<std::string> renamed;  // outside_name_renamed_warning for each name renamed
};

// The names of one kind of record that one file brings, in its order (a
// name given twice is one record). A name the document holds as given
// (`held`) is kept, so that a load finds the record it made before or the
// one `replace` asks for; the others are mended (their invalid UTF-8 and,
// with `marks`, their marks). A mended name that another of the file bears,
// as given or mended before it, becomes the first of "<name> 2",
// "<name> 3", … that no name of the file bears, and is named in `renamed`.
// The document is not asked for the renamed name: a second load of the same
// file names its records the same.
OutsideNames mend_outside_names(const std::vector<std::string>& given,
                                const std::function<bool(std::string_view)>& held, bool marks = true);

// `name` as a warning may show it: each of the marks' characters written
// "<U+E00A>", a lone surrogate of a UTF-16 name (as the three bytes that
// would encode it) "<U+D800>", and each other byte that is not UTF-8
// "<0xFF>".
std::string shown_outside_name(std::string_view name);
// "the name \"{given}\" is brought in as \"{name}\": with U+FFFD, it reads as
// another name of the file", the given name as shown_outside_name shows it.
std::string outside_name_renamed_warning(std::string_view given, std::string_view name);

// Adds the counts of `mends` to the warnings of a reader's list: to the
// marks' and the invalid sequences' warnings the list holds, or as new ones.
void add_outside_text_notices(std::vector<std::string>& notices, const OutsideTextMends& mends);

}  // namespace pm
