#pragma once
// The colour scan of one placed page, for the writer: what the page's form
// draws in device RGB, judged by its own resources alone.

#include <string>
#include <vector>

class QPDFObjectHandle;

namespace pm::pdf {

// The scan's finding texts for a form XObject, each once, in the order met.
std::vector<std::string> scan_page_form_for_rgb(QPDFObjectHandle form);

}  // namespace pm::pdf
