#include "support/epubcheck.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace pm::test {

namespace {

constexpr const char* kJar = "/usr/share/java/epubcheck.jar";

std::string run_capturing(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buf[4096];
    while (std::size_t n = fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
    pclose(pipe);
  }
  return out;
}

std::string quoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// xmllint over the markup in a scratch file; `redirect` says where its
// messages go.
std::optional<std::string> xmllint(const std::string& args, const std::string& markup, const char* redirect) {
  if (std::system("command -v xmllint >/dev/null 2>&1") != 0) return std::nullopt;
  char name[] = "/tmp/pm-xmllint-XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) return std::nullopt;
  close(fd);
  std::ofstream(name, std::ios::binary) << markup;
  std::string out = run_capturing("xmllint " + args + " " + name + redirect);
  std::filesystem::remove(name);
  return out;
}

}  // namespace

bool have_epubcheck() {
  return std::filesystem::exists(kJar) && std::system("command -v java >/dev/null 2>&1") == 0;
}

std::optional<EpubCheckRun> run_epubcheck(const std::vector<std::string>& files) {
  if (!have_epubcheck()) return std::nullopt;
  std::string command = std::string("java -Xss1024k -cp ") + kJar + " tests/support/EpubCheckAll.java";
  for (const std::string& f : files) command += " " + quoted(f);
  EpubCheckRun run;
  run.output = run_capturing(command + " 2>&1");
  std::istringstream lines(run.output);
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("RESULT\t")) continue;
    const std::size_t last = line.rfind('\t');
    const std::size_t tab = line.rfind('\t', last - 1);
    const std::string file = line.substr(7, tab - 7);
    run.errors[file] = std::stoi(line.substr(tab + 1, last - tab - 1));
    run.warnings[file] = std::stoi(line.substr(last + 1));
  }
  return run;
}

std::optional<std::string> run_xmllint(const std::string& args, const std::string& markup) {
  return xmllint(args, markup, " 2>&1");
}

std::optional<std::string> html_xpath(const std::string& expression, const std::string& markup) {
  auto out = xmllint("--html --xpath " + quoted(expression), markup, " 2>/dev/null");
  if (out) {
    while (!out->empty() && std::isspace(static_cast<unsigned char>(out->back()))) out->pop_back();
    out->erase(0, out->find_first_not_of(" \t\n"));
  }
  return out;
}

}  // namespace pm::test
