// The files the program names itself (settings, recovery entries, marks,
// notes, logs, the start-up report, temporary files of saves) are written
// only as new files of their own, renamed over their names: a link, a pipe,
// a folder or a huge file planted at any such name changes no file of the
// user's, hangs nothing, and what was passed over is said.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "app/settings/prefs_file.h"
#include "app/settings/settings_store.h"
#include "app/settings/ui_file.h"
#include "app/settings/window_file.h"
#include "app/startup.h"
#include "base/strings.h"
#include "base/utf8.h"
#include "engine/cmd/links/edit_original.h"
#include "engine/cmd/output/package.h"
#include "engine/engine.h"
#include "engine/output_files.h"
#include "engine/recovery.h"
#include "engine/recovery_entry.h"
#include "engine/runner.h"
#include "platform/loopback.h"
#include "platform/private_dir.h"
#include "platform/regular_file.h"
#include "ui/i18n/translate.h"

namespace pm {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string tail_of(const fs::path& p, std::size_t n) {
  std::ifstream in(p, std::ios::binary | std::ios::ate);
  const auto size = static_cast<std::size_t>(in.tellg());
  if (size < n) return {};
  in.seekg(static_cast<std::streamoff>(size - n));
  std::string out(n, '\0');
  in.read(out.data(), static_cast<std::streamsize>(n));
  return out;
}

enum class Hostile { Nothing, UserLink, HardLink, Fifo, Folder, ZeroLink, Huge, LinkAbove, LinkTwoAbove };
constexpr Hostile kHostile[] = {Hostile::Nothing, Hostile::UserLink,  Hostile::HardLink,
                                Hostile::Fifo,    Hostile::Folder,    Hostile::ZeroLink,
                                Hostile::Huge,    Hostile::LinkAbove, Hostile::LinkTwoAbove};
const char* name_of(Hostile h) {
  switch (h) {
    case Hostile::Nothing:
      return "nothing";
    case Hostile::UserLink:
      return "a link to the user's file";
    case Hostile::HardLink:
      return "a hard link to the user's file";
    case Hostile::Fifo:
      return "a pipe";
    case Hostile::Folder:
      return "a folder";
    case Hostile::ZeroLink:
      return "a link to /dev/zero";
    case Hostile::Huge:
      return "a 1 GiB file";
    case Hostile::LinkAbove:
      return "its folder a link to a folder of the user's";
    case Hostile::LinkTwoAbove:
      return "the folder above its folder a link to a folder of the user's";
  }
  return "";
}
// How many folders above the name a hostile entry is planted.
int height_of(Hostile h) { return h == Hostile::LinkAbove ? 1 : h == Hostile::LinkTwoAbove ? 2 : 0; }

// One scratch tree per cell: the program's folders, and the user's file.
struct Tree {
  fs::path root, state, tmp, settings, recovery, notes, docs, precious;
  explicit Tree(const fs::path& r)
      : root(r),
        state(r / "state"),
        tmp(r / "tmp"),
        settings(r / "config" / "Kestrova Dive Ridider"),
        recovery(r / "state" / "Pressmere" / "Recovery"),
        notes(r / "state" / "Pressmere" / "Saving"),
        docs(r / "docs"),
        precious(r / "home" / "precious.txt") {}
};

struct Site {
  const char* what;
  // The private folder it lives in, and how many folders of it lie between
  // the name and the per-user folder the user may keep elsewhere (a link
  // there is followed): those are planted with links too. None for a file
  // in a folder of the user's.
  const char* folder;
  int depth;
  // Where the hostile entry is planted, once the tree is laid.
  std::function<fs::path(const Tree&, const Engine&)> planted_at;
  // The write: what it answered (empty when it said nothing).
  std::function<std::string(const Tree&, Engine&)> write;
  // The file the write makes, and what it must end with ("" for any bytes).
  std::function<fs::path(const Tree&, const Engine&)> written_at;
  std::string ends_with;
  // A symbolic link at the name is the user's way to keep the file
  // elsewhere: its file is written, as a save writes one (settings).
  bool through_link = false;
};

fs::path report_folder(const Tree& t) {
  return t.tmp / cat("Kestrova-Book-Edition-", static_cast<unsigned long long>(::geteuid()));
}
fs::path report_file(const Tree& t, const Engine&) {
  return report_folder(t) / "Kestrova-Book-Edition-startup-error.txt";
}
// At the number the entry took: another number when something stood at
// the document's own (a name taken is never written over).
fs::path entry(const Tree& t, const Engine& e, const char* ext) {
  return recovery_entry_path(t.recovery, recovery_entry_number(t.recovery, e.docs.front().uid), ext);
}
// The name the next temporary file beside `target` takes.
fs::path next_temp(const fs::path& target) {
  const std::string now = utf8_from_path(platform::save_temp_path(target));
  const auto dash = now.rfind('-');
  return path_from_utf8(cat(now.substr(0, dash + 1), std::stoull(now.substr(dash + 1)) + 1));
}
// The note a save of `temp` keeps: its name is the process's and the path's.
fs::path note_of(const Tree& t, const fs::path& temp) {
  const platform::SaveOwner owner = platform::this_save_owner();
  char hash[32];
  std::snprintf(hash, sizeof hash, "%016zx", std::hash<std::string>{}(utf8_from_path(temp)));
  return t.notes / cat(owner.process, "-", owner.token, "-", hash, ".saving");
}

std::string error_of(const Result<void>& r) { return r ? std::string() : r.error().message; }
template <class T>
std::string error_of(const Result<T, CommandError>& r) {
  return r ? std::string() : fmt_command_error(r.error());
}

std::vector<Site> sites() {
  auto at = [](auto f) { return std::function<fs::path(const Tree&, const Engine&)>(f); };
  const auto settings_file = at([](const Tree& t, const Engine&) { return t.settings / "ui.json"; });
  auto store = [](const Tree& t, Engine&) {
    return error_of(store_settings(SettingsFile{t.settings / "ui.json", {}}, R"({"site":"settings"})"));
  };
  // As the program reaches them: through the folders its start opened.
  auto recovery_save = [](const Tree&, Engine& e) {
    return error_of(run_command(e, "file.recovery.save", json::Object{}));
  };
  const auto project = at([](const Tree& t, const Engine& e) { return entry(t, e, "pressmere"); });
  auto mark = [](const Tree&, Engine& e) {
    if (!e.recovery_dir) return std::string("no recovery folder");
    std::set<std::uint64_t> marked;
    std::string said;
    for (const std::string& why : mark_unsaved_documents(e, *e.recovery_dir, marked)) said += why;
    return said;
  };
  const auto log = at([](const Tree& t, const Engine&) {
    return t.state / "Kestrova Dive Ridider" / "Logs" / "startup.log";
  });
  auto report = [](const Tree&, Engine&) {
    app::set_message_box([](const std::string&, const std::string&) {});
    (void)app::report_startup_failure("short", "site-detail");
    return std::string();
  };
  auto save = [](const Tree& t, Engine&) {
    return error_of(write_file_replacing(t.docs / "doc.txt", std::string_view("the user's save")));
  };
  const auto saved = at([](const Tree& t, const Engine&) { return t.docs / "doc.txt"; });
  constexpr const char* kRecovery = "$XDG_STATE_HOME/Pressmere/Recovery";
  constexpr const char* kSaving = "$XDG_STATE_HOME/Pressmere/Saving";
  constexpr const char* kLogs = "$XDG_STATE_HOME/Kestrova Dive Ridider/Logs";
  constexpr const char* kReport = "$TMPDIR/Kestrova-Book-Edition-{uid}";
  return {
      // A link to a file of the user's is left: that file is no settings
      // file of the program's (the settings tests follow a link to one).
      // Not a private folder: settings kept through a link are the user's
      // way, and the settings files carry their own proof.
      {"settings", nullptr, 0, settings_file, store, settings_file, R"("site":"settings"})"},
      {"settings, the temporary name they once had", nullptr, 0,
       at([](const Tree& t, const Engine&) { return t.settings / "ui.json.new"; }), store, settings_file,
       R"("site":"settings"})"},
      {"recovery copy", kRecovery, 2, project, recovery_save, project, ""},
      {"recovery copy, its next temporary name", kRecovery, 2,
       at([](const Tree& t, const Engine& e) { return next_temp(entry(t, e, "pressmere")); }), recovery_save,
       project, ""},
      {"recovery description", kRecovery, 2,
       at([](const Tree& t, const Engine& e) { return entry(t, e, "json"); }), recovery_save,
       at([](const Tree& t, const Engine& e) { return entry(t, e, "json"); }),
       cat("\"title\":\"Site\",\"writer\":\"", recovery_writer(), "\"}")},
      {"mark of unsaved changes", kRecovery, 2,
       at([](const Tree& t, const Engine& e) { return entry(t, e, "unsaved"); }), mark,
       at([](const Tree& t, const Engine& e) { return entry(t, e, "unsaved"); }), R"({"title":"Site"})"},
      {"note of a save in progress", kSaving, 2, at([](const Tree& t, const Engine&) {
         return note_of(t, next_temp(fs::canonical(t.docs) / "doc.txt"));
       }),
       [](const Tree& t, Engine&) {
         const fs::path temp = platform::save_temp_path(fs::canonical(t.docs) / "doc.txt");
         const SaveInProgress noted(temp);
         // Read while the save is under way: the note names its temporary
         // file. Only a regular file is read: a pipe would wait.
         const fs::path note = note_of(t, temp);
         if (fs::is_regular_file(fs::symlink_status(note)))
           std::ofstream(t.root / "held-note") << slurp(note);
         return std::string();
       },
       at([](const Tree& t, const Engine&) { return t.root / "held-note"; }), ""},
      {"start-up log", kLogs, 2, log,
       [](const Tree&, Engine&) {
         app::append_startup_log("site-entry");
         return std::string();
       },
       log, "site-entry\n\n"},
      {"start-up report", kReport, 1, at(report_file), report, at(report_file),
       "Startup error: site-detail\n"},
      {"start-up report's folder", kReport, 0,
       at([](const Tree& t, const Engine&) { return report_folder(t); }), report, at(report_file),
       "Startup error: site-detail\n"},
      {"start-up report, the shared name it once had", nullptr, 0,
       at([](const Tree& t, const Engine&) { return t.tmp / "Kestrova-Book-Edition-startup-error.txt"; }),
       report, at(report_file), "Startup error: site-detail\n"},
      // A save to a folder the user chose: no private folder.
      {"temporary file of a save", nullptr, 0,
       at([](const Tree& t, const Engine&) { return next_temp(t.docs / "doc.txt"); }), save, saved,
       "the user's save"},
  };
}

class OwnFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = fs::temp_directory_path() / cat("pm-own-files-", static_cast<long long>(::getpid()));
    fs::remove_all(base_);
    for (const char* name : {"XDG_STATE_HOME", "TMPDIR", "APPDATA"})
      if (const char* v = std::getenv(name)) saved_env_[name] = v;
    ::unsetenv("APPDATA");
  }
  void TearDown() override {
    keep_save_notes_in(std::nullopt);
    for (const char* name : {"XDG_STATE_HOME", "TMPDIR", "APPDATA"}) {
      auto found = saved_env_.find(name);
      if (found != saved_env_.end())
        ::setenv(name, found->second.c_str(), 1);
      else
        ::unsetenv(name);
    }
    std::error_code ec;
    fs::remove_all(base_, ec);
  }
  fs::path base_;
  std::map<std::string, std::string> saved_env_;
};

// Every entry below `dir` (itself included), with its bytes and mode.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
  std::map<std::string, std::string> out;
  std::error_code ec;
  auto one = [&](const fs::path& p) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) return;
    out[fs::relative(p, dir).generic_string()] =
        cat(static_cast<unsigned>(st.st_mode), ":", S_ISREG(st.st_mode) ? slurp(p) : std::string());
  };
  one(dir);
  for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) one(it->path());
  return out;
}

// A folder of the user's where a link above a name leads: it holds, under
// the names the program uses there, files of the user's.
fs::path users_folder(const fs::path& precious) { return precious.parent_path() / "kept-folder"; }

void plant(Hostile h, const fs::path& at, const fs::path& precious) {
  fs::create_directories(at.parent_path());
  if (const int height = height_of(h); height > 0) {
    fs::path above = at.parent_path();
    if (height == 2) above = above.parent_path();
    const fs::path user = users_folder(precious);
    const fs::path inside = user / fs::relative(at, above);
    fs::create_directories(inside.parent_path());
    std::ofstream(inside) << "the user's, under the program's name";
    ::chmod(user.c_str(), 0755);
    fs::remove_all(above);
    fs::create_directory_symlink(user, above);
    return;
  }
  switch (h) {
    case Hostile::Nothing:
      break;
    case Hostile::UserLink:
      fs::create_symlink(precious, at);
      break;
    case Hostile::HardLink:
      fs::create_hard_link(precious, at);
      break;
    case Hostile::Fifo:
      ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0);
      break;
    case Hostile::Folder:
      fs::create_directories(at);
      std::ofstream(at / "inside") << "kept";
      break;
    case Hostile::ZeroLink:
      fs::create_symlink("/dev/zero", at);
      break;
    case Hostile::Huge:
      std::ofstream(at) << "huge";
      fs::resize_file(at, std::uintmax_t{1} << 30);
      break;
    case Hostile::LinkAbove:
    case Hostile::LinkTwoAbove:
      break;
  }
}

// Each site × each hostile entry at its name, and a link at each folder of
// its private folder above it: the user's file (and folder) stays as it
// was, the entry is never written through (a pipe or a folder stays what it
// was), and the site either wrote its own file or said what it passed over.
// The state folders are opened as the start opens them.
TEST_F(OwnFiles, NoSiteWritesThroughWhatStandsAtItsName) {
  std::size_t cells = 0, passed_over = 0, above = 0;
  for (const Site& site : sites()) {
    for (const Hostile h : kHostile) {
      if (height_of(h) > site.depth) continue;
      SCOPED_TRACE(cat(site.what, " (", site.folder ? site.folder : "no private folder", ") × ", name_of(h)));
      const fs::path root = base_ / cat(cells++);
      const Tree t(root);
      fs::create_directories(t.precious.parent_path());
      std::ofstream(t.precious) << "the user's";
      fs::create_directories(t.docs);
      fs::create_directories(t.tmp);
      ASSERT_TRUE(platform::make_private_folder(t.recovery));
      ::setenv("XDG_STATE_HOME", t.state.c_str(), 1);
      ::setenv("TMPDIR", t.tmp.c_str(), 1);
      keep_save_notes_in(t.notes);
      ASSERT_TRUE(platform::make_private_folder(t.notes));

      Engine engine = engine_new();
      Document doc;
      doc.title = "Site";
      add_document(engine, doc_slot_new(doc));
      engine.docs.front().document = share(Document(doc));  // unsaved from here

      const fs::path planted = site.planted_at(t, engine);
      plant(h, planted, t.precious);
      const auto users_before = snapshot(t.precious.parent_path());
      keep_save_notes_in(std::nullopt);
      const RecoveryFolders folders = open_recovery_folders();
      if (folders.recovery) use_recovery_folder(engine, *folders.recovery);
      if (folders.saving) keep_save_notes_in(*folders.saving);
      std::string opened_said;
      for (const std::string& why : folders.passed_over) opened_said += why;
      ::testing::internal::CaptureStderr();
      const std::string answered = site.write(t, engine);
      const std::string said = answered + ::testing::internal::GetCapturedStderr() + opened_said;
      release_recovery_folders();
      keep_save_notes_in(std::nullopt);
      if (height_of(h) > 0) {
        // Nothing of the user's folder changed, its mode included, and the
        // passed-over folder is named.
        ++above;
        EXPECT_EQ(snapshot(t.precious.parent_path()), users_before);
        EXPECT_NE(said.find(utf8_from_path(height_of(h) == 1 ? planted.parent_path()
                                                             : planted.parent_path().parent_path())),
                  std::string::npos)
            << said;
        continue;
      }

      if (site.through_link && h == Hostile::UserLink) {
        // The link stays, and the file it leads to is the one written.
        EXPECT_EQ(fs::read_symlink(planted), t.precious);
        EXPECT_EQ(slurp(t.precious), site.ends_with);
        continue;
      }
      EXPECT_EQ(slurp(t.precious), "the user's");
      const fs::file_status st = fs::symlink_status(planted);
      if (h == Hostile::Fifo) {
        EXPECT_TRUE(fs::is_fifo(st));
      }
      if (h == Hostile::Folder) {
        EXPECT_EQ(slurp(planted / "inside"), "kept");
      }
      if (h == Hostile::UserLink && fs::is_symlink(st)) {
        EXPECT_EQ(fs::read_symlink(planted), t.precious);
      }
      const fs::path out = site.written_at(t, engine);
      const fs::file_status out_st = fs::symlink_status(out);
      const bool wrote = fs::is_regular_file(out_st) &&
                         (site.ends_with.empty() ? fs::file_size(out) > 0 && fs::file_size(out) < (1u << 30)
                                                 : tail_of(out, site.ends_with.size()) == site.ends_with);
      if (h == Hostile::Nothing) {
        EXPECT_TRUE(wrote);
        EXPECT_EQ(said.find("left in place"), std::string::npos) << said;
      } else {
        EXPECT_TRUE(wrote || !said.empty()) << said;
        passed_over += !wrote;
      }
    }
  }
  // The pipes and folders at the final names, the start-up report's folder
  // taken, and the log's link: passed over, each with a word.
  EXPECT_GT(passed_over, 0u);
  EXPECT_GT(above, 0u);
}

// Readers of the program's own folders follow no link: a copy, description
// or mark that is a link to a file of the user's is not read as the
// program's; a copy beside its own description is named and left.
TEST_F(OwnFiles, TheStartReadsNoLinkAsItsOwnFile) {
  const Tree t(base_);
  fs::create_directories(t.precious.parent_path());
  ASSERT_TRUE(platform::make_private_folder(t.recovery));
  // A project of the user's, which must not come back as an unsaved copy.
  {
    Engine engine = engine_new();
    Document doc;
    doc.title = "The user's own";
    add_document(engine, doc_slot_new(doc));
    engine.docs.front().document = share(Document(doc));
    ASSERT_TRUE(save_recovery_entries(engine, t.root / "made"));
    fs::rename(recovery_entry_path(t.root / "made", engine.docs.front().uid, "pressmere"), t.precious);
  }
  const std::string described = R"({"path":null,"saved":1,"title":"Seven"})";
  fs::create_symlink(t.precious, t.recovery / "7.pressmere");
  std::ofstream(t.recovery / "7.json") << described;
  fs::copy_file(t.precious, t.recovery / "9.pressmere");
  std::ofstream(t.root / "description") << described;
  fs::create_symlink(t.root / "description", t.recovery / "9.json");
  std::ofstream(t.root / "mark") << R"({"title":"Not a mark of the program's"})";
  fs::create_symlink(t.root / "mark", t.recovery / "8.unsaved");
  const std::string before = slurp(t.precious);

  const RecoveryLeftovers left = tidy_recovery_folder(t.recovery);
  EXPECT_TRUE(left.lost.empty());
  Engine engine = engine_new();
  engine.recovery_dir = t.recovery;
  const RecoveryReopen reopened = reopen_recovery_documents(engine, t.recovery);
  // A link at a copy's name is no copy its description records: no entry.
  EXPECT_TRUE(reopened.opened.empty());
  EXPECT_TRUE(reopened.warnings.empty());
  EXPECT_EQ(slurp(t.precious), before);
  for (const char* stays : {"7.pressmere", "9.json", "8.unsaved"})
    EXPECT_TRUE(fs::is_symlink(t.recovery / stays)) << stays;
  EXPECT_EQ(slurp(t.recovery / "7.json"), described);
  EXPECT_EQ(slurp(t.recovery / "9.pressmere"), before);
  // A new document takes no number a name in the folder holds.
  add_document(engine, doc_slot_new(Document{}));
  EXPECT_GT(engine.docs.back().uid, 9u);
}

// The missed-translations record, in a fresh process each (it reads its
// name once): what stands at its name is written through never, and only
// nothing there is taken for its own: a hard link to a file of the user's,
// a file over its bound, a pipe or a folder stays as it was.
TEST_F(OwnFiles, TheMissedTranslationsRecordWritesNoFileItDidNotMake) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const bool child = std::getenv("PM_TEST_OWN_MISSES") != nullptr;
  std::size_t cell = 0;
  for (const Hostile h : kHostile) {
    if (height_of(h) > 0) continue;  // a file the user names: its folders are the user's
    SCOPED_TRACE(name_of(h));
    const fs::path root = base_ / cat("misses-", cell++);
    const fs::path file = root / "misses.txt", precious = root / "precious.txt";
    if (!child) {
      fs::create_directories(root);
      std::ofstream(precious) << "the user's";
      plant(h, file, precious);
      ::setenv("KVBE_I18N_MISSES", file.c_str(), 1);
      ::setenv("PM_TEST_OWN_MISSES", "1", 1);
    }
    EXPECT_EXIT(
        {
          record_translation_miss("Zorbulate the frame");
          std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    if (child) continue;
    EXPECT_EQ(slurp(precious), "the user's");
    const fs::file_type now = fs::symlink_status(file).type();
    switch (h) {
      case Hostile::Nothing:
        EXPECT_EQ(slurp(file), "\"Zorbulate the frame\"\n");
        break;
      case Hostile::HardLink:
        EXPECT_EQ(fs::hard_link_count(precious), 2u);
        break;
      case Hostile::Huge:
        EXPECT_EQ(now, fs::file_type::regular);
        EXPECT_EQ(fs::file_size(file), std::uintmax_t{1} << 30);
        break;
      case Hostile::UserLink:
      case Hostile::ZeroLink:
        EXPECT_EQ(now, fs::file_type::symlink);
        break;
      case Hostile::Fifo:
        EXPECT_EQ(now, fs::file_type::fifo);
        break;
      case Hostile::Folder:
        EXPECT_EQ(slurp(file / "inside"), "kept");
        break;
      case Hostile::LinkAbove:
      case Hostile::LinkTwoAbove:
        break;
    }
  }
  ::unsetenv("KVBE_I18N_MISSES");
  ::unsetenv("PM_TEST_OWN_MISSES");
}

// The program itself, with a hard link to a file of the user's at each name
// a start writes (the log, both settings files, the start-up report): a
// start that runs and ends, and one whose window cannot open, leave the
// user's file as it was, and the log is written all the same.
TEST_F(OwnFiles, AStartLeavesAHardLinkedFileOfTheUsersAsItWas) {
  const struct {
    const char* what;
    const char* driver;
  } starts[] = {{"a start that runs and ends", "offscreen"},
                {"a start whose window cannot open", "no-such-driver"}};
  for (const auto& start : starts) {
    SCOPED_TRACE(start.what);
    const fs::path root = base_ / start.driver;
    const fs::path own = root / "Kestrova Dive Ridider";
    const fs::path precious = root / "home" / "precious.txt";
    const fs::path report = root /
                            cat("Kestrova-Book-Edition-", static_cast<unsigned long long>(::geteuid())) /
                            "Kestrova-Book-Edition-startup-error.txt";
    const fs::path names[] = {own / "Logs" / "startup.log", own / "ui.json", own / "prefs.json", report};
    fs::create_directories(precious.parent_path());
    std::ofstream(precious) << "the user's";
    for (const fs::path& name : names) {
      fs::create_directories(name.parent_path());
      fs::create_hard_link(precious, name);
    }
    fs::permissions(report.parent_path(), fs::perms::owner_all, fs::perm_options::replace);
    std::vector<std::string> env = {"APPDATA=" + root.string(), "TMPDIR=" + root.string(),
                                    "HOME=" + root.string(),    cat("SDL_VIDEODRIVER=", start.driver),
                                    "PATH=/nonexistent",        "LP_NUM_THREADS=2"};
    std::vector<char*> cenv;
    for (std::string& e : env) cenv.push_back(e.data());
    cenv.push_back(nullptr);
    std::string program = PM_KESTROVA, control = "--control";
    std::string port = cat(platform::LoopbackListener::bind(0).value().port());
    char* argv[] = {program.data(), control.data(), port.data(), nullptr};
    const fs::path err = root / "err.txt";
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    ASSERT_EQ(::posix_spawn(&pid, argv[0], &fa, nullptr, argv, cenv.data()), 0);
    posix_spawn_file_actions_destroy(&fa);
    // Running once it listens; then asked to end, as a user closing it is.
    int status = 0;
    bool ended = false;
    for (int i = 0; i < 1200 && !ended; ++i) {
      ended = ::waitpid(pid, &status, WNOHANG) == pid;
      if (!ended && slurp(err).find("listening on") != std::string::npos) {
        ::kill(pid, SIGTERM);
        ended = ::waitpid(pid, &status, 0) == pid;
      }
      if (!ended) ::usleep(50'000);
    }
    if (!ended) {
      ::kill(pid, SIGKILL);
      (void)::waitpid(pid, &status, 0);
      FAIL() << "the program neither listened nor ended within a minute: " << slurp(err);
    }
    ASSERT_TRUE(WIFEXITED(status)) << slurp(err);
    EXPECT_EQ(WEXITSTATUS(status), std::string_view(start.driver) == "offscreen" ? 0 : 1) << slurp(err);
    EXPECT_EQ(slurp(precious), "the user's");
    EXPECT_NE(slurp(names[0]).find("Starting application"), std::string::npos);
    EXPECT_EQ(slurp(names[0]).find("the user's"), std::string::npos);
  }
}

// One request over the program's control socket; its answer line.
std::string answer_line(platform::LoopbackSocket& socket);
std::string ask(platform::LoopbackSocket& socket, const std::string& request) {
  if (!socket.write_all(request + "\n")) return {};
  return answer_line(socket);
}
// The next answer line.
std::string answer_line(platform::LoopbackSocket& socket) {
  std::string got;
  char buf[4096];
  while (got.find('\n') == std::string::npos) {
    auto n = socket.read(std::span<char>(buf, sizeof buf));
    if (!n || *n == 0) break;
    got.append(buf, *n);
  }
  return got.substr(0, got.find('\n'));
}

// The program itself, started with a control port, its state in `state`
// and its other folders in `root`; what it says goes to `err`. No pid when
// it could not be started.
struct Started {
  pid_t pid = -1;
  std::uint16_t port = 0;
};
Started start_program(const fs::path& state, const fs::path& root, const fs::path& err) {
  std::vector<std::string> env = {"XDG_STATE_HOME=" + state.string(),
                                  "XDG_CONFIG_HOME=" + (root / "config").string(),
                                  "HOME=" + root.string(),
                                  "TMPDIR=" + root.string(),
                                  "SDL_VIDEODRIVER=offscreen",
                                  "PATH=/nonexistent",
                                  "LP_NUM_THREADS=2"};
  std::vector<char*> cenv;
  for (std::string& e : env) cenv.push_back(e.data());
  cenv.push_back(nullptr);
  Started out;
  {
    auto listener = platform::LoopbackListener::bind(0);
    if (!listener) return out;
    out.port = listener->port();
  }
  std::string program = PM_KESTROVA, control = "--control", port_text = cat(out.port);
  char* argv[] = {program.data(), control.data(), port_text.data(), nullptr};
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  if (::posix_spawn(&out.pid, argv[0], &fa, nullptr, argv, cenv.data()) != 0) out.pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  return out;
}
// Whether the program said it listens, within a minute.
bool listening(const fs::path& err) {
  for (int i = 0; i < 1200; ++i) {
    if (slurp(err).find("listening on") != std::string::npos) return true;
    ::usleep(50'000);
  }
  return false;
}

// The program itself, with a link at each private folder of its state (the
// log's folder, the program's folder, "Pressmere", its "Recovery") leading
// to a folder of the user's that holds files under the names the program
// uses there (a long log, a half-written copy of a gone process, a mark, a
// copy with a description, a note naming a file of the user's): a start, a
// recovery copy and a quit leave every file and folder of the user's as it
// was, bytes and mode, and the start names what it passed over. With the
// state folder itself a link, the program starts and keeps its copies where
// the link leads.
TEST_F(OwnFiles, AStartPassesOverAPrivateFolderThatIsALink) {
  const std::string log_lines = [] {
    std::string text;
    while (text.size() < (std::size_t{3} << 19)) text += "a line of the user's own log\n";
    return text;
  }();
  const std::vector<std::pair<std::string, std::string>> recovery_names = {
      {"1.tmp", "the user's"},
      {"2.pressmere.part-2999999-1-0", "the user's"},
      {"3.unsaved", R"({"title":"Mine"})"},
      {"4.pressmere", "the user's document"},
      {"4.json", R"({"path":null,"saved":5,"title":"Mine"})"}};
  const struct Case {
    const char* what;
    std::string linked;  // below the state folder; empty: the state folder itself
    bool copies_kept;    // the recovery copy is written
  } cases[] = {
      {"the log's folder a link", "Kestrova Dive Ridider/Logs", true},
      {"the program's folder a link", "Kestrova Dive Ridider", true},
      {"Pressmere a link", "Pressmere", false},
      {"Pressmere/Recovery a link", "Pressmere/Recovery", false},
      {"the state folder itself a link", "", true},
  };
  std::size_t cell = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path root = base_ / cat("linked-", cell++);
    const fs::path state = root / "state", home = root / "home", kept = home / "kept";
    // The user's files: what the link leads to, and a file of theirs a note names.
    const fs::path work_file = home / "work" / "doc.pressmere.part-2999999-1-0";
    fs::create_directories(work_file.parent_path());
    std::ofstream(work_file) << "the user's half-saved document";
    auto put = [&](const fs::path& file, const std::string& bytes) {
      fs::create_directories(file.parent_path());
      std::ofstream(file, std::ios::binary) << bytes;
    };
    if (c.linked == "Kestrova Dive Ridider/Logs") put(kept / "startup.log", log_lines);
    if (c.linked == "Kestrova Dive Ridider") put(kept / "Logs" / "startup.log", log_lines);
    const fs::path recovery_in = c.linked == "Pressmere" ? kept / "Recovery" : kept;
    if (c.linked.starts_with("Pressmere"))
      for (const auto& [name, bytes] : recovery_names) put(recovery_in / name, bytes);
    if (c.linked == "Pressmere")
      put(kept / "Saving" / "2999999-1-0123456789abcdef.saving", work_file.string());
    fs::create_directories(kept);
    for (const auto& e : fs::recursive_directory_iterator(home))
      ::chmod(e.path().c_str(), e.is_directory() ? 0755 : 0644);
    ::chmod(home.c_str(), 0755);
    if (c.linked.empty()) {
      fs::create_directories(root);
      fs::create_directory_symlink(kept, state);
    } else {
      fs::create_directories((state / c.linked).parent_path());
      fs::create_directory_symlink(kept, state / c.linked);
    }
    const auto before = snapshot(home);

    const fs::path err = root / "err.txt";
    const auto [pid, port] = start_program(state, root, err);
    ASSERT_GT(pid, 0);
    const bool listens = listening(err);
    std::string saved;
    if (listens) {
      auto socket = platform::connect_loopback(port);
      ASSERT_TRUE(socket.has_value());
      ask(*socket, R"({"method":"command","params":{"command":"file.new","params":{"preset":"A4"}}})");
      ask(*socket,
          R"({"method":"command","params":{"command":"frame.create","params":{"rect":[72,72,400,300],"content":"text","text":"Unsaved words"}}})");
      saved = ask(*socket, R"({"method":"command","params":{"command":"file.recovery.save"}})");
    }
    // The quit: the signal's path keeps the unsaved work as a close would.
    ::kill(pid, SIGTERM);
    int status = 0;
    bool ended = false;
    for (int i = 0; i < 400 && !ended; ++i) {
      ended = ::waitpid(pid, &status, WNOHANG) == pid;
      if (!ended) ::usleep(50'000);
    }
    if (!ended) {
      ::kill(pid, SIGKILL);
      (void)::waitpid(pid, &status, 0);
    }
    const std::string said = slurp(err);
    ASSERT_TRUE(listens) << said;
    EXPECT_TRUE(ended && WIFEXITED(status) && WEXITSTATUS(status) == 0) << said;
    EXPECT_EQ(saved.find(R"("saved":1)") != std::string::npos, c.copies_kept) << saved;
    if (c.linked.empty()) {
      // The user's own place for the state: the program's folders are made there.
      bool copy = false;
      for (const auto& e : fs::directory_iterator(kept / "Pressmere" / "Recovery"))
        copy = copy || e.path().extension() == ".pressmere";
      EXPECT_TRUE(copy);
      EXPECT_NE(slurp(kept / "Kestrova Dive Ridider" / "Logs" / "startup.log").find("Starting application"),
                std::string::npos);
      EXPECT_EQ(said.find("passed over"), std::string::npos) << said;
      continue;
    }
    EXPECT_EQ(snapshot(home), before);
    EXPECT_NE(said.find(cat("passed over the ",
                            c.linked.ends_with("Logs") || c.linked == "Kestrova Dive Ridider"
                                ? "start-up log's folder: "
                                : "program's folder: ",
                            (state / c.linked).string(), ": is a symbolic link")),
              std::string::npos)
        << said;
  }
}

// A second process that exchanges `a` (a folder of the program's) with `b`
// (a link to a folder of the user's) in one step, back and forth, until it
// is stopped: what the program checked may be the one, and what it writes
// through the other.
class Exchanger {
 public:
  Exchanger(fs::path a, fs::path b) : a_(std::move(a)), b_(std::move(b)) {
    pid_ = ::fork();
    if (pid_ == 0) {
      // Bounded even if never stopped.
      for (long i = 0; i < 20'000'000; ++i)
        if (::renameat2(AT_FDCWD, a_.c_str(), AT_FDCWD, b_.c_str(), RENAME_EXCHANGE) != 0) ::_exit(1);
      ::_exit(0);
    }
  }
  // Stops it, with the folder back at its name.
  ~Exchanger() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      (void)::waitpid(pid_, nullptr, 0);
    }
    if (fs::is_symlink(fs::symlink_status(a_)))
      (void)::renameat2(AT_FDCWD, a_.c_str(), AT_FDCWD, b_.c_str(), RENAME_EXCHANGE);
  }
  Exchanger(const Exchanger&) = delete;
  Exchanger& operator=(const Exchanger&) = delete;

 private:
  fs::path a_, b_;
  pid_t pid_ = -1;
};

// The settings folder and the user's own folder of the temporary area,
// each exchanged for a link to a folder of the user's while the program
// uses it, round after round: what the program opened is what it writes
// in, so the user's folder never changes (no file replaced, none added,
// no temporary file left), and the settings read at the start are written
// where they were read.
TEST_F(OwnFiles, AFolderExchangedForALinkWhileInUseIsNeverWrittenThrough) {
  constexpr int kRounds = 150;
  // What each round writes, told apart from what it was read from.
  constexpr int kWritten = 1000;
  const fs::path root = base_ / "exchanged", users = root / "users";
  fs::create_directories(users);
  std::ofstream(users / "prefs.json") << R"({"theme": "dark"})";
  std::ofstream(users / "ui.json") << R"({"width": 800})";
  const auto users_before = snapshot(users);

  // The settings folder: read while it is the program's, written at exit.
  const fs::path own = root / "config" / "Kestrova Dive Ridider", own_link = root / "config" / "swap";
  fs::create_directories(own);
  fs::create_directory_symlink(users, own_link);
  int written_where_read = 0;
  for (int round = 0; round < kRounds; ++round) {
    std::ofstream(own / "prefs.json") << own_settings_text(R"({"polygonSides": 7})", "prefs.json");
    // Half the rounds read the folder while it is exchanged too: the start
    // may then have opened the user's folder through the link, and finds
    // no file of the program's there.
    const bool read_in_race = round % 2 == 1;
    SettingsFile f{own / "prefs.json", prefs_keys()};
    std::optional<Result<void>> stored;
    {
      std::optional<Exchanger> exchanging;
      if (read_in_race) exchanging.emplace(own, own_link);
      const bool read = load_settings<Prefs>(f, read_prefs).has_value();
      if (!read_in_race) {
        ASSERT_TRUE(read);
      }
      if (!exchanging) exchanging.emplace(own, own_link);
      stored = store_settings(f, cat(R"({"polygonSides": )", kWritten + round, "}"));
    }
    ASSERT_EQ(snapshot(users), users_before) << "round " << round;
    const bool written_here =
        slurp(own / "prefs.json").find(cat(R"("polygonSides": )", kWritten + round)) != std::string::npos;
    // Written, then where it was read; refused only where the user's
    // folder was what the start opened.
    EXPECT_EQ(stored->has_value(), written_here) << "round " << round;
    if (!written_here) {
      EXPECT_TRUE(read_in_race && f.foreign) << "round " << round;
    }
    written_where_read += written_here;
  }
  EXPECT_GE(written_where_read, kRounds / 2);

  // The picture copy of links.editTarget for a document never saved.
  ::setenv("TMPDIR", root.c_str(), 1);
  auto temp = platform::open_private_temp_folder("Kestrova images");
  ASSERT_TRUE(temp.has_value());
  const fs::path images = (*temp)->path(), images_link = root / "images-swap";
  temp = Err(Error("closed"));
  fs::create_directory_symlink(users, images_link);
  Engine engine = engine_new();
  Document doc;
  Asset a;
  a.id = issue_id(doc);
  a.name = "cover.png";
  a.mime = "image/png";
  const std::string png = "\x89PNG\r\n\x1a\n the copy's bytes";
  a.bytes = share(Bytes(png.begin(), png.end()));
  const Id asset = a.id;
  doc.assets[a.id] = share(std::move(a));
  add_document(engine, doc_slot_new(std::move(doc)));
  int copied = 0;
  for (int round = 0; round < kRounds; ++round) {
    {
      const Exchanger exchanging(images, images_link);
      auto edited =
          run_command(engine, "links.editTarget", json::parse(cat(R"({"asset": )", asset, "}")).value());
      if (edited) {
        ++copied;
        ASSERT_TRUE(run_command(engine, "edit.undo", json::Object{}).has_value());
      }
    }
    ASSERT_EQ(snapshot(users), users_before) << "round " << round;
    for (const auto& e : fs::directory_iterator(images)) fs::remove(e.path());
  }
  // Refused only where the walk found the link.
  EXPECT_GT(copied, 0);
}

// Two programs save their unsaved documents (the same number in each) into
// one folder at the same moment, round after round: a copy takes its name
// only where nothing stands at the rename, so one of them is refused with
// the other session's copies named, and no answer says saved while its copy
// is gone.
TEST_F(OwnFiles, TwoProgramsSavingIntoOneFolderAtOnceKeepEachCopy) {
  constexpr int kRounds = 25;
  struct Running {
    Started started;
    fs::path err;
  };
  std::vector<Running> programs;
  // Each stopped whatever the test's end.
  struct Stopper {
    std::vector<Running>& programs;
    ~Stopper() {
      for (const Running& r : programs) {
        ::kill(r.started.pid, SIGKILL);
        (void)::waitpid(r.started.pid, nullptr, 0);
      }
    }
  } stopper{programs};
  for (const char* name : {"one", "two"}) {
    const fs::path root = base_ / cat("session-", name);
    fs::create_directories(root);
    Running r{start_program(root / "state", root, root / "err.txt"), root / "err.txt"};
    ASSERT_GT(r.started.pid, 0);
    programs.push_back(r);
  }
  std::vector<platform::LoopbackSocket> sockets;
  for (const Running& r : programs) {
    ASSERT_TRUE(listening(r.err)) << slurp(r.err);
    auto socket = platform::connect_loopback(r.started.port);
    ASSERT_TRUE(socket.has_value());
    sockets.push_back(std::move(*socket));
  }
  for (std::size_t i = 0; i < sockets.size(); ++i) {
    ask(sockets[i], R"({"method":"command","params":{"command":"file.new","params":{"preset":"A4"}}})");
    ask(sockets[i],
        cat(R"({"method":"command","params":{"command":"frame.create","params":{"rect":[72,72,400,300],"content":"text","text":"Words of session )",
            i, R"("}}})"));
  }
  int refused = 0;
  for (int round = 0; round < kRounds; ++round) {
    const fs::path folder = base_ / cat("shared-", round);
    const std::string request =
        cat(R"({"method":"command","params":{"command":"file.recovery.save","params":{"dir":)",
            json::to_compact(json::Value(utf8_from_path(folder))), "}}}\n");
    // Both asked before either answer is read.
    for (platform::LoopbackSocket& socket : sockets) ASSERT_TRUE(socket.write_all(request));
    int saved = 0;
    for (platform::LoopbackSocket& socket : sockets) {
      const std::string answer = answer_line(socket);
      if (answer.find(R"("saved":1)") != std::string::npos) {
        ++saved;
      } else {
        EXPECT_NE(answer.find("holds the recovery copies of another session"), std::string::npos) << answer;
        ++refused;
      }
    }
    // Every copy answered saved is there, under its own description.
    std::set<std::string> writers;
    for (const auto& e : fs::directory_iterator(folder))
      if (e.path().extension() == ".json")
        if (auto d = json::parse(slurp(e.path())); d && d->is_object())
          if (auto w = d->as_object().find("writer"); w != d->as_object().end() && w->second.is_string())
            writers.insert(w->second.as_string());
    EXPECT_EQ(saved, 1) << "round " << round;
    EXPECT_EQ(static_cast<int>(writers.size()), saved) << "round " << round;
  }
  EXPECT_EQ(refused, kRounds);
}

// ---------------------------------------------------------------------------
// Free names and files of the program's own: every site that decides a name
// is free asks `platform::name_is_free` and makes the file with
// `platform::write_new_file`; every settings file is judged by the
// program's own key. Planted at each: what a stand-in mistook.

enum class Planted { Nothing, DanglingLink, LinkToEqualFile, Folder, UsersJson };
const char* name_of(Planted p) {
  switch (p) {
    case Planted::Nothing:
      return "nothing";
    case Planted::DanglingLink:
      return "a link that leads nowhere";
    case Planted::LinkToEqualFile:
      return "a link to a file of the user's holding the same bytes";
    case Planted::Folder:
      return "a folder";
    case Planted::UsersJson:
      return "another program's JSON";
  }
  return "";
}

struct FreeSite {
  const char* what;
  // The name the site takes when it is free, in `dir`.
  std::string name;
  // The write into `dir`: the path it wrote, or what it said.
  std::function<Result<fs::path>(const fs::path& dir, std::string_view bytes)> write;
  // The site may answer the taken name with the next one ("name (2).png").
  bool numbers = false;
};

Result<fs::path> as_result(const Result<fs::path, CommandError>& r) {
  if (r) return *r;
  return Err(fmt_command_error(r.error()));
}

std::vector<FreeSite> free_sites() {
  return {
      {"links.copyTo", "cover.png",
       [](const fs::path& dir, std::string_view bytes) -> Result<fs::path> {
         Document doc;
         Asset a;
         a.id = issue_id(doc);
         a.name = "cover.png";
         a.mime = "image/png";
         a.bytes = share(Bytes(bytes.begin(), bytes.end()));
         doc.assets[a.id] = share(std::move(a));
         auto copied = copy_links(doc, dir, std::nullopt);
         if (!copied) return Err(fmt_command_error(copied.error()));
         if (copied->files.size() != 1) return Err(std::string("copied nothing"));
         return copied->files.front();
       },
       true},
      {"links.copyTo, the numbered name", "cover (2).png",
       [](const fs::path& dir, std::string_view bytes) -> Result<fs::path> {
         // The name itself holds another picture of the user's.
         std::ofstream(dir / "cover.png") << "the user's other picture";
         Document doc;
         Asset a;
         a.id = issue_id(doc);
         a.name = "cover.png";
         a.mime = "image/png";
         a.bytes = share(Bytes(bytes.begin(), bytes.end()));
         doc.assets[a.id] = share(std::move(a));
         auto copied = copy_links(doc, dir, std::nullopt);
         if (!copied) return Err(fmt_command_error(copied.error()));
         return copied->files.front();
       },
       true},
      {"links.editTarget's copy", "cover.png",
       [](const fs::path& dir, std::string_view bytes) {
         return as_result(extract_link_for_editing(dir, "cover.png", Bytes(bytes.begin(), bytes.end())));
       },
       true},
      {"book.new", "new.book",
       [](const fs::path& dir, std::string_view) -> Result<fs::path> {
         Engine engine = engine_new();
         auto made = run_command(
             engine, "book.new",
             json::parse(
                 cat(R"({"path": )", json::to_compact(json::Value(utf8_from_path(dir / "new.book"))), "}"))
                 .value());
         if (!made) return Err(fmt_command_error(made.error()));
         return dir / "new.book";
       }},
      {"file.package's folder", "package",
       [](const fs::path& dir, std::string_view) -> Result<fs::path> {
         Engine engine = engine_new();
         add_document(engine, doc_slot_new(Document{}));
         auto made =
             run_command(engine, "file.package",
                         json::parse(cat(R"({"idml": false, "dir": )",
                                         json::to_compact(json::Value(utf8_from_path(dir / "package"))), "}"))
                             .value());
         if (!made) return Err(fmt_command_error(made.error()));
         return dir / "package";
       }},
      {"an unreadable settings file set aside", "prefs.json.unreadable",
       [](const fs::path& dir, std::string_view) -> Result<fs::path> {
         std::ofstream(dir / "prefs.json") << R"({"polygonSides": "six"})";
         SettingsFile f{dir / "prefs.json", {"polygonSides"}};
         (void)read_settings_bytes(f);
         f.unreadable = true;  // what the reader says of "six"
         if (auto stored = store_settings(f, "{}"); !stored) return Err(stored.error().message);
         for (const char* kept : {"prefs.json.unreadable", "prefs.json.unreadable-2"})
           if (fs::is_regular_file(fs::symlink_status(dir / kept)) &&
               slurp(dir / kept) == R"({"polygonSides": "six"})")
             return dir / kept;
         return Err(std::string("not set aside"));
       },
       true},
  };
}

// Each site × each thing planted at the name it takes: nothing is created
// where a link leads, nothing planted is written through or replaced, and
// the site either took another name or said why it wrote nothing.
TEST_F(OwnFiles, EverySiteTakesOnlyAFreeName) {
  const std::string bytes = "\x89PNG\r\n\x1a\n the copy's bytes";
  std::size_t cell = 0;
  for (const FreeSite& site : free_sites()) {
    for (const Planted p :
         {Planted::Nothing, Planted::DanglingLink, Planted::LinkToEqualFile, Planted::Folder}) {
      SCOPED_TRACE(cat(site.what, " × ", name_of(p)));
      const fs::path root = base_ / cat("free-", cell++), dir = root / "dir", outside = root / "outside";
      fs::create_directories(dir);
      fs::create_directories(outside);
      const fs::path at = dir / site.name, lead = outside / "planted-target";
      switch (p) {
        case Planted::DanglingLink:
          fs::create_symlink(lead, at);
          break;
        case Planted::LinkToEqualFile:
          std::ofstream(lead, std::ios::binary) << bytes;
          fs::create_symlink(lead, at);
          break;
        case Planted::Folder:
          fs::create_directories(at / "inside");
          break;
        default:
          break;
      }
      const auto wrote = site.write(dir, bytes);
      if (p == Planted::Nothing) {
        ASSERT_TRUE(wrote.has_value()) << wrote.error().message;
        EXPECT_EQ(*wrote, at);
        continue;
      }
      // What was planted is as it was, and nothing appeared where it leads.
      if (p == Planted::Folder) {
        EXPECT_TRUE(fs::is_directory(fs::symlink_status(at / "inside")));
      } else {
        EXPECT_EQ(fs::read_symlink(at), lead);
      }
      if (p == Planted::DanglingLink) {
        EXPECT_FALSE(fs::exists(fs::symlink_status(lead)));
      }
      if (p == Planted::LinkToEqualFile) {
        EXPECT_EQ(slurp(lead), bytes);
      }
      EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator()),
                p == Planted::LinkToEqualFile ? 1 : 0);
      if (wrote) {
        EXPECT_TRUE(site.numbers) << "wrote at " << utf8_from_path(*wrote);
        EXPECT_NE(*wrote, at);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(*wrote))) << utf8_from_path(*wrote);
      } else {
        EXPECT_FALSE(wrote.error().message.empty());
      }
    }
  }
}

// ui.json, prefs.json and window.json holding another program's JSON: in
// the program's own folder, reached through no link, the file is the
// program's (its unknown keys skipped, the file written at exit); behind a
// link at its name or at the settings folder it is neither read, written
// over nor moved, and the store says so.
TEST_F(OwnFiles, NoSettingsFileOfAnotherProgramIsWritten) {
  const std::string theirs = R"({"theme": "dark", "width": 800, "rulers": true})";
  enum class Reached { Plainly, FileLink, FolderLink };
  std::size_t cell = 0;
  for (const char* name : {"ui.json", "prefs.json", "window.json"}) {
    for (const Reached how : {Reached::Plainly, Reached::FileLink, Reached::FolderLink}) {
      SCOPED_TRACE(cat(name, how == Reached::Plainly    ? " at its name"
                             : how == Reached::FileLink ? " behind a link at its name"
                                                        : " in a settings folder that is a link"));
      const fs::path root = base_ / cat("settings-", cell++), dir = root / "settings";
      fs::create_directories(root / "home");
      if (how == Reached::FolderLink)
        fs::create_directory_symlink(root / "home", dir);
      else
        fs::create_directories(dir);
      const fs::path held = how == Reached::FileLink ? root / "home" / name : dir / name;
      std::ofstream(held) << theirs;
      if (how == Reached::FileLink) fs::create_symlink(held, dir / name);
      // The keys are the record's own, as the program gives them.
      SettingsFile f{dir / name, std::string_view(name) == "ui.json"      ? ui_state_keys()
                                 : std::string_view(name) == "prefs.json" ? prefs_keys()
                                                                          : window_place_keys()};
      const bool read = read_settings_bytes(f).has_value();
      const auto stored = store_settings(f, R"({"x": 1})");
      if (how == Reached::Plainly) {
        EXPECT_TRUE(read);
        EXPECT_FALSE(f.foreign);
        ASSERT_TRUE(stored.has_value()) << stored.error().message;
        EXPECT_EQ(slurp(held), own_settings_text(R"({"x": 1})", name));
        continue;
      }
      EXPECT_FALSE(read);
      EXPECT_TRUE(f.foreign);
      ASSERT_FALSE(stored.has_value());
      EXPECT_NE(stored.error().message.find("left in place"), std::string::npos) << stored.error().message;
      EXPECT_EQ(slurp(held), theirs);
      EXPECT_EQ(std::distance(fs::directory_iterator(held.parent_path()), fs::directory_iterator()), 1);
    }
  }
}

// Every call in src/ that creates, writes, renames, links, changes the mode
// of or deletes a file or a folder, and every one that starts a program, by
// file: a new one without a row here (and in the table above, when the
// program names its file) fails. The user's own files (a save or export to
// a path the user chose) go through `write_file_replacing` or
// `write_file_bytes`; what the program names goes through
// `write_own_file`, in a folder of its own.
TEST(OwnFilesSites, EveryWriteCallHasARow) {
  fs::path src;
  for (const fs::path& base : {fs::current_path(), fs::path(PM_TEST_SOURCE_DIR)})
    if (fs::is_directory(base / "src" / "platform")) {
      src = base / "src";
      break;
    }
  ASSERT_FALSE(src.empty());
  // A token counts where no letter, digit, '_' or '>' stands before it (so
  // `Strict<T>::open(` and `create_symlink(` are not `::open(` and
  // `symlink(`), but a member called through "->" counts; comments and
  // includes are passed over.
  const char* const calls[] = {
      // Opened or made for writing.
      "ofstream", "wofstream", "fstream", "wfstream", "fopen(", "_wfopen(", "freopen(", "_wfreopen(",
      "O_WRONLY", "O_RDWR", "O_CREAT", "O_TRUNC", "O_APPEND", "::open(", "openat(", "creat(", "CreateFileW",
      "CreateFile2", "memfd_create", "SDL_RWFromFile",
      // The program's own ways of writing.
      "write_file_synced(", "write_own_file(", "write_own_file_via(", "append_own_file(",
      "write_file_replacing(", "write_file_via(", "write_files_replacing(", "write_file_bytes(",
      // In a folder held open (`platform::Folder`), and the folders walked to.
      "write_own(", "write_own_via(", "append_own(", "remove_own(", "open_private_folder(",
      "open_named_folder(", "open_private_temp_folder(", "private_recovery_folder(", "write_new_file(",
      "rename_to_free_name(", "write_new(", "write_new_via(", "open_kept_folder(",
      // Renamed or deleted.
      "rename(", "renameat(", "MoveFile", "fs::remove(", "filesystem::remove(", "::remove(", "std::remove(",
      "remove_all(", "unlink(", "unlinkat(", "rmdir(", "DeleteFile", "RemoveDirectory",
      "remove_save_leftover(",
      // Copied or linked.
      "copy_file(", "fs::copy(", "filesystem::copy(", "CopyFile", "create_symlink(", "create_hard_link(",
      "create_directory_symlink(", "symlink(", "symlinkat(", "::link(", "linkat(", "CreateSymbolicLink",
      "CreateHardLink",
      // Its mode, owner, size or times changed.
      "fs::permissions(", "filesystem::permissions(", "chmod(", "fchmod(", "fchmodat(", "chown(", "fchown(",
      "lchown(", "resize_file(", "truncate(", "ftruncate(", "utimensat(", "futimens(",
      // Folders, pipes and temporary files made.
      "create_directories(", "create_directory(", "mkdir(", "mkdirat(", "_wmkdir(", "CreateDirectory",
      "make_private_folder(", "private_temp_folder(", "mkfifo(", "mknod(", "mkstemp(", "mkostemp(",
      "mkdtemp(", "tmpfile(", "tmpnam(", "mktemp(",
      // Programs started.
      "system(", "_wsystem(", "popen(", "_wpopen(", "posix_spawn(", "posix_spawnp(", "execv", "execl",
      "fork(", "vfork(", "CreateProcess", "ShellExecute", "run_program(", "start_program("};
  // file → calls, and what they do.
  const std::map<std::string, std::pair<int, const char*>> rows = {
      // The one way for the files the program names (the table above).
      {"platform/regular_file.h",
       {6,
        "write_own_file and its forms, the log's append, a save's leftover removed; a new file at a free "
        "name, a rename to a free name"}},
      {"platform/regular_file_posix.cpp",
       {38,
        "reads opened O_RDONLY; write_own_file: a new temporary file, renamed over, removed when the rename "
        "fails; the log's append reads then writes through write_own_file; the record's append: its folder "
        "opened read-only and held, the file judged read O_RDONLY, a new temporary file there exchanged with "
        "it or taking a free name, removed when that fails, and the file judged removed once exchanged (or "
        "given its name back); a leftover removed through no "
        "link; the same relative to a held folder (the *at calls), and a regular file there removed; "
        "write_new_file (O_EXCL, O_NOFOLLOW), removed only when it made it; rename_to_free_name "
        "(RENAME_NOREPLACE, else link then unlink), the same relative to a held folder, and a new file there "
        "taking its "
        "name only where none stands"}},
      {"platform/regular_file_win.cpp", {16, "the same on Windows"}},
      {"platform/synced_file.h", {1, "a new file only (O_EXCL, O_NOFOLLOW), synced"}},
      {"platform/synced_file_posix.cpp", {5, "the same; the folder opened read-only to sync it"}},
      {"platform/synced_file_win.cpp", {2, "the same on Windows (CREATE_NEW)"}},
      {"platform/private_dir.h",
       {12,
        "the private folders walked to and held, and their files written, appended, renamed to a free name "
        "and "
        "removed in them; a folder the user keeps, opened once"}},
      {"platform/private_dir_posix.cpp",
       {19,
        "the walk: mkdirat 0700 step by step, each opened O_NOFOLLOW and checked, never given a new mode "
        "(but "
        "the temporary area's own folder, narrowed); a folder the caller names, made as named; the settings "
        "folder, made as named, opened once (a link at its name followed, and said)"}},
      {"platform/private_dir_win.cpp", {28, "the same on Windows, by path"}},
      {"app/settings/settings_store.cpp",
       {3,
        "ui.json, prefs.json, window.json: their folder, opened once and held, an unreadable file of the "
        "program's set aside at a free name, the new file, all in that folder"}},
      {"app/startup.cpp",
       {5,
        "startup.log in $XDG_STATE_HOME/<program>/Logs as walked to; the start-up report in the temporary "
        "area's private folder; zenity, its text one argument"}},
      {"engine/recovery.cpp",
       {19,
        "in $XDG_STATE_HOME/Pressmere/Recovery and Saving as walked to (or a folder the caller names): "
        "recovery copy and description, mark, note of a save; removed: a note of ours, its leftover, the "
        "program's own marks and half-written copies; a new entry's description and copy taken only where "
        "nothing stands"}},
      {"engine/recovery_entry.h", {1, "the session's own recovery folder, made for the user alone"}},
      {"engine/recovery_entry.cpp",
       {7,
        "an entry's files, each only when the program wrote it, the copy only as its description records "
        "it; a folder of the session's own, opened through no link"}},
      {"images/svg.cpp", {3, "the compiled-in fonts for SVG: memory, else the user's own temporary folder"}},
      {"ui/i18n/translate.cpp", {1, "texts without French, to the file KVBE_I18N_MISSES names (appended)"}},
      // The user's files: saves and exports to a path the user chose, through a
      // new temporary file beside it (a site above).
      {"engine/output_files.h", {4, "write_file_replacing and its forms"}},
      {"engine/output_files.cpp",
       {14, "the same: its temporary files (made O_EXCL), renamed over, removed when the write fails"}},
      {"platform/file_dialogs.h", {1, "write_file_bytes: an export the user names"}},
      {"platform/file_dialogs.cpp", {1, "the same"}},
      {"platform/host_files_posix.cpp", {4, "the same: a new temporary file, renamed over, removed if made"}},
      {"platform/host_files_win.cpp", {5, "the same on Windows"}},
      {"engine/cmd/book/book.cpp", {4, "a book and its export; a new book, at a free name only"}},
      {"engine/cmd/file/file_doc.cpp", {3, "saves"}},
      {"engine/cmd/file/snippets.cpp", {1, "a snippet export"}},
      {"engine/cmd/kestrova/folded.cpp", {1, "the folded PDF"}},
      {"engine/cmd/library/library.cpp", {1, "a library the user saves"}},
      {"engine/cmd/links/edit_original.cpp",
       {4,
        "a picture copy for editing, at a free name in a folder beside the document or the user's own, "
        "written "
        "in the folder opened"}},
      {"engine/cmd/output/output.cpp", {4, "exports"}},
      {"engine/cmd/output/package.cpp",
       {6, "a package, in the folder the user chose (refused unless empty)"}},
      {"engine/cmd/style/swatch_commands.cpp", {1, "a swatch exchange file"}},
      {"engine/cmd/xml/xml_commands.cpp", {1, "an XML export"}},
      {"ui/actions/file_actions.cpp", {1, "an export through the save dialog"}},
      {"ui/control/methods.cpp", {2, "the control client's named file, a page picture"}},
      {"ui/edition/folded_dialog.cpp", {1, "the folded PDF, through the save dialog"}},
      {"ui/edition/image_references.cpp", {1, "the picture references, through the save dialog"}},
      {"ui/export/export_flows.cpp", {1, "exports through the save dialog"}},
      // Programs, each given its arguments one by one: no shell reads them.
      {"platform/process.h", {1, "run_program"}},
      {"platform/process_posix.cpp", {2, "run_program: posix_spawnp with an argument list"}},
      {"platform/process_win.cpp", {1, "the same on Windows"}},
      {"platform/process_wait.h", {2, "start_program: a program the user waits on"}},
      {"platform/process_wait_posix.cpp", {2, "the same: posix_spawnp, its input /dev/null"}},
      {"platform/process_wait_win.cpp", {2, "the same on Windows"}},
      {"engine/cmd/output/print.cpp",
       {2, "lpstat, lp: the PDF on its input, options as their own arguments"}},
      {"images/decoder.cpp", {1, "the picture decoder, the program's own, under limits"}},
      {"ui/actions/edit_original.cpp", {1, "the user's editor for a picture"}},
      {"ui/shared/web_addresses.cpp", {1, "xdg-open for a checked web or mail address"}},
  };
  std::map<std::string, int> found;
  for (const auto& e : fs::recursive_directory_iterator(src)) {
    const std::string ext = e.path().extension().string();
    if (ext != ".cpp" && ext != ".h") continue;
    std::ifstream in(e.path());
    std::string line;
    while (std::getline(in, line)) {
      const auto first = line.find_first_not_of(" \t");
      if (first != std::string::npos &&
          (line.compare(first, 2, "//") == 0 || line.compare(first, 8, "#include") == 0))
        continue;
      for (const char* token : calls)
        for (auto at = line.find(token); at != std::string::npos; at = line.find(token, at + 1))
          if (at == 0 || (at >= 2 && line[at - 1] == '>' && line[at - 2] == '-') ||
              !(std::isalnum(static_cast<unsigned char>(line[at - 1])) || line[at - 1] == '_' ||
                line[at - 1] == '>')) {
            const std::string file = fs::relative(e.path(), src).generic_string();
            ++found[file];
            // A private folder is written in through what its walk opened:
            // the walks that hand back a path alone serve only a caller that
            // hands the path to another program, and none does now.
            if ((std::string_view(token) == "make_private_folder(" ||
                 std::string_view(token) == "private_temp_folder(") &&
                !file.starts_with("platform/"))
              ADD_FAILURE() << file << ": " << token
                            << " hands back a path; write through the folder it opened";
          }
    }
  }
  for (const auto& [file, count] : found) {
    auto row = rows.find(file);
    EXPECT_TRUE(row != rows.end() && row->second.first == count)
        << file << ": " << count
        << " write calls; give each a row (and a site above when the program names the file)";
  }
  for (const auto& [file, row] : rows) EXPECT_TRUE(found.contains(file)) << file << ": no write call left";
}

}  // namespace
}  // namespace pm
