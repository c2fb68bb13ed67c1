// The program's side of the decoding helper: finding it, one run per
// request under the limits, and the remembered answers about files.
#include "images/decoder.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <list>
#include <mutex>

#include "base/log.h"
#include "base/utf8.h"
#include "images/decoder_p.h"
#include "images/sniff.h"
#include "platform/dirs.h"
#include "platform/process.h"

namespace pm {

namespace {

constexpr std::string_view kLog = "pressmere_images::decoder";
constexpr const char* kHelperName = "kestrova-decoder";

std::atomic<std::int64_t> g_time_ms{2000};
std::atomic<std::uint64_t> g_memory{std::uint64_t{1} << 30};

bool is_executable_file(const std::filesystem::path& path) {
  std::error_code ec;
  const auto st = std::filesystem::status(path, ec);
  return !ec && st.type() == std::filesystem::file_type::regular &&
         (st.permissions() & std::filesystem::perms::owner_exec) != std::filesystem::perms::none;
}

std::string find_decoder() {
  if (auto v = platform::env("PRESSMERE_DECODER"); v && !v->empty()) return *v;
  if (auto self = platform::running_program_path()) {
    const auto beside = path_from_utf8(*self).parent_path() / kHelperName;
    if (is_executable_file(beside)) return utf8_from_path(beside);
  }
#ifdef PM_DECODER_BUILT_AT
  if (is_executable_file(path_from_utf8(PM_DECODER_BUILT_AT))) return PM_DECODER_BUILT_AT;
#endif
  return kHelperName;  // looked up in PATH
}

// Two independent 64-bit lanes over the whole content: the remembered
// answers are keyed by what a file holds, not by where its bytes live.
struct ContentKey {
  std::uint64_t a = 0, b = 0, size = 0;
  GraphicKind kind = GraphicKind::Pdf;
  friend bool operator==(const ContentKey&, const ContentKey&) = default;
};

ContentKey content_key(ByteView bytes, GraphicKind kind) {
  std::uint64_t a = 0x9E3779B97F4A7C15ull ^ bytes.size(), b = 0xC2B2AE3D27D4EB4Full + bytes.size();
  auto mix = [](std::uint64_t h, std::uint64_t v, std::uint64_t k) {
    h ^= v * k;
    h = (h << 31 | h >> 33) * 0x165667B19E3779F9ull;
    return h;
  };
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t v;
    std::memcpy(&v, bytes.data() + i, 8);
    a = mix(a, v, 0x87C37B91114253D5ull);
    b = mix(b, v ^ (v >> 29), 0x4CF5AD432745937Full);
  }
  std::uint64_t tail = 0;
  for (std::size_t k = 0; i + k < bytes.size(); ++k) tail |= std::uint64_t{bytes[i + k]} << (8 * k);
  a = mix(a, tail, 0x87C37B91114253D5ull);
  b = mix(b, tail ^ 0xFF51AFD7ED558CCDull, 0x4CF5AD432745937Full);
  a ^= a >> 33, b ^= b >> 29;
  return {a, b, bytes.size(), kind};
}

// The answers for the last 64 files asked about, failures included, so that
// a file that hangs the helper costs its time once.
struct InfoCache {
  std::mutex mu;
  std::list<std::pair<ContentKey, std::optional<GraphicInfo>>> entries;  // most recent first
};

InfoCache& info_cache() {
  static auto* cache = new InfoCache;  // never freed: render threads are detached
  return *cache;
}

void write_rect(WireWriter& w, const PdfRect& r) { w.put(r.x0), w.put(r.y0), w.put(r.x1), w.put(r.y1); }
PdfRect read_rect(WireReader& r) {
  PdfRect out;
  out.x0 = r.get<double>(), out.y0 = r.get<double>(), out.x1 = r.get<double>(), out.y1 = r.get<double>();
  return out;
}
void write_opt_rect(WireWriter& w, const std::optional<PdfRect>& r) {
  w.put<std::uint8_t>(r ? 1 : 0);
  if (r) write_rect(w, *r);
}
std::optional<PdfRect> read_opt_rect(WireReader& r) {
  if (!r.get<std::uint8_t>()) return std::nullopt;
  return read_rect(r);
}

}  // namespace

DecoderLimits decoder_limits() { return {std::chrono::milliseconds(g_time_ms.load()), g_memory.load()}; }

void set_decoder_limits(const DecoderLimits& limits) {
  g_time_ms = limits.time.count();
  g_memory = limits.memory;
}

const std::string& decoder_path() {
  static const auto* path = new std::string(find_decoder());
  return *path;
}

void clear_decoder_cache() {
  InfoCache& c = info_cache();
  std::lock_guard lock(c.mu);
  c.entries.clear();
}

std::optional<std::string> run_decoder(std::string_view op, const std::vector<std::string>& args,
                                       ByteView bytes) {
  const DecoderLimits limits = decoder_limits();
  platform::ProgramRun run;
  run.argv = {decoder_path(), std::string(op)};
  run.argv.insert(run.argv.end(), args.begin(), args.end());
  const auto seconds = std::max<std::int64_t>(1, (limits.time.count() + 999) / 1000);
  run.argv.push_back("--memory=" + std::to_string(limits.memory));
  run.argv.push_back("--seconds=" + std::to_string(seconds));
  run.input = std::string(as_chars(bytes));
  run.time_limit = limits.time;
  auto done = platform::run_program(run);
  if (!done) {
    log::error(kLog, "the image decoder could not be started: " + done.error().message);
    return std::nullopt;
  }
  if (done->exit_code == 0 && !done->timed_out) return std::move(done->out);
  if (done->exit_code == 3) return std::nullopt;  // an ordinary unreadable file
  std::string why = done->timed_out         ? "stopped at its time limit"
                    : done->exit_code == -1 ? "ended by a signal"
                                            : "failed with exit code " + std::to_string(done->exit_code);
  log::warn(kLog, "image decoder " + why + " on a " + std::string(sniff_mime(bytes)) + " file (" +
                      std::string(op) + ")");
  return std::nullopt;
}

std::string encode_graphic_info(const GraphicInfo& info) {
  WireWriter w;
  w.put<std::uint8_t>(info.svg ? 1 : 0);
  w.put(info.svgWidth), w.put(info.svgHeight);
  w.put<std::uint8_t>(info.pdf ? 1 : 0);
  if (info.pdf) {
    const PdfInfo& p = *info.pdf;
    w.put<std::uint8_t>(p.pages ? 1 : 0);
    if (p.pages) {
      w.put<std::uint64_t>(p.pages->size());
      for (const PdfPageInfo& page : *p.pages) {
        w.put<std::uint8_t>(page.readable ? 1 : 0);
        write_rect(w, page.media);
        write_rect(w, page.crop);
        write_opt_rect(w, page.art);
        write_opt_rect(w, page.trim);
        write_opt_rect(w, page.bleed);
        w.put<std::int32_t>(page.rotation);
      }
    }
    w.put<std::uint64_t>(p.layers.size());
    for (const PdfLayer& l : p.layers) {
      w.text(l.name);
      w.put(l.objectNumber);
      w.put<std::uint8_t>(l.visible ? 1 : 0);
    }
    w.text(p.pagesRef);
    w.put(p.nextObject);
  }
  return std::move(w.str());
}

std::optional<GraphicInfo> decode_graphic_info(ByteView answer) {
  WireReader r(answer);
  GraphicInfo info;
  info.svg = r.get<std::uint8_t>() != 0;
  info.svgWidth = r.get<double>(), info.svgHeight = r.get<double>();
  if (r.get<std::uint8_t>()) {
    PdfInfo p;
    if (r.get<std::uint8_t>()) {
      const auto n = r.get<std::uint64_t>();
      // Each page takes at least 70 bytes of the answer.
      if (!r.ok() || n > answer.size() / 70) return std::nullopt;
      p.pages.emplace();
      p.pages->reserve(static_cast<std::size_t>(n));
      for (std::uint64_t i = 0; i < n && r.ok(); ++i) {
        PdfPageInfo page;
        page.readable = r.get<std::uint8_t>() != 0;
        page.media = read_rect(r);
        page.crop = read_rect(r);
        page.art = read_opt_rect(r);
        page.trim = read_opt_rect(r);
        page.bleed = read_opt_rect(r);
        page.rotation = r.get<std::int32_t>();
        p.pages->push_back(page);
      }
    }
    const auto layers = r.get<std::uint64_t>();
    for (std::uint64_t i = 0; i < layers && r.ok(); ++i) {
      PdfLayer l;
      l.name = r.text();
      l.objectNumber = r.get<std::uint32_t>();
      l.visible = r.get<std::uint8_t>() != 0;
      p.layers.push_back(std::move(l));
    }
    p.pagesRef = r.text();
    p.nextObject = r.get<std::uint64_t>();
    info.pdf = std::move(p);
  }
  if (!r.at_end()) return std::nullopt;
  return info;
}

std::optional<GraphicInfo> graphic_info(ByteView bytes, GraphicKind kind) {
  const ContentKey key = content_key(bytes, kind);
  InfoCache& cache = info_cache();
  {
    std::lock_guard lock(cache.mu);
    for (auto it = cache.entries.begin(); it != cache.entries.end(); ++it)
      if (it->first == key) {
        cache.entries.splice(cache.entries.begin(), cache.entries, it);
        return it->second;
      }
  }
  std::optional<GraphicInfo> info;
  if (auto answer = run_decoder(kind == GraphicKind::Svg ? "svg-info" : "pdf-info", {}, bytes))
    info =
        decode_graphic_info(ByteView(reinterpret_cast<const std::uint8_t*>(answer->data()), answer->size()));
  std::lock_guard lock(cache.mu);
  cache.entries.emplace_front(key, info);
  if (cache.entries.size() > 64) cache.entries.pop_back();
  return info;
}

}  // namespace pm
