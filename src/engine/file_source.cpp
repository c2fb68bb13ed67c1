#include "engine/file_source.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "base/strings.h"
#include "base/utf8.h"
#include "engine/args.h"
#include "engine/linked_files.h"
#include "engine/output_files.h"
#include "images/pdf.h"
#include "images/picture_kinds.h"
#include "images/sniff.h"
#include "platform/regular_file.h"

namespace pm {

namespace {

// The first bytes of a file: what tells its kind.
Bytes file_head(const std::filesystem::path& path) {
  auto file = platform::open_regular_file(path, platform::kLargeFileLimit);
  if (!file) return {};
  Bytes head(4096);
  head.resize(std::fread(head.data(), 1, head.size(), file->get()));
  return head;
}

// A picture larger than its kind's ceiling is refused on its first bytes,
// before the rest is read; anything else is left to the whole read.
Result<void, CommandError> within_picture_ceiling(const std::filesystem::path& path, ByteView head) {
  const PictureKind* kind = picture_kind_of(head);
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (!kind || ec || size <= kind->ceiling) return {};
  return Err(CommandError::invalid_params(
      "place", picture_refused_warning(utf8::sanitize(utf8_from_path(path)),
                                       PictureExtent::Refusal::PastCeiling, kind->ceiling)));
}

}  // namespace

namespace {

// Bytes given whole are kept, cut or refused as a file of them would be.
Result<void, CommandError> keep_given_picture(FileSource& source, std::string_view command,
                                              WholeFileTest whole) {
  using Refusal = PictureExtent::Refusal;
  const auto view = [&] {
    return ByteView(reinterpret_cast<const std::uint8_t*>(source.bytes.data()), source.bytes.size());
  };
  const PictureKind* kind = picture_kind_of(view());
  if (!kind || (whole && whole(to_lower_ascii(source.name), view()))) return {};
  const PictureExtent e = picture_extent(view());
  const std::string name = utf8::sanitize(source.name);
  // Bytes that end before the pixel data hold no picture.
  const Refusal why = e.kind == PictureExtent::Kind::Refused              ? e.refusal
                      : e.kind == PictureExtent::Kind::Short && !e.pixels ? Refusal::NoPicture
                                                                          : Refusal::None;
  if (why != Refusal::None)
    return Err(CommandError::invalid_params(command, picture_refused_warning(name, why, kind->ceiling)));
  const std::size_t length = picture_length(view());
  const PictureCut cut = e.kind == PictureExtent::Kind::Short ? PictureCut::Short
                         : e.kind == PictureExtent::Kind::Cut && length < source.bytes.size()
                             ? PictureCut::PastEnd
                             : PictureCut::None;
  // After an end the format marks, what follows is not the picture's: left
  // out, and said.
  const std::size_t given = source.bytes.size();
  const bool tail =
      cut == PictureCut::None && length < given && !picture_closes_with(view(), view().subspan(length));
  source.bytes.resize(length);
  if (!graphic_natural_size(view()))
    return Err(CommandError::invalid_params(command, picture_refused_warning(name, Refusal::NoPicture, 0)));
  if (std::string warning = picture_cut_warning(name, cut, length); !warning.empty())
    source.warnings.push_back(std::move(warning));
  if (tail) source.warnings.push_back(picture_tail_warning(name, length, given - length));
  return {};
}

Result<FileSource, CommandError> read_source(const json::Value& args, std::string_view command,
                                             WholeFileTest whole, bool pictures, std::string_view unclaimed) {
  if (auto b64 = json_get_str(args, "base64")) {
    FileSource source;
    source.bytes = base64_decode(*b64);
    const auto name = json_get_str(args, "name");
    source.name = name ? std::string(*name) : std::string("image");
    if (pictures) PM_TRY(keep_given_picture(source, command, whole));
    return source;
  }
  const auto path = json_get_str(args, "path");
  if (!path) return Err(CommandError::invalid_params("place", "missing `path` or `base64`"));
  const std::filesystem::path fs_path = path_from_utf8(*path);
  FileSource source;
  const std::string file_name = utf8_from_path(fs_path.filename());
  source.name = file_name.empty() ? std::string(*path) : file_name;
  source.link = std::string(*path);
  const Bytes head = file_head(fs_path);
  if (!pictures || (whole && whole(to_lower_ascii(source.name), head))) {
    PM_TRY(within_picture_ceiling(fs_path, head));
    source.bytes = PM_TRY(read_whole_file(fs_path));
    return source;
  }
  PictureCut cut = PictureCut::None;
  auto bytes = read_picture_bytes(fs_path, platform::kLargeFileLimit, false, &cut);
  if (!bytes) {
    switch (bytes.error().fault) {
      case LinkedFileFault::Missing:
        return Err(file_error(fs_path, bytes.error().message));
      case LinkedFileFault::Refused:
        return Err(CommandError::invalid_params(command, bytes.error().message));
      case LinkedFileFault::NotPicture:
        break;
    }
    return Err(CommandError::invalid_params(command, unclaimed));
  }
  // What is kept is what gives its size; the rest is refused as the links
  // refuse it.
  if (!graphic_natural_size(*bytes))
    return Err(CommandError::invalid_params(command, undecoded_picture(fs_path).message));
  const std::string shown = utf8::sanitize(utf8_from_path(fs_path));
  const std::string warning = picture_cut_warning(shown, cut, bytes->size());
  if (!warning.empty()) source.warnings.push_back(warning);
  if (cut == PictureCut::None)
    if (std::string tail = file_tail_warning(fs_path, shown, *bytes); !tail.empty())
      source.warnings.push_back(std::move(tail));
  source.bytes.assign(bytes->begin(), bytes->end());
  return source;
}

}  // namespace

Result<FileSource, CommandError> read_file_source(const json::Value& args) {
  return read_source(args, "place", nullptr, false, {});
}

Result<FileSource, CommandError> read_picture_source(const json::Value& args, std::string_view command,
                                                     WholeFileTest whole, std::string_view unclaimed) {
  return read_source(args, command, whole, true, unclaimed);
}

void put_source_warnings(json::Object& reply, const FileSource& source) {
  if (source.warnings.empty()) return;
  json::Array said;
  for (const std::string& w : source.warnings) said.emplace_back(w);
  reply.insert_or_assign("warnings", json::Value(std::move(said)));
}

}  // namespace pm
