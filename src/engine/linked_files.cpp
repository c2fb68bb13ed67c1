#include "engine/linked_files.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <mutex>
#include <span>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "base/strings.h"
#include "base/utf8.h"
#include "images/bytes.h"
#include "images/pdf.h"
#include "images/picture_end.h"
#include "images/picture_kinds.h"
#include "images/sniff.h"
#include "platform/regular_file.h"

namespace pm {

namespace fs = std::filesystem;

namespace {

// The sniffer's SVG test looks this far.
constexpr std::size_t kSvgHeadBytes = 4096;

// After byte order marks and white space, text that may open an SVG file.
bool may_open_svg(ByteView head) {
  std::size_t at = starts_with(head, "\xEF\xBB\xBF") ? 3 : 0;
  while (at < head.size() && (head[at] == ' ' || head[at] == '\t' || head[at] == '\r' || head[at] == '\n'))
    ++at;
  return at < head.size() && head[at] == '<';
}

// Reads on until `bytes` holds `upto` bytes (the whole file when none);
// false on a read error or past `limit` (a file growing while it is read).
bool read_more(std::FILE* file, Bytes& bytes, std::optional<std::size_t> upto, std::uint64_t limit) {
  std::array<std::uint8_t, 1 << 16> buffer{};
  for (;;) {
    std::size_t want = buffer.size();
    if (upto) want = std::min(want, *upto - std::min(*upto, bytes.size()));
    if (want == 0) return true;
    const std::size_t n = std::fread(buffer.data(), 1, want, file);
    bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n));
    if (bytes.size() > limit) return false;
    if (n < want) return !std::ferror(file);
  }
}

// What reading a picture to its end gave.
struct PictureRead {
  PictureCut cut = PictureCut::None;
  PictureExtent::Refusal refusal = PictureExtent::Refusal::None;
};

// Reads on to the end the picture's format marks, sought as the bytes come
// in doubling steps (so each byte is scanned about twice) and never past the
// most its header allows or its kind's ceiling, or to the file's end for a
// kind that marks none or ends at its last mark (PDF, SVG, PSD), a file
// larger than the ceiling refused unread. None on a read error.
std::optional<PictureRead> read_to_picture_end(std::FILE* file, std::optional<std::uint64_t> size,
                                               const PictureKind& kind, Bytes& bytes, std::uint64_t limit) {
  using Refusal = PictureExtent::Refusal;
  const std::uint64_t most = std::min(limit, kind.ceiling);
  // A kind read whole may still refuse its header first (a PSD's sides).
  const PictureExtent head = picture_extent(bytes);
  if (head.kind == PictureExtent::Kind::Refused) return PictureRead{PictureCut::None, head.refusal};
  if (!kind.extent || head.kind == PictureExtent::Kind::Unmarked) {
    if (size && *size > kind.ceiling) return PictureRead{PictureCut::None, Refusal::PastCeiling};
    // A file growing while it is read stops at the ceiling all the same.
    if (!read_more(file, bytes, most + 1, limit)) return std::nullopt;
    if (bytes.size() > kind.ceiling) return PictureRead{PictureCut::None, Refusal::PastCeiling};
    return PictureRead{};
  }
  // The file's size, when known, spares growing the bytes in steps.
  bool ended = false;
  for (;;) {
    PictureExtent extent = picture_extent(bytes);
    // An end past the bytes read is one they have not reached yet.
    if (extent.kind != PictureExtent::Kind::Short && extent.kind != PictureExtent::Kind::Refused &&
        extent.end > bytes.size())
      extent = {PictureExtent::Kind::Short, extent.end, extent.end};
    switch (extent.kind) {
      case PictureExtent::Kind::Refused:
        return PictureRead{PictureCut::None, extent.refusal};
      case PictureExtent::Kind::Unmarked:
        if (!read_more(file, bytes, std::nullopt, most)) return std::nullopt;
        return PictureRead{};
      case PictureExtent::Kind::Marked:
        bytes.resize(extent.end);
        return PictureRead{};
      case PictureExtent::Kind::Cut: {
        // Bound by the header with the bytes ending right there: nothing
        // is left out unless the file goes on.
        if (bytes.size() == extent.end && !read_more(file, bytes, extent.end + 1, most + 1))
          return std::nullopt;
        const bool more = bytes.size() > extent.end;
        bytes.resize(extent.end);
        return PictureRead{more ? PictureCut::PastEnd : PictureCut::None};
      }
      case PictureExtent::Kind::Short: {
        // A file that ends before the pixel data holds no picture.
        if (ended) return PictureRead{PictureCut::Short, extent.pixels ? Refusal::None : Refusal::NoPicture};
        const std::size_t step = std::max<std::size_t>(std::size_t{1} << 16, bytes.size());
        const std::size_t want =
            std::max(bytes.size() + 1, std::min(extent.end, std::max(extent.need, bytes.size() + step)));
        if (size) bytes.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(*size, want)));
        if (!read_more(file, bytes, want, most + 1)) return std::nullopt;
        ended = bytes.size() < want;
        break;
      }
    }
  }
}

// A path component that stays where it is put: no "..", no root, no drive.
bool is_safe_link_component(std::string_view c) {
  return !c.empty() && c != "." && c != ".." && c.find(':') == std::string_view::npos &&
         c.find('\0') == std::string_view::npos;
}

std::vector<std::string_view> link_components(std::string_view link) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= link.size(); ++i) {
    if (i == link.size() || link[i] == '/' || link[i] == '\\') {
      if (i > start) parts.push_back(link.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

fs::path joined_link(fs::path base, std::span<const std::string_view> parts) {
  for (std::string_view p : parts) base /= path_from_utf8(p);
  return base;
}

// Where a link is sought inside the package's folder, best first.
std::vector<fs::path> folder_candidates(const fs::path& base, std::string_view link, bool absolute) {
  std::vector<fs::path> out;
  const auto parts = link_components(link);
  const auto safe = [](std::span<const std::string_view> ps) {
    return std::all_of(ps.begin(), ps.end(), is_safe_link_component);
  };
  if (!absolute)
    if (auto inside = link_inside(base, link)) out.push_back(std::move(*inside));
  for (std::size_t i = parts.size(); i-- > 0;) {
    if (to_lower_ascii(parts[i]) != "links") continue;
    const auto rest = std::span(parts).subspan(i + 1);
    if (!rest.empty() && safe(rest)) out.push_back(joined_link(base / "Links", rest));
    break;
  }
  if (!parts.empty() && is_safe_link_component(parts.back())) {
    out.push_back(base / path_from_utf8(parts.back()));
    out.push_back(base / "Links" / path_from_utf8(parts.back()));
  }
  return out;
}

}  // namespace

namespace {

struct MadeCopies {
  std::mutex mutex;
  std::unordered_map<fs::path::string_type, platform::FolderName> by_path;
};

MadeCopies& made_copies() {
  static auto* copies = new MadeCopies;
  return *copies;
}

}  // namespace

void remember_made_copy(const fs::path& path, platform::FolderName at) {
  MadeCopies& copies = made_copies();
  const std::lock_guard lock(copies.mutex);
  copies.by_path.insert_or_assign(path.lexically_normal().native(), std::move(at));
}

std::optional<platform::FolderName> made_copy(const fs::path& path) {
  MadeCopies& copies = made_copies();
  const std::lock_guard lock(copies.mutex);
  if (copies.by_path.empty()) return std::nullopt;
  const auto it = copies.by_path.find(path.lexically_normal().native());
  if (it == copies.by_path.end()) return std::nullopt;
  return it->second;
}

std::string made_copy_gone() { return "the copy written there for editing is gone"; }

bool linked_file_exists(const fs::path& path) {
  if (const auto held = made_copy(path))
    return held->folder->look(held->name).kind != platform::Folder::Kind::None;
  std::error_code ec;
  return fs::exists(path, ec);
}

std::optional<std::uint64_t> linked_file_size(const fs::path& path) {
  if (const auto held = made_copy(path)) {
    const platform::Folder::Entry entry = held->folder->look(held->name);
    if (entry.kind != platform::Folder::Kind::Regular) return std::nullopt;
    return entry.size;
  }
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec) return std::nullopt;
  return size;
}

namespace {

// The copy Edit Original wrote at `path` (none for another path), or
// Missing where that copy is gone since.
Result<std::optional<platform::FolderName>, platform::FileError> held_copy(const fs::path& path) {
  auto held = made_copy(path);
  if (held && held->folder->look(held->name).kind == platform::Folder::Kind::None)
    return Err(platform::FileError{platform::FileFault::Missing, made_copy_gone()});
  return held;
}

}  // namespace

Result<platform::FilePtr, platform::FileError> open_linked_file(const fs::path& path, std::uint64_t limit) {
  const auto held = PM_TRY(held_copy(path));
  if (held) return held->folder->open_own(held->name, limit);
  return platform::open_regular_file(path, limit);
}

Result<std::string, platform::FileError> read_linked_file(const fs::path& path, std::uint64_t limit) {
  const auto held = PM_TRY(held_copy(path));
  if (held) return held->folder->read_own(held->name, limit);
  return platform::read_regular_file(path, limit);
}

// Some systems name files without an extension, so none at all passes too.
bool picture_name(const fs::path& path) {
  const fs::path ext = path.extension();
  return ext.empty() || picture_kind_named(utf8_from_path(ext)) != nullptr;
}

std::string picture_refused_warning(std::string_view path, PictureExtent::Refusal why,
                                    std::uint64_t ceiling) {
  switch (why) {
    case PictureExtent::Refusal::TooManyPixels:
      return cat(path, ": the picture was refused: its header claims more pixels than the program draws");
    case PictureExtent::Refusal::PastCeiling:
      return cat(path, ": the picture was refused: it would take more than the ", ceiling >> 20,
                 " MiB a picture of its kind may take");
    case PictureExtent::Refusal::NoPicture:
    case PictureExtent::Refusal::None:
      break;
  }
  return cat(
      path, ": the picture was refused: its first bytes hold no picture (no header first, or no pixel data)");
}

Result<Bytes, LinkedFileError> read_picture_bytes(const fs::path& path, std::uint64_t limit, bool by_name,
                                                  PictureCut* cut) {
  if (by_name && !picture_name(path)) {
    if (made_copy(path)) {
      if (!linked_file_exists(path)) return Err(LinkedFileError{LinkedFileFault::Missing, made_copy_gone()});
      return Err(LinkedFileError{LinkedFileFault::NotPicture, {}});
    }
    auto exists = platform::check_regular_file(path, limit);
    if (!exists) return Err(LinkedFileError{LinkedFileFault::Missing, std::move(exists.error().message)});
    return Err(LinkedFileError{LinkedFileFault::NotPicture, {}});
  }
  auto file = open_linked_file(path, limit);
  if (!file) return Err(LinkedFileError{LinkedFileFault::Missing, std::move(file.error().message)});
  const std::optional<std::uint64_t> size = linked_file_size(path);
  const LinkedFileError unread{LinkedFileFault::Missing, "the file could not be read whole"};
  // Unbuffered, so the first read takes the signature's bytes and no more.
  std::setvbuf(file->get(), nullptr, _IONBF, 0);
  Bytes bytes;
  if (!read_more(file->get(), bytes, kPictureSignatureBytes, limit)) return Err(unread);
  const PictureKind* kind = picture_kind_of(bytes);
  if (!kind && may_open_svg(bytes)) {
    if (!read_more(file->get(), bytes, kSvgHeadBytes, limit)) return Err(unread);
    kind = picture_kind_of(bytes);
  }
  if (!kind) return Err(LinkedFileError{LinkedFileFault::NotPicture, {}});
  const std::optional<PictureRead> read = read_to_picture_end(file->get(), size, *kind, bytes, limit);
  if (!read) return Err(unread);
  if (read->refusal != PictureExtent::Refusal::None)
    return Err(LinkedFileError{
        LinkedFileFault::Refused,
        picture_refused_warning(utf8::sanitize(utf8_from_path(path)), read->refusal, kind->ceiling)});
  bytes.resize(picture_length(bytes));
  bytes.shrink_to_fit();
  if (cut) *cut = read->cut;
  return bytes;
}

LinkedFileError undecoded_picture(const fs::path& path) {
  return {LinkedFileFault::Refused, picture_refused_warning(utf8::sanitize(utf8_from_path(path)),
                                                            PictureExtent::Refusal::NoPicture, 0)};
}

Result<Bytes, LinkedFileError> read_linked_picture(const fs::path& path, std::uint64_t limit,
                                                   PictureCut* cut) {
  auto bytes = read_picture_bytes(path, limit, true, cut);
  if (!bytes) return Err(std::move(bytes.error()));
  if (!graphic_natural_size(*bytes)) return Err(undecoded_picture(path));
  return std::move(*bytes);
}

std::optional<fs::path> link_inside(const fs::path& folder, std::string_view link) {
  const auto parts = link_components(link);
  if (parts.empty() || link.starts_with('/') || link.starts_with('\\') ||
      !std::all_of(parts.begin(), parts.end(), is_safe_link_component))
    return std::nullopt;
  return joined_link(folder, parts);
}

bool path_inside_folder(const fs::path& file, const fs::path& folder) {
  std::error_code ec;
  const fs::path f = fs::weakly_canonical(file, ec);
  if (ec) return false;
  const fs::path d = fs::weakly_canonical(folder, ec);
  if (ec || d.empty()) return false;
  auto d_end = d.end();
  if (d_end != d.begin() && std::prev(d_end)->empty()) --d_end;  // a trailing separator
  return std::mismatch(d.begin(), d_end, f.begin(), f.end()).first == d_end;
}

IdmlLinkResolver searching_idml_link_resolver(std::optional<fs::path> base,
                                              std::shared_ptr<IdmlLinkLog> log) {
  return [base = std::move(base), log = std::move(log)](std::string_view link) -> std::optional<std::string> {
    const fs::path as_given = path_from_utf8(link);
    const bool absolute = as_given.is_absolute();
    std::vector<fs::path> candidates;
    if (base) candidates = folder_candidates(*base, link, absolute);
    if (absolute) candidates.push_back(as_given);
    std::string refused;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
      const fs::path& c = candidates[i];
      // The same file sought twice is read once.
      if (std::find(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(i), c) !=
          candidates.begin() + static_cast<std::ptrdiff_t>(i))
        continue;
      PictureCut cut = PictureCut::None;
      auto bytes = read_linked_picture(c, platform::kLargeFileLimit, &cut);
      if (!bytes) {
        if (bytes.error().fault == LinkedFileFault::Refused && refused.empty())
          refused = std::move(bytes.error().message);
        continue;
      }
      if (log) {
        std::error_code ec;
        const fs::path full = fs::absolute(c, ec);
        const std::string shown = utf8::sanitize(utf8_from_path(ec || full.empty() ? c : full));
        std::string warning = cut == PictureCut::None ? file_tail_warning(c, shown, *bytes)
                                                      : picture_cut_warning(shown, cut, bytes->size());
        if (!warning.empty() && std::find(log->cut.begin(), log->cut.end(), warning) == log->cut.end())
          log->cut.push_back(std::move(warning));
      }
      if (log) {
        std::error_code ec;
        const fs::path full = fs::absolute(c, ec);
        const std::string text = utf8::sanitize(utf8_from_path(ec || full.empty() ? c : full));
        log->found[std::string(link)] = text;
        if ((!base || !path_inside_folder(c, *base)) &&
            std::find(log->outside.begin(), log->outside.end(), text) == log->outside.end())
          log->outside.push_back(text);
      }
      return std::string(bytes->begin(), bytes->end());
    }
    if (log && !refused.empty()) log->refused[std::string(link)] = std::move(refused);
    return std::nullopt;
  };
}

IdmlLinkResolver package_idml_link_resolver(const std::optional<fs::path>& package,
                                            std::shared_ptr<IdmlLinkLog> log) {
  std::optional<fs::path> base;
  if (package) {
    std::error_code ec;
    const fs::path full = fs::absolute(*package, ec);
    if (!ec && full.has_parent_path()) base = full.parent_path();
  }
  return searching_idml_link_resolver(std::move(base), std::move(log));
}

std::string picture_cut_warning(std::string_view path, PictureCut cut, std::size_t kept) {
  switch (cut) {
    case PictureCut::None:
      break;
    case PictureCut::PastEnd:
      return cat(path, ": the picture does not end as its format says; only its first ", kept,
                 " bytes were kept");
    case PictureCut::Short:
      return cat(path, ": the picture is cut short: the file ends before it does");
  }
  return {};
}

namespace {
bool only_line_ends(ByteView rest) {
  return std::all_of(rest.begin(), rest.end(), [](std::uint8_t c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == 0;
  });
}
bool texts_end(ByteView kept) {
  const std::string_view mime = sniff_mime(kept);
  return mime == "application/pdf" || mime == "image/svg+xml";
}
}  // namespace

std::string picture_tail_warning(std::string_view name, std::size_t kept, std::uint64_t left_out) {
  return cat(name, ": the picture ends before its file does; ", left_out, " byte(s) after its first ", kept,
             " were left out");
}

bool picture_closes_with(ByteView picture, ByteView rest) {
  return texts_end(picture) && only_line_ends(rest);
}

std::string file_tail_warning(const fs::path& path, std::string_view shown, ByteView kept) {
  const std::optional<std::uint64_t> found = linked_file_size(path);
  if (!found || *found <= kept.size()) return {};
  const std::uint64_t size = *found;
  constexpr std::size_t kLooked = 4096;
  if (texts_end(kept) && size - kept.size() <= kLooked) {
    auto file = open_linked_file(path, platform::kLargeFileLimit);
    if (file && std::fseek(file->get(), static_cast<long>(kept.size()), SEEK_SET) == 0) {
      Bytes rest(kLooked);
      rest.resize(std::fread(rest.data(), 1, rest.size(), file->get()));
      if (only_line_ends(rest)) return {};
    }
  }
  return picture_tail_warning(shown, kept.size(), size - kept.size());
}

std::string outside_link_warning(std::string_view path) {
  return cat("linked file outside the document's folder: ", path);
}

}  // namespace pm
