// The helper's side: limits first, then one request, the answer on standard
// output. Whatever the readers do to this process, the program that asked
// only sees a missing answer.
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "images/decoder.h"
#include "images/decoder_p.h"
#include "platform/process.h"

namespace pm {

namespace {

std::optional<std::uint64_t> number(std::string_view s) {
  std::uint64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

std::string read_all(std::FILE* in) {
  std::string out;
  char buf[65536];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, in)) > 0;) out.append(buf, n);
  return out;
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void put_pixels(WireWriter& w, std::uint32_t width, std::uint32_t height, ByteView pixels) {
  w.put(width);
  w.put(height);
  w.bytes(pixels);
}

// The answer to one request, or none for a file the readers refuse.
std::optional<std::string> answer(std::string_view op, const std::vector<std::uint64_t>& args,
                                  ByteView bytes) {
  WireWriter w;
  // Answers about a file only read it: placing waits for them, so they
  // never draw (a drawing that hangs or crashes costs the screen's own
  // decode, off the interface thread, which shows a grey box instead).
  if (op == "pdf-info" && args.empty()) {
    GraphicInfo info;
    info.pdf = read_pdf_info_here(bytes);
    if (!info.pdf) return std::nullopt;
    return encode_graphic_info(info);
  }
  if (op == "svg-info" && args.empty()) {
    auto size = read_svg_size_here(bytes);
    if (!size) return std::nullopt;
    GraphicInfo info;
    info.svg = true;
    info.svgWidth = size->first, info.svgHeight = size->second;
    return encode_graphic_info(info);
  }
  if (op == "pdf-page" && args.size() == 2 && args[0] <= UINT32_MAX && args[1] <= UINT32_MAX) {
    auto img =
        pdf_page_pixmap_here(bytes, static_cast<std::uint32_t>(args[0]), static_cast<std::uint32_t>(args[1]));
    if (!img) return std::nullopt;
    put_pixels(w, img->width, img->height, img->pixels);
    return std::move(w.str());
  }
  if (op == "svg-raster" && args.size() == 1 && args[0] <= UINT32_MAX) {
    auto img = rasterize_svg_here(bytes, static_cast<std::uint32_t>(args[0]));
    if (!img) return std::nullopt;
    put_pixels(w, img->width, img->height, img->pixels);
    return std::move(w.str());
  }
  if (op == "svg-pdf" && args.empty()) {
    auto pdf = svg_to_pdf_here(bytes);
    if (!pdf) return std::nullopt;
    w.put<std::uint8_t>(pdf->complete ? 1 : 0);
    w.bytes(pdf->bytes);
    return std::move(w.str());
  }
  return std::nullopt;
}

}  // namespace

int serve_decoder_request(int argc, char** argv) {
  if (argc < 2) return 2;
  std::optional<std::uint64_t> memory;
  unsigned seconds = 10;
  std::vector<std::uint64_t> args;
  for (int i = 2; i < argc; ++i) {
    std::string_view a = argv[i];
    if (a.starts_with("--memory=")) {
      memory = number(a.substr(9));
      if (!memory) return 2;
    } else if (a.starts_with("--seconds=")) {
      auto s = number(a.substr(10));
      if (!s || *s > 86400) return 2;
      seconds = static_cast<unsigned>(*s);
    } else if (auto v = number(a)) {
      args.push_back(*v);
    } else {
      return 2;
    }
  }
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer reserves far more address space than any cap allows; its
  // own resident-memory limit stands in (see decoder_main.cpp).
  memory.reset();
#endif
  platform::limit_this_process(memory, seconds);
  // The answer gets standard output to itself: whatever the readers print
  // goes to the error output.
  const int answer_fd = ::dup(1);
  if (answer_fd < 0 || ::dup2(2, 1) < 0) return 1;
  const std::string input = read_all(stdin);
  const ByteView bytes(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
  const auto out = answer(argv[1], args, bytes);
  if (!out) return 3;
  return write_all(answer_fd, *out) ? 0 : 1;
}

}  // namespace pm
