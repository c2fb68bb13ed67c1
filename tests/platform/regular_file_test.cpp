// Files the user names: only regular files are read, within a bound, and a
// save replaces a regular file or nothing, following links.

#include "platform/regular_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <vector>

#include "base/strings.h"

namespace pm::platform {
namespace {

namespace fs = std::filesystem;

class RegularFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("pm-regular-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path put(const std::string& name, std::string_view bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
    return dir_ / name;
  }
  std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  fs::path fifo(const std::string& name) {
    EXPECT_EQ(::mkfifo((dir_ / name).c_str(), 0600), 0);
    return dir_ / name;
  }
  // A file of `size` bytes that takes no room on the disk.
  fs::path sparse(const std::string& name, std::uint64_t size) {
    put(name, "");
    fs::resize_file(dir_ / name, size);
    return dir_ / name;
  }
  fs::path dir_;
};

TEST_F(RegularFile, ReadsOnlyRegularFilesWithinTheBound) {
  const fs::path text = put("a.json", "{}");
  const fs::path folder = dir_ / "folder";
  fs::create_directories(folder);
  const fs::path pipe = fifo("pipe.json");
  const fs::path zero = dir_ / "zero.json";
  fs::create_symlink("/dev/zero", zero);
  const fs::path link = dir_ / "link.json";
  fs::create_symlink("a.json", link);
  const fs::path huge = sparse("huge.json", std::uint64_t{300} << 20);
  const fs::path at_limit = sparse("limit.json", kSmallFileLimit);
  const fs::path over_limit = sparse("over.json", kSmallFileLimit + 1);
  fs::path with_nul = text;
  with_nul += std::string("\0x", 2);

  const struct {
    fs::path path;
    std::optional<FileFault> fault;  // none: read
    std::string message;
  } cases[] = {
      {text, std::nullopt, ""},
      {link, std::nullopt, ""},
      {at_limit, std::nullopt, ""},
      {dir_ / "none.json", FileFault::Missing, "No such file or directory"},
      {dir_ / "a.json" / "x", FileFault::Missing, "Not a directory"},
      {folder, FileFault::NotRegular, "Is a directory"},
      {pipe, FileFault::NotRegular, "not a regular file"},
      {zero, FileFault::NotRegular, "not a regular file"},
      {"/dev/null", FileFault::NotRegular, "not a regular file"},
      {huge, FileFault::TooLarge, "too large (314572800 bytes; the limit is 16777216)"},
      {over_limit, FileFault::TooLarge, "too large (16777217 bytes; the limit is 16777216)"},
      {with_nul, FileFault::BadPath, "the path holds a NUL byte"},
  };
  for (const auto& c : cases) {
    const auto start = std::chrono::steady_clock::now();
    auto read = read_regular_file(c.path, kSmallFileLimit);
    auto bytes = read_regular_file_bytes(c.path, kSmallFileLimit);
    auto opened = open_regular_file(c.path, kSmallFileLimit);
    auto checked = check_regular_file(c.path, kSmallFileLimit);
    // Nothing waits on a pipe or reads a device or a large file through.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << c.path;
    if (!c.fault) {
      ASSERT_TRUE(read.has_value()) << c.path << ": " << read.error().message;
      EXPECT_EQ(read->size(), fs::file_size(c.path)) << c.path;
      ASSERT_TRUE(bytes.has_value()) << c.path;
      EXPECT_EQ(std::string(bytes->begin(), bytes->end()), *read);
      EXPECT_TRUE(opened.has_value()) << c.path;
      EXPECT_TRUE(checked.has_value()) << c.path;
      continue;
    }
    ASSERT_FALSE(read.has_value()) << c.path;
    EXPECT_EQ(read.error().fault, *c.fault) << c.path;
    EXPECT_EQ(read.error().message, c.message) << c.path;
    ASSERT_FALSE(bytes.has_value()) << c.path;
    EXPECT_EQ(bytes.error().fault, *c.fault) << c.path;
    ASSERT_FALSE(opened.has_value()) << c.path;
    EXPECT_EQ(opened.error().fault, *c.fault) << c.path;
    ASSERT_FALSE(checked.has_value()) << c.path;
    EXPECT_EQ(checked.error().fault, *c.fault) << c.path;
  }
}

// A record of the test's: lines of lower-case letters, digits and spaces.
bool is_test_record(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\n' ? i == 0 || bytes[i - 1] == '\n'
                  : !((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' '))
      return false;
  }
  return bytes.empty() || bytes.back() == '\n';
}

// What the judge does while it judges: a file put at the record's name
// between the judging and the append.
std::optional<std::pair<fs::path, fs::path>> g_put_while_judged;
bool is_test_record_then_swapped(std::string_view bytes) {
  if (g_put_while_judged) {
    fs::rename(g_put_while_judged->first, g_put_while_judged->second);
    g_put_while_judged.reset();
  }
  return is_test_record(bytes);
}

// A record is added to by a new file taking its name, and only where
// nothing stands or its own lines alone: a file of other bytes (a hard link
// to one too), a pipe, a folder or a link is passed over without waiting,
// and the record keeps whole lines up to its bound.
TEST_F(RegularFile, AppendWritesOnlyTheRecordItCanShowIsItsOwn) {
  const fs::path log = dir_ / "misses.log";
  EXPECT_TRUE(append_own_file(log, "one\n", 64, is_test_record));
  EXPECT_TRUE(append_own_file(log, "two\n", 64, is_test_record));
  EXPECT_EQ(slurp(log), "one\ntwo\n");
  // Past the bound the oldest lines go, and the record starts with a whole line.
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(append_own_file(log, cat("line ", i, "\n"), 32, is_test_record));
  EXPECT_EQ(slurp(log), "line 16\nline 17\nline 18\nline 19\n");
  EXPECT_TRUE(append_own_file(log, std::string(40, 'x') + "\n", 32, is_test_record));
  EXPECT_EQ(slurp(log), std::string(40, 'x') + "\n");

  // Of its form, with another name: the other name's file stays as it was.
  const fs::path earlier = put("earlier.txt", "kept apart\n");
  const fs::path linked = dir_ / "linked.log";
  fs::create_hard_link(earlier, linked);
  EXPECT_TRUE(append_own_file(linked, "entry\n", 64, is_test_record));
  EXPECT_EQ(slurp(earlier), "kept apart\n");
  EXPECT_EQ(slurp(linked), "entry\n");
  EXPECT_EQ(fs::hard_link_count(earlier), 1u);

  // Anything else at the name is left byte for byte, and named.
  const fs::path precious = put("precious.txt", "the user's");
  const fs::path document = put("document.kvbe", std::string("PK\x03\x04\0\0line\n", 11));
  const fs::path book = put("held.pmbook", "{\"chapters\": []}\n");
  const fs::path big = put("big.log", std::string(64 + kOwnRecordLineBound + 1, '\n'));
  fs::create_hard_link(precious, dir_ / "hard.log");
  struct Case {
    fs::path at;
    FileFault fault;
  };
  for (const Case& c : {Case{document, FileFault::NotOwn}, Case{book, FileFault::NotOwn},
                        Case{dir_ / "hard.log", FileFault::NotOwn}, Case{big, FileFault::TooLarge}}) {
    const std::string before = slurp(c.at);
    const auto refused = append_own_file(c.at, "x\n", 64, is_test_record);
    ASSERT_FALSE(refused) << c.at;
    EXPECT_EQ(refused.error().fault, c.fault) << c.at;
    EXPECT_EQ(slurp(c.at), before) << c.at;
  }
  EXPECT_EQ(fs::hard_link_count(precious), 2u);

  const fs::path symlinked = dir_ / "symlinked.log";
  fs::create_symlink(log, symlinked);
  auto through = append_own_file(symlinked, "x\n", 64, is_test_record);
  ASSERT_FALSE(through);
  EXPECT_EQ(through.error().message, "a symbolic link");
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(symlinked)));
  // No reader: opening the pipe for writing would wait for one for good.
  const fs::path pipe = fifo("pipe.log");
  EXPECT_FALSE(append_own_file(pipe, "x\n", 64, is_test_record));
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(pipe)));
  fs::create_directories(dir_ / "folder.log");
  EXPECT_FALSE(append_own_file(dir_ / "folder.log", "x\n", 64, is_test_record));
  EXPECT_TRUE(fs::is_directory(dir_ / "folder.log"));
}

// A file put at the record's name after it was judged (over the record, or
// where nothing stood) is never written over: it keeps its name and bytes,
// the append is refused, and no temporary file is left.
TEST_F(RegularFile, AppendWritesNothingOverAFilePutThereOnceJudged) {
  for (const bool record_there : {true, false}) {
    const fs::path log = dir_ / "misses.log";
    fs::remove(log);
    if (record_there) put("misses.log", "one\n");
    const std::string document_bytes("PK\x03\x04 a document", 15);
    const fs::path document = put("document.kvbe", document_bytes);
    g_put_while_judged = std::pair{document, log};
    const auto added = append_own_file(log, "two\n", 64, is_test_record_then_swapped);
    ASSERT_FALSE(added) << record_there;
    EXPECT_EQ(added.error().fault, FileFault::NotOwn) << record_there;
    EXPECT_EQ(slurp(log), document_bytes) << record_there;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"misses.log"}) << record_there;
  }
}

TEST_F(RegularFile, SaveTargetFollowsLinksToRegularFilesOnly) {
  const fs::path doc = put("doc.pressmere", "old");
  fs::create_directories(dir_ / "elsewhere");
  const fs::path far = put("elsewhere/real.pressmere", "old");
  fs::create_symlink(doc, dir_ / "absolute.pressmere");
  fs::create_symlink("elsewhere/real.pressmere", dir_ / "relative.pressmere");
  fs::create_symlink("relative.pressmere", dir_ / "chain.pressmere");
  fs::create_symlink("elsewhere/new.pressmere", dir_ / "dangling.pressmere");
  fs::create_symlink("loop.pressmere", dir_ / "loop.pressmere");
  fs::create_symlink("/dev/null", dir_ / "device.pressmere");
  fs::create_directories(dir_ / "folder.pressmere");
  const fs::path pipe = fifo("pipe.pressmere");
  fs::path with_nul = doc;
  with_nul += std::string("\0.txt", 5);

  const struct {
    fs::path path;
    std::optional<fs::path> target;  // none: refused with `message`
    std::string message;
  } cases[] = {
      {doc, doc, ""},
      {dir_ / "new.pressmere", dir_ / "new.pressmere", ""},
      {dir_ / "absolute.pressmere", doc, ""},
      {dir_ / "relative.pressmere", far, ""},
      {dir_ / "chain.pressmere", far, ""},
      {dir_ / "dangling.pressmere", dir_ / "elsewhere/new.pressmere", ""},
      {dir_ / "loop.pressmere", std::nullopt, "Too many levels of symbolic links"},
      {dir_ / "device.pressmere", std::nullopt, "not a regular file"},
      {dir_ / "folder.pressmere", std::nullopt, "Is a directory"},
      {pipe, std::nullopt, "not a regular file"},
      {with_nul, std::nullopt, "the path holds a NUL byte"},
  };
  for (const auto& c : cases) {
    auto target = save_target(c.path);
    if (c.target) {
      ASSERT_TRUE(target.has_value()) << c.path << ": " << target.error().message;
      EXPECT_EQ(fs::weakly_canonical(*target), fs::weakly_canonical(*c.target)) << c.path;
      EXPECT_EQ(target->parent_path().lexically_normal(), c.target->parent_path().lexically_normal())
          << c.path;
    } else {
      ASSERT_FALSE(target.has_value()) << c.path;
      EXPECT_EQ(target.error().message, c.message) << c.path;
    }
  }
}

// Which process a temporary file belongs to, and whether it has gone: only
// a name of this program's own form carries a process.
TEST_F(RegularFile, TemporaryFilesTellTheirProcess) {
  const fs::path doc = put("doc.pressmere", "saved");
  // A process that wrote a temporary file and ended without renaming it.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::ofstream(save_temp_path(doc), std::ios::binary) << "half a save";
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  std::vector<fs::path> left;
  for (const auto& e : fs::directory_iterator(dir_))
    if (e.path().filename().string().rfind("doc.pressmere.part-", 0) == 0) left.push_back(e.path());
  ASSERT_EQ(left.size(), 1u);
  const auto owner = save_temp_owner(left[0]);
  ASSERT_TRUE(owner);
  EXPECT_EQ(owner->process, static_cast<std::uint64_t>(child));
  EXPECT_TRUE(save_owner_gone(*owner));

  const SaveOwner self = this_save_owner();
  EXPECT_EQ(save_temp_owner(save_temp_path(doc)), self);
  EXPECT_FALSE(save_owner_gone(self)) << "this process's own saves are under way";
  // An earlier process that had this number, with its own token.
  EXPECT_TRUE(save_owner_gone(SaveOwner{self.process, self.token + 1}));
  // Process 1 runs for as long as the system does: its save may be under way.
  EXPECT_FALSE(save_owner_gone(SaveOwner{1, 99}));
  for (const char* name :
       {"doc.pressmere.part-123456-7",  // two numbers: no process
        "doc.pressmere.part-0-7-1", "doc.pressmere.part-4294967297-7-1", "doc.pressmere.part-notes",
        "doc.pressmere.part-1-2-3-4", "doc.pressmere.part-1-2-", ".part-1-2-3",
        // A number no save writes: its digits would read as another's.
        "doc.pressmere.part-04000000-77-0", "doc.pressmere.part-1-077-0", "doc.pressmere.part-1-2-03"})
    EXPECT_FALSE(save_temp_owner(dir_ / name)) << name;
  // The name of a save in progress holds this process's number.
  EXPECT_EQ(save_temp_path(doc).filename().string().rfind(
                "doc.pressmere.part-" + std::to_string(::getpid()) + "-", 0),
            0u);
}

// A leftover is removed only as the one regular file its absolute path
// names, through no link; anything else stays, with the reason.
TEST_F(RegularFile, SaveLeftoversAreRemovedOnlyWhereTheirPathLeads) {
  const fs::path root = fs::canonical(dir_);
  fs::create_directories(root / "real");
  fs::create_directory_symlink(root / "real", root / "linked");
  std::ofstream(root / "real" / "b.part-5-6-7") << "half";
  std::ofstream(root / "real" / "elsewhere") << "the user's";
  fs::create_symlink(root / "real" / "elsewhere", root / "real" / "b.part-5-6-8");
  fs::create_directories(root / "real" / "b.part-5-6-9");
  ASSERT_EQ(::mkfifo((root / "real" / "b.part-5-6-10").c_str(), 0600), 0);
  const fs::path here = fs::current_path();
  fs::current_path(root / "real");
  struct Case {
    fs::path path;
    std::optional<bool> removed;  // none: refused
    fs::path stays;               // what must still be there after
  };
  const Case cases[] = {
      {"b.part-5-6-7", std::nullopt, root / "real" / "b.part-5-6-7"},  // relative
      {root / "real" / ".." / "real" / "b.part-5-6-7", std::nullopt, root / "real" / "b.part-5-6-7"},
      {root / "linked" / "b.part-5-6-7", std::nullopt, root / "real" / "b.part-5-6-7"},
      {root / "real" / "b.part-5-6-8", std::nullopt, root / "real" / "elsewhere"},  // a link
      {root / "real" / "b.part-5-6-9", std::nullopt, root / "real" / "b.part-5-6-9"},
      {root / "real" / "b.part-5-6-10", std::nullopt, root / "real" / "b.part-5-6-10"},
      {root / "real" / "b.part-5-6-11", false, {}},        // nothing there
      {root / "gone" / "b.part-5-6-7", std::nullopt, {}},  // nor its folder: it may come back
      {root / "real" / "b.part-5-6-7", true, root / "real" / "elsewhere"},
  };
  for (const Case& c : cases) {
    auto removed = remove_save_leftover(c.path);
    if (c.removed) {
      ASSERT_TRUE(removed.has_value()) << c.path << ": " << removed.error().message;
      EXPECT_EQ(*removed, *c.removed) << c.path;
    } else {
      EXPECT_FALSE(removed.has_value()) << c.path;
    }
    if (!c.stays.empty()) {
      EXPECT_TRUE(fs::exists(fs::symlink_status(c.stays))) << c.path;
    }
  }
  EXPECT_FALSE(fs::exists(root / "real" / "b.part-5-6-7"));
  EXPECT_TRUE(fs::is_symlink(root / "real" / "b.part-5-6-8"));
  fs::current_path(here);
}

}  // namespace
}  // namespace pm::platform
