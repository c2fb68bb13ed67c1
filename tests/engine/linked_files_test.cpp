// The files an opened IDML package or older project links: sought inside the
// file's folder only, read only when their first bytes show a picture,
// without what follows the picture's end, and named in the warnings when
// found outside the folder or not at all.

#include "engine/linked_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/strings.h"
#include "base/utf8.h"
#include "engine/command_error.h"
#include "engine/engine.h"
#include "engine/runner.h"
#include "engine_fixtures.h"
#include "idml_link_fixtures.h"
#include "output_fixtures.h"

namespace pm {
namespace {

namespace fs = std::filesystem;
using test::obj;

std::string be32(std::uint32_t v) {
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xff));
  return out;
}

// A PNG of w × h whose chunks run to IEND, with pixel data (not real
// pixels; checksums are not looked at).
std::string png(std::uint32_t w, std::uint32_t h) {
  return "\x89PNG\r\n\x1a\n" + be32(13) + "IHDR" + be32(w) + be32(h) + std::string("\x08\x06\0\0\0", 5) +
         "crc!" + be32(4) + "IDAT\x78\x9czzcrc!" + be32(0) + "IEND" + "crc!";
}

using test::idml_linking;

std::vector<std::string> strings_of(const json::Value* v) {
  std::vector<std::string> out;
  if (v && v->is_array())
    for (const json::Value& s : v->as_array()) out.push_back(s.as_string());
  return out;
}

bool has(const std::vector<std::string>& texts, std::string_view text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

TEST(LinkedPictures, OnlyPicturesAreReadAndNothingPastTheirEnd) {
  test::TempFolder folder;
  const std::string picture = png(5, 4);
  test::write_text_file(folder / "photo.png", picture + "-----BEGIN PRIVATE KEY-----");
  test::write_text_file(folder / "photo-no-extension", picture);
  test::write_text_file(folder / "server.key", picture);  // a picture's bytes under a key's name
  test::write_text_file(folder / "notes", "root:x:0:0:root:/root:/bin/bash\n");
  test::write_text_file(folder / "fake.svg", "<?xml version=\"1.0\"?><html>no picture</html>");
  test::write_text_file(
      folder / "drawing.svg",
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\"></svg>\ntrailing");
  fs::create_directories(folder / "sub.png");
  ::mkfifo((folder / "pipe.png").c_str(), 0600);
  const struct {
    std::string name;
    std::optional<std::size_t> size;  // none: refused
    LinkedFileFault fault = LinkedFileFault::Missing;
  } cases[] = {
      {"photo.png", picture.size()},
      {"photo-no-extension", picture.size()},
      {"drawing.svg",
       std::string_view("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\"></svg>").size()},
      {"server.key", std::nullopt, LinkedFileFault::NotPicture},
      {"notes", std::nullopt, LinkedFileFault::NotPicture},
      {"fake.svg", std::nullopt, LinkedFileFault::NotPicture},
      {"sub.png", std::nullopt, LinkedFileFault::Missing},
      {"pipe.png", std::nullopt, LinkedFileFault::Missing},
      {"absent.png", std::nullopt, LinkedFileFault::Missing},
  };
  for (const auto& c : cases) {
    auto read = read_linked_picture(folder / c.name);
    if (c.size) {
      ASSERT_TRUE(read) << c.name;
      EXPECT_EQ(read->size(), *c.size) << c.name;
    } else {
      ASSERT_FALSE(read) << c.name;
      EXPECT_EQ(read.error().fault, c.fault) << c.name;
    }
  }
  for (const char* system : {"/etc/passwd", "/proc/self/environ", "/dev/zero"})
    EXPECT_FALSE(read_linked_picture(system)) << system;
}

// The package lies in root/pkg; root itself, which is also the working
// folder, holds pictures under the names the relative links give.
class IdmlLinksOpen : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root_ / "pkg" / "Links");
    for (std::string_view name : {"secret.png", "outside.png", "url.png"})
      test::write_text_file(root_ / name, png(3, 3));
    test::write_text_file(root_ / "pkg" / "Links" / "inside.png", png(2, 2));
    test::write_text_file(root_ / "bigfile", std::string(1 << 20, 'x'));
    const std::string root = utf8_from_path(root_.path());
    test::write_text_file(root_ / "pkg" / "doc.idml",
                          idml_linking({"Links/inside.png", "../secret.png", "secret.png",
                                        "../../../../../../" + root.substr(1) + "/secret.png",
                                        root + "/outside.png", "file://" + root + "/url.png",
                                        root + "/bigfile", "/etc/passwd", "/proc/self/environ"}));
  }
  test::TempFolder root_;
};

// Run by RelativeLinksOpenNothingOutsideThePackage under strace.
TEST_F(IdmlLinksOpen, ChildOpen) {
  const char* package = std::getenv("PM_IDML_LINKS_CHILD");
  if (!package) GTEST_SKIP() << "run by IdmlLinksOpen.RelativeLinksOpenNothingOutsideThePackage";
  Engine engine = engine_new();
  const fs::path pkg = path_from_utf8(package);
  ASSERT_EQ(::chdir(pkg.parent_path().parent_path().c_str()), 0);
  auto opened = run_command(engine, "file.openIdml", obj({{"path", utf8_from_path(pkg)}}));
  ASSERT_TRUE(opened) << fmt_command_error(opened.error());
}

TEST_F(IdmlLinksOpen, WarningsAndSlotNameEveryOutsideLink) {
  const fs::path cwd = fs::current_path();
  fs::current_path(root_.path());  // the working folder holds secret.png: it must not answer
  Engine engine = engine_new();
  auto opened =
      run_command(engine, "file.openIdml", obj({{"path", utf8_from_path(root_ / "pkg" / "doc.idml")}}));
  fs::current_path(cwd);
  ASSERT_TRUE(opened) << fmt_command_error(opened.error());
  const std::vector<std::string> warnings = strings_of(opened->find("warnings"));
  const std::string root = utf8_from_path(root_.path());
  const std::string outside = root + "/outside.png", url = root + "/url.png";
  EXPECT_TRUE(has(warnings, "linked file outside the document's folder: " + outside))
      << json::to_compact(*opened);
  EXPECT_TRUE(has(warnings, "linked file outside the document's folder: " + url));
  for (std::string_view missing : {"../secret.png", "secret.png", "/etc/passwd", "/proc/self/environ"})
    EXPECT_TRUE(has(warnings, cat("linked file not found: ", missing))) << missing;
  EXPECT_EQ(engine.active_slot()->outside_links, (std::vector<std::string>{outside, url}));
  std::set<std::string> read;
  for (const auto& [id, asset] : engine.active_slot()->document->assets)
    if (!asset->bytes->empty()) read.insert(asset->link.value_or(asset->name));
  EXPECT_EQ(read,
            (std::set<std::string>{utf8_from_path(root_ / "pkg" / "Links" / "inside.png"), outside, url}));
}

// Whether strace can watch a child here; the reason it cannot otherwise.
std::optional<std::string> strace_unusable() {
  if (std::system("strace -V > /dev/null 2>&1") != 0) return "strace is not installed";
  // Some sandboxes refuse ptrace: strace is there but cannot watch a child.
  if (std::system("strace -f -qq -o /dev/null true > /dev/null 2>&1") != 0)
    return "strace cannot trace here (ptrace refused)";
  return std::nullopt;
}

// Runs this test program's `child` test under strace with `env` set. The
// child marks the phases of its run by opening the files `markers` name, in
// order; for each phase (the first before any marker), each file under
// `root` opened in it, with the bytes read from it then.
using TracedReads = std::map<std::string, std::size_t>;
std::vector<TracedReads> traced_reads(const fs::path& root, const std::string& env, const std::string& child,
                                      const std::vector<std::string>& markers = {}) {
  const fs::path log = root / "strace.log";
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  // LeakSanitizer, when built in, cannot run under ptrace.
  const std::string command =
      cat("ASAN_OPTIONS=detect_leaks=0 ", env, " strace -f -qq -s 0 -o '", log.string(),
          "' -e trace=openat,read,close '", self, "' --gtest_filter=", child, " > /dev/null 2>&1");
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  const std::string trace = test::read_text_file(log);
  const std::string prefix = utf8_from_path(root);
  std::vector<TracedReads> phases(1);
  std::map<std::string, std::string> open_fds;  // "pid fd" → path
  const std::regex open_re(R"re(^(\d+) +openat\([^"]*"([^"]*)".*= (\d+)$)re");
  const std::regex read_re(R"(^(\d+) +read\((\d+),.*= (\d+)$)");
  const std::regex close_re(R"(^(\d+) +close\((\d+)\))");
  std::istringstream lines(trace);
  bool opened_anything = false;
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (std::regex_search(line, m, open_re)) {
      opened_anything = true;
      if (phases.size() <= markers.size() && m[2] == markers[phases.size() - 1]) {
        phases.emplace_back();
        continue;
      }
      if (!std::string(m[2]).starts_with(prefix)) continue;
      open_fds[cat(m[1].str(), " ", m[3].str())] = m[2];
      phases.back().emplace(m[2], 0);
    } else if (std::regex_search(line, m, read_re)) {
      if (auto it = open_fds.find(cat(m[1].str(), " ", m[2].str())); it != open_fds.end())
        phases.back()[it->second] += std::stoul(m[3]);
    } else if (std::regex_search(line, m, close_re)) {
      open_fds.erase(cat(m[1].str(), " ", m[2].str()));
    }
  }
  EXPECT_TRUE(opened_anything) << trace.substr(0, 2000);
  EXPECT_EQ(phases.size(), markers.size() + 1) << "a marker was never opened";
  phases.resize(markers.size() + 1);
  return phases;
}

TEST_F(IdmlLinksOpen, RelativeLinksOpenNothingOutsideThePackage) {
  if (auto why = strace_unusable()) GTEST_SKIP() << *why;
  const std::string root = utf8_from_path(root_.path());
  const TracedReads read_from =
      traced_reads(root_.path(),
                   cat("PM_IDML_LINKS_CHILD='", utf8_from_path(root_ / "pkg" / "doc.idml"), "'"),
                   "IdmlLinksOpen.ChildOpen")
          .front();
  const std::set<std::string> absolute_links{root + "/outside.png", root + "/url.png", root + "/bigfile"};
  for (const auto& [path, bytes] : read_from) {
    const bool in_package = path.starts_with(root + "/pkg/");
    EXPECT_TRUE(in_package || absolute_links.contains(path)) << path << " was opened";
  }
  EXPECT_TRUE(read_from.contains(root + "/pkg/Links/inside.png"));
  ASSERT_TRUE(read_from.contains(root + "/bigfile"));
  EXPECT_LE(read_from.at(root + "/bigfile"), 32u);  // the signature's bytes, not the megabyte
}

// Run by LinksPanelReadsNothingOutsideThePackage under strace: the open,
// then a linked picture grown large, then the Links panel's list.
TEST_F(IdmlLinksOpen, ChildOpenAndList) {
  const char* package = std::getenv("PM_IDML_LINKS_LIST_CHILD");
  if (!package) GTEST_SKIP() << "run by IdmlLinksOpen.LinksPanelReadsNothingOutsideThePackage";
  Engine engine = engine_new();
  const fs::path pkg = path_from_utf8(package);
  const fs::path root = pkg.parent_path().parent_path();
  ASSERT_EQ(::chdir(root.c_str()), 0);  // where the relative links' names are found, wrongly
  auto opened = run_command(engine, "file.openIdml", obj({{"path", utf8_from_path(pkg)}}));
  ASSERT_TRUE(opened) << fmt_command_error(opened.error());
  // The same picture followed by 256 MB that the open would cut (sparse).
  fs::resize_file(root / "outside.png", std::uintmax_t{256} << 20);
  test::write_text_file(root / "list-begins", "");
  auto list = run_command(engine, "links.list", json::Object{});
  ASSERT_TRUE(list) << fmt_command_error(list.error());
  // A file unchanged since it was last compared, and settled, is not read
  // again.
  fs::last_write_time(root / "outside.png", fs::file_time_type::clock::now() - std::chrono::hours(1));
  ASSERT_TRUE(run_command(engine, "links.list", json::Object{}));
  test::write_text_file(root / "list-again", "");
  auto again = run_command(engine, "links.list", json::Object{});
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *list);
  std::map<std::string, std::string> status;
  for (const json::Value& row : list->as_array())
    if (const json::Value* p = row.find("path"); p && p->is_string())
      status[p->as_string()] = row.find("status")->as_string();
  EXPECT_EQ(status.at(utf8_from_path(root / "outside.png")), "ok");
  EXPECT_EQ(status.at("secret.png"), "missing");
  EXPECT_EQ(status.at("../secret.png"), "missing");
}

TEST_F(IdmlLinksOpen, LinksPanelReadsNothingOutsideThePackage) {
  if (auto why = strace_unusable()) GTEST_SKIP() << *why;
  const std::string root = utf8_from_path(root_.path());
  const std::vector<TracedReads> phases = traced_reads(
      root_.path(), cat("PM_IDML_LINKS_LIST_CHILD='", utf8_from_path(root_ / "pkg" / "doc.idml"), "'"),
      "IdmlLinksOpen.ChildOpenAndList", {root + "/list-begins", root + "/list-again"});
  const TracedReads& read_from = phases[1];
  const std::set<std::string> absolute_links{root + "/outside.png", root + "/url.png"};
  for (const auto& [path, bytes] : read_from) {
    const bool in_package = path.starts_with(root + "/pkg/");
    EXPECT_TRUE(in_package || absolute_links.contains(path)) << path << " was opened";
  }
  // Two lists (the second after the file's time changed), each reading the
  // held picture's bytes at most, not the 256 MB that follow them.
  ASSERT_TRUE(read_from.contains(root + "/outside.png"));
  EXPECT_LE(read_from.at(root + "/outside.png"), 2 * png(3, 3).size());
  EXPECT_FALSE(phases[2].contains(root + "/outside.png"));
}

}  // namespace
}  // namespace pm
