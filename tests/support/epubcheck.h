#pragma once
// Runs epubcheck (the Debian package's jar) over several EPUB files in one
// Java start, and xmllint over markup. Tests skip when the tools are absent.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pm::test {

struct EpubCheckRun {
  std::map<std::string, int> errors;    // by file: errors and fatal errors
  std::map<std::string, int> warnings;  // by file
  std::string output;                   // the checker's messages
};

// None when java or the epubcheck jar is missing.
std::optional<EpubCheckRun> run_epubcheck(const std::vector<std::string>& files);
bool have_epubcheck();

// xmllint's messages on `markup`, with `args` such as "--noout" or "--html
// --noout"; none when xmllint is missing.
std::optional<std::string> run_xmllint(const std::string& args, const std::string& markup);
// What `xmllint --html --xpath {expression}` prints, without its messages
// and surrounding white space.
std::optional<std::string> html_xpath(const std::string& expression, const std::string& markup);

}  // namespace pm::test
