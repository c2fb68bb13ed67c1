// The main job, side by side in one run: about 500 A4 pages of the PDF
// benchmark text placed with autoflow and exported to PDF in a fresh
// process (from process start to the PDF written; with the share of the
// input's words that pdftotext finds in the PDF), the same with
// LibreOffice converting the text file when `soffice` is installed, the
// in-process composition and export of 500 threaded pages from a cold
// composition cache, and the 1000-page book opened in a fresh process.
// Then the job a user waits for: generated prose, justified 11 on 13.2 pt
// inside 72 pt margins, placed and exported by the built program driven
// through --control (window on SDL's offscreen driver), by the engine alone
// in a fresh process, and by LibreOffice converting the same text and style
// as a flat ODT, interleaved round by round.
//
// "On two cores": taskset -c 0,1 ./main_job_bench (the children inherit it).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/json/writer.h"
#include "base/utf8.h"
#include "bench_book.h"
#include "bench_page.h"
#include "bench_text.h"
#include "compose/compose_cache.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_new.h"
#include "doc/edit/doc_pages.h"
#include "doc/text/story_ops.h"
#include "engine/engine.h"
#include "engine/runner.h"
#include "format/project.h"
#include "images/pixmap.h"
#include "pdf/export.h"
#include "platform/loopback.h"

namespace pm {
namespace {

namespace fs = std::filesystem;
using bench::kA4Height;
using bench::kA4Width;

constexpr const char* kPlaceChild = "--place-export-child";
constexpr const char* kOpenChild = "--cold-open-child";
constexpr const char* kProseChild = "--prose-child";
// Writes the book's project file, for profiling the cold-open child alone.
constexpr const char* kWriteBook = "--write-book";
// Writes the generated prose, for profiling the prose child alone.
constexpr const char* kWriteProse = "--write-prose";

// About 6,700 bytes fill an A4 page at 10 on 12 pt inside 36 pt margins.
constexpr std::size_t kTextBytes = 500 * 6700;

struct Scratch {
  fs::path dir;
  Scratch() {
    dir = fs::temp_directory_path() / ("pm_main_job_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

const Scratch& scratch() {
  static const Scratch s;
  return s;
}

const fs::path& text_file() {
  static const fs::path path = [] {
    const fs::path p = scratch().dir / "text.txt";
    std::ofstream(p, std::ios::binary) << bench::body_text(kTextBytes);
    return p;
  }();
  return path;
}

bool have_program(const char* name) {
  return std::system(("command -v " + std::string(name) + " > /dev/null 2>&1").c_str()) == 0;
}

// Runs this program again with `args`; the seconds from the spawn to the
// child's first line on standard output, and that line.
struct ChildRun {
  bool ok = false;
  double seconds = 0;
  std::string line;
};

ChildRun run_child(std::vector<std::string> args) {
  ChildRun out;
  std::string exe = "/proc/self/exe";
  std::vector<char*> argv{exe.data()};
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int pipefd[2];
  if (pipe(pipefd) != 0) return out;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipefd[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipefd[0]);
  pid_t pid = 0;
  const auto start = std::chrono::steady_clock::now();
  const int spawned = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipefd[1]);
  char buf[256];
  for (ssize_t n; (n = ::read(pipefd[0], buf, sizeof buf)) > 0;) {
    out.line.append(buf, static_cast<std::size_t>(n));
    if (out.line.find('\n') != std::string::npos) break;
  }
  out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ::close(pipefd[0]);
  int status = 0;
  out.ok = spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return out;
}

json::Value object(std::initializer_list<std::pair<const char*, json::Value>> members) {
  json::Object o;
  for (const auto& [k, v] : members) o.insert_or_assign(k, v);
  return json::Value(std::move(o));
}

// The user's steps: a new A4 document, the body style at 10 on 12 pt, the
// text file placed on page 1 with autoflow, the PDF exported. Prints the
// page count once the PDF is written.
int place_export_child(const char* text, const char* pdf) {
  Engine engine = engine_new();
  const auto step = [&](std::string_view id, json::Value args) {
    auto r = run_command(engine, id, std::move(args));
    if (!r) std::fprintf(stderr, "%.*s failed\n", static_cast<int>(id.size()), id.data());
    return r.has_value();
  };
  json::Value margins = object({{"top", 36.0}, {"bottom", 36.0}, {"inside", 36.0}, {"outside", 36.0}});
  if (!step("file.new", object({{"width", kA4Width}, {"height", kA4Height}, {"margins", margins}})) ||
      !step("style.paragraph.edit",
            object({{"name", "[Basic Paragraph]"},
                    {"chars", object({{"size", 10.0},
                                      {"leading", object({{"kind", "points"}, {"value", 12.0}})}})}})) ||
      !step("file.place", object({{"path", text}, {"page", 1u}, {"autoflow", true}})) ||
      !step("file.exportPdf", object({{"path", pdf}})))
    return 1;
  std::printf("%zu\n", document_page_count(*engine.active_slot()->document));
  std::fflush(stdout);
  std::_Exit(0);  // what a user waits for ends with the file written
}

std::map<std::string, std::size_t> word_counts(std::istream& in) {
  std::map<std::string, std::size_t> out;
  for (std::string word; in >> word;) ++out[word];
  return out;
}

// The share of the input's words (as whitespace splits them) that poppler's
// plain-text extraction of the PDF gives back, in percent; none without
// pdftotext. A hyphen the composer inserted comes out as a soft hyphen:
// the word goes on after the line break, as a reader of the text joins it.
std::optional<double> extracted_word_match(const fs::path& pdf) {
  if (!have_program("pdftotext")) return std::nullopt;
  const fs::path txt = scratch().dir / "extracted.txt";
  const std::string cmd = "pdftotext -raw -enc UTF-8 '" + pdf.string() + "' '" + txt.string() + "'";
  if (std::system(cmd.c_str()) != 0) return std::nullopt;
  std::ifstream input_file(text_file(), std::ios::binary), output_file(txt, std::ios::binary);
  const std::string extracted{std::istreambuf_iterator<char>(output_file), std::istreambuf_iterator<char>()};
  std::string joined;
  joined.reserve(extracted.size());
  for (std::size_t i = 0; i < extracted.size(); ++i) {
    if (extracted.compare(i, 2, "\u00AD") == 0) {
      i += 2;
      while (i < extracted.size() && std::isspace(static_cast<unsigned char>(extracted[i]))) ++i;
      --i;
      continue;
    }
    joined += extracted[i];
  }
  std::istringstream output_text(joined);
  const std::map<std::string, std::size_t> input = word_counts(input_file);
  const std::map<std::string, std::size_t> output = word_counts(output_text);
  std::size_t total = 0, found = 0;
  for (const auto& [word, n] : input) {
    total += n;
    const auto it = output.find(word);
    found += it == output.end() ? 0 : std::min(n, it->second);
  }
  return total == 0 ? 100.0 : 100.0 * static_cast<double>(found) / static_cast<double>(total);
}

void BM_PlaceAndExport500Pages_FreshProcess(benchmark::State& state) {
  const fs::path pdf = scratch().dir / "ours.pdf";
  double pages = 0;
  for (auto _ : state) {
    const ChildRun run = run_child({kPlaceChild, text_file().string(), pdf.string()});
    if (!run.ok) {
      state.SkipWithError("the child could not place and export the text");
      return;
    }
    pages = std::stod(run.line);
    state.SetIterationTime(run.seconds);
  }
  state.counters["pages"] = pages;
  state.counters["pdf_MB"] = static_cast<double>(fs::file_size(pdf)) / 1e6;
  if (const std::optional<double> match = extracted_word_match(pdf))
    state.counters["word_match_pct"] = *match;
}
BENCHMARK(BM_PlaceAndExport500Pages_FreshProcess)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

// LibreOffice converting the same text file (its own default page and
// style), from process start to the PDF written.
void BM_PlaceAndExport500Pages_LibreOffice(benchmark::State& state) {
  if (!have_program("soffice")) {
    state.SkipWithError("soffice is not installed (Debian package libreoffice-writer)");
    return;
  }
  const fs::path out = scratch().dir / "soffice";
  const fs::path profile = scratch().dir / "soffice-profile";
  const std::string cmd = "soffice -env:UserInstallation=file://" + profile.string() +
                          " --headless --convert-to pdf --outdir '" + out.string() + "' '" +
                          text_file().string() + "' > /dev/null 2>&1";
  (void)std::system(cmd.c_str());  // the first run sets up the profile
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (std::system(cmd.c_str()) != 0) {
      state.SkipWithError("soffice failed");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}
BENCHMARK(BM_PlaceAndExport500Pages_LibreOffice)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

// 500 A4 pages, each with a frame inside 36 pt margins threaded into one
// story that fills them (as pdf_bench): composition and export in process.
void BM_ComposeAndExport500Pages_InProcess(benchmark::State& state) {
  const Document doc = bench::threaded_a4_pages(500);
  pdf::PdfExportOptions options;
  options.fixedTime = 0;
  for (auto _ : state) {
    ComposeCache cache;
    auto r = pdf::export_pdf(doc, cache, options);
    if (!r) {
      state.SkipWithError(r.error().message().c_str());
      return;
    }
    benchmark::DoNotOptimize(r->bytes.data());
  }
  state.counters["workers"] = static_cast<double>(render_thread_count());
}
BENCHMARK(BM_ComposeAndExport500Pages_InProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The prose job: about 470 A4 pages of varied words at 11 on 13.2 pt,
// justified, inside 72 pt margins.
constexpr std::size_t kProseBytes = 2070000;
constexpr double kProseMargin = 72, kProseSize = 11, kProseLeading = 13.2;
constexpr const char* kProseFont = "Source Serif 4";

const fs::path& prose_file() {
  static const fs::path path = [] {
    const fs::path p = scratch().dir / "prose.txt";
    std::ofstream(p, std::ios::binary) << bench::prose_text(kProseBytes);
    return p;
  }();
  return path;
}

// The four steps as the automation protocol's command requests, in order.
std::vector<std::pair<std::string, json::Value>> prose_steps(const std::string& text,
                                                             const std::string& pdf) {
  json::Value margins = object(
      {{"top", kProseMargin}, {"bottom", kProseMargin}, {"inside", kProseMargin}, {"outside", kProseMargin}});
  json::Value style =
      object({{"name", "[Basic Paragraph]"},
              {"para", object({{"align", "leftJustified"}})},
              {"chars", object({{"fontFamily", kProseFont},
                                {"size", kProseSize},
                                {"leading", object({{"kind", "points"}, {"value", kProseLeading}})}})}});
  return {{"file.new", object({{"width", kA4Width}, {"height", kA4Height}, {"margins", margins}})},
          {"style.paragraph.edit", style},
          {"file.place", object({{"path", text}, {"page", 1u}, {"autoflow", true}})},
          {"file.exportPdf", object({{"path", pdf}})}};
}

// The engine alone: the same steps in a fresh process, no window, no server.
int prose_child(const char* text, const char* pdf) {
  Engine engine = engine_new();
  for (auto& [id, args] : prose_steps(text, pdf)) {
    const auto start = std::chrono::steady_clock::now();
    if (!run_command(engine, id, std::move(args))) {
      std::fprintf(stderr, "%s failed\n", id.c_str());
      return 1;
    }
    // Each step's seconds on standard error, for a look at where the time goes.
    std::fprintf(stderr, "%s %.3f s\n", id.c_str(),
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::printf("%zu\n", document_page_count(*engine.active_slot()->document));
  std::fflush(stdout);
  std::_Exit(0);
}

// The built program started with --control on a free port, its window on
// SDL's offscreen driver and its settings in the scratch folder, driven
// through the four steps: the seconds from the spawn to each reply, then
// from app.quit to the process gone.
struct ProgramRun {
  std::string error;
  double new_done = 0, pdf_written = 0, gone_after_quit = 0;
};

ProgramRun run_program(const std::string& text, const std::string& pdf) {
  ProgramRun out;
  std::uint16_t port = 0;
  if (auto l = platform::LoopbackListener::bind(0)) port = l->port();
  const fs::path home = scratch().dir / "home";
  fs::create_directories(home);
  // PM_BENCH_PROGRAM runs another build of the program (an earlier one, to compare).
  const char* program = std::getenv("PM_BENCH_PROGRAM");
  std::vector<std::string> args{program ? program : PM_KESTROVA, "--control", std::to_string(port)};
  std::vector<std::string> env{"HOME=" + home.string(),   "APPDATA=" + home.string(),
                               "TMPDIR=" + home.string(), "SDL_VIDEODRIVER=offscreen",
                               "PRESSMERE_NO_PREFS=1",    "LP_NUM_THREADS=2"};
  if (const char* path = std::getenv("PATH")) env.push_back(std::string("PATH=") + path);
  std::vector<char*> argv, envp;
  for (std::string& a : args) argv.push_back(a.data());
  for (std::string& e : env) envp.push_back(e.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const auto start = std::chrono::steady_clock::now();
  const auto since_start = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    out.error = "the program could not be started";
    return out;
  }
  // The port is bound before the window opens; until then a connection is refused.
  std::optional<platform::LoopbackSocket> socket;
  while (!socket && since_start() < 30) {
    if (auto s = platform::connect_loopback(port))
      socket = std::move(*s);
    else
      ::usleep(2000);
  }
  std::string pending;
  const auto reply = [&]() -> std::optional<std::string> {
    char buf[4096];
    for (;;) {
      if (const auto nl = pending.find('\n'); nl != std::string::npos) {
        std::string line = pending.substr(0, nl);
        pending.erase(0, nl + 1);
        return line;
      }
      auto n = socket->read(std::span<char>(buf, sizeof buf));
      if (!n || *n == 0) return std::nullopt;
      pending.append(buf, *n);
    }
  };
  int id = 0;
  auto steps = socket ? prose_steps(text, pdf) : decltype(prose_steps(text, pdf)){};
  for (auto& [command, params] : steps) {
    json::Value request = object({{"method", "command"},
                                  {"params", object({{"command", command}, {"params", std::move(params)}})},
                                  {"id", static_cast<double>(++id)}});
    (void)socket->write_all(json::to_compact(request) + "\n");
    const std::optional<std::string> answer = reply();
    if (!answer || answer->find("\"ok\":true") == std::string::npos) {
      out.error = command + " failed: " + answer.value_or("no reply");
      break;
    }
    if (command == "file.new") out.new_done = since_start();
    if (command == "file.exportPdf") out.pdf_written = since_start();
  }
  if (!socket) out.error = "the program's control port did not answer";
  const double quit_at = since_start();
  if (socket) {
    (void)socket->write_all(R"({"method":"app.quit","id":99})"
                            "\n");
    (void)reply();
  }
  int status = 0;
  if (out.error.empty() && waitpid(pid, &status, 0) == pid) {
    out.gone_after_quit = since_start() - quit_at;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) out.error = "the program did not exit cleanly";
  } else {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  return out;
}

std::string xml_escaped(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else
      out += c;
  }
  return out;
}

// The prose as a flat ODT: one paragraph style with the same font, size,
// leading, justification and hyphenation, an A4 page with 72 pt margins.
const fs::path& prose_fodt() {
  static const fs::path path = [] {
    const fs::path p = scratch().dir / "prose.fodt";
    std::ifstream in(prose_file(), std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::ofstream f(p, std::ios::binary);
    f << R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
<office:font-face-decls><style:font-face style:name="Source Serif 4" svg:font-family="'Source Serif 4'"/></office:font-face-decls>
<office:styles><style:style style:name="Standard" style:family="paragraph"><style:paragraph-properties fo:text-align="justify" fo:line-height="13.2pt" fo:margin-top="0pt" fo:margin-bottom="0pt"/><style:text-properties style:font-name="Source Serif 4" fo:font-size="11pt" fo:hyphenate="true" fo:language="en" fo:country="US"/></style:style></office:styles>
<office:automatic-styles><style:page-layout style:name="pm1"><style:page-layout-properties fo:page-width="595.276pt" fo:page-height="841.89pt" fo:margin-top="72pt" fo:margin-bottom="72pt" fo:margin-left="72pt" fo:margin-right="72pt"/></style:page-layout></office:automatic-styles>
<office:master-styles><style:master-page style:name="Standard" style:page-layout-name="pm1"/></office:master-styles>
<office:body><office:text>
)";
    for (std::size_t at = 0; at < text.size();) {
      std::size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      f << "<text:p text:style-name=\"Standard\">" << xml_escaped(std::string_view(text).substr(at, end - at))
        << "</text:p>\n";
      at = end + 1;
    }
    f << "</office:text></office:body></office:document>\n";
    return p;
  }();
  return path;
}

// LibreOffice sees the program's own fonts through a fontconfig file of
// its own.
std::string soffice_command(const fs::path& input, const fs::path& out_dir) {
  const fs::path conf = scratch().dir / "fonts.conf";
  if (!fs::exists(conf))
    std::ofstream(conf) << "<?xml version=\"1.0\"?>\n<fontconfig><include ignore_missing=\"yes\">"
                           "/etc/fonts/fonts.conf</include><dir>"
                        << PM_FONT_DIR << "</dir><cachedir>" << (scratch().dir / "fc").string()
                        << "</cachedir></fontconfig>\n";
  const fs::path profile = scratch().dir / "soffice-profile";
  return "FONTCONFIG_FILE='" + conf.string() + "' soffice -env:UserInstallation=file://" + profile.string() +
         " --headless --convert-to pdf --outdir '" + out_dir.string() + "' '" + input.string() +
         "' > /dev/null 2>&1";
}

// Round by round: the program through --control, the engine alone, then
// LibreOffice when it is installed. The iteration time is the program's,
// spawn to PDF written.
void BM_Prose_Program_Engine_LibreOffice(benchmark::State& state) {
  const fs::path ours = scratch().dir / "prose-program.pdf", engine_pdf = scratch().dir / "prose-engine.pdf";
  const bool soffice = have_program("soffice");
  const fs::path soffice_out = scratch().dir / "soffice-prose";
  if (soffice) (void)std::system(soffice_command(prose_fodt(), soffice_out).c_str());  // sets up its profile
  double program = 0, engine = 0, libreoffice = 0, started = 0, quit = 0, pages = 0;
  for (auto _ : state) {
    const ProgramRun run = run_program(prose_file().string(), ours.string());
    if (!run.error.empty()) {
      state.SkipWithError(run.error.c_str());
      return;
    }
    const ChildRun child = run_child({kProseChild, prose_file().string(), engine_pdf.string()});
    if (!child.ok) {
      state.SkipWithError("the engine child could not place and export the prose");
      return;
    }
    program += run.pdf_written;
    started += run.new_done;
    quit += run.gone_after_quit;
    engine += child.seconds;
    pages = std::stod(child.line);
    if (soffice) {
      const auto start = std::chrono::steady_clock::now();
      if (std::system(soffice_command(prose_fodt(), soffice_out).c_str()) != 0) {
        state.SkipWithError("soffice failed");
        return;
      }
      libreoffice += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.SetIterationTime(run.pdf_written);
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["pages"] = pages;
  state.counters["program_s"] = program / n;
  state.counters["file_new_done_s"] = started / n;
  state.counters["quit_to_gone_s"] = quit / n;
  state.counters["engine_child_s"] = engine / n;
  state.counters["program_over_engine"] = program / engine;
  state.counters["pdf_MB"] = static_cast<double>(fs::file_size(ours)) / 1e6;
  if (soffice) {
    state.counters["libreoffice_s"] = libreoffice / n;
    state.counters["libreoffice_over_program"] = libreoffice / program;
  }
}
BENCHMARK(BM_Prose_Program_Engine_LibreOffice)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The book opened in a fresh process: the child times read_project, as the
// project benchmark does.
int cold_open_child(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string bytes = ss.str();
  const auto start = std::chrono::steady_clock::now();
  auto d = read_project(bytes);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!d) {
    std::fprintf(stderr, "%s\n", d.error().message().c_str());
    return 1;
  }
  std::printf("%.9f\n", seconds);
  std::fflush(stdout);
  std::_Exit(0);
}

void BM_OpenBook_FreshProcess(benchmark::State& state) {
  const fs::path path = scratch().dir / "book.pressmere";
  const std::string bytes = *write_project(bench::book_document());
  std::ofstream(path, std::ios::binary) << bytes;
  for (auto _ : state) {
    const ChildRun run = run_child({kOpenChild, path.string()});
    if (!run.ok) {
      state.SkipWithError("the child process could not open the book");
      return;
    }
    state.SetIterationTime(std::stod(run.line));
  }
  state.counters["file_MB"] = static_cast<double>(bytes.size()) / (1 << 20);
}
BENCHMARK(BM_OpenBook_FreshProcess)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
}  // namespace pm

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], pm::kPlaceChild) == 0)
    return pm::place_export_child(argv[2], argv[3]);
  if (argc == 3 && std::strcmp(argv[1], pm::kOpenChild) == 0) return pm::cold_open_child(argv[2]);
  if (argc == 4 && std::strcmp(argv[1], pm::kProseChild) == 0) return pm::prose_child(argv[2], argv[3]);
  if (argc == 3 && std::strcmp(argv[1], pm::kWriteBook) == 0) {
    std::ofstream(argv[2], std::ios::binary) << *pm::write_project(pm::bench::book_document());
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], pm::kWriteProse) == 0) {
    std::ofstream(argv[2], std::ios::binary) << pm::bench::prose_text(pm::kProseBytes);
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
