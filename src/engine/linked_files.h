#pragma once
// The files an opened package or older project links: where they are sought
// and how they are read; and the one reader of a picture's bytes that every
// path taking a picture from a file goes through (links, Place, IDML).

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "doc/asset.h"
#include "idml/import/import_context.h"
#include "images/picture_end.h"
#include "platform/private_dir.h"
#include "platform/regular_file.h"

namespace pm {

enum class LinkedFileFault : std::uint8_t {
  Missing,     // nothing readable there, or not a regular file
  NotPicture,  // a file, but no picture or PDF the program reads
  Refused,     // a picture's start, but what it claims is no picture to keep
};

// Why a linked file was not read; for a missing one, the system's reason,
// for a refused one the warning that names it.
struct LinkedFileError {
  LinkedFileFault fault = LinkedFileFault::Missing;
  std::string message;
};

// The copies the program writes into folders it holds open (Edit
// Original's, the private temporary folder's for an unsaved document), by
// the path a link names them with. Every read of a link's file below goes
// through here: such a copy is read through the folder it was written in,
// never by its path, which a link put at the folder's name since would lead
// to another folder's file; the copy gone from it is said to be gone.
void remember_made_copy(const std::filesystem::path& path, platform::FolderName at);
std::optional<platform::FolderName> made_copy(const std::filesystem::path& path);
// "the copy written there for editing is gone".
std::string made_copy_gone();
// Whether anything stands at a link's path (a made copy: in its folder).
bool linked_file_exists(const std::filesystem::path& path);
// The size of the regular file at a link's path, followed as a link is;
// none for anything else or nothing.
std::optional<std::uint64_t> linked_file_size(const std::filesystem::path& path);
// `open_regular_file` of a link's file.
Result<platform::FilePtr, platform::FileError> open_linked_file(const std::filesystem::path& path,
                                                                std::uint64_t limit);
// `read_regular_file` of a link's file.
Result<std::string, platform::FileError> read_linked_file(const std::filesystem::path& path,
                                                          std::uint64_t limit);

// Whether the file's name may be a picture's or PDF's: a link to
// "server.key" is not even opened.
bool picture_name(const std::filesystem::path& path);

// How a picture read differs from the file it was read from.
enum class PictureCut : std::uint8_t {
  None,     // the picture, up to the end it marks (what follows is no news)
  PastEnd,  // no end mark: kept up to where the format stops or its header allows
  Short,    // the file ends before the picture does
};

// The warning naming a picture read short of its file or of its own end;
// empty for PictureCut::None.
std::string picture_cut_warning(std::string_view path, PictureCut cut, std::size_t kept);

// The warning naming the bytes a file holds after the end its picture marks,
// which are left out.
std::string picture_tail_warning(std::string_view name, std::size_t kept, std::uint64_t left_out);

// Whether `rest`, after a picture, is only the line ends and spaces a text
// file (a PDF, an SVG) may close with after its last mark.
bool picture_closes_with(ByteView picture, ByteView rest);

// The warning naming what the file at `path` (`shown`) holds after the
// picture `kept` read from its start, empty when nothing but a text's line
// ends follows it; the most looked at is a page of them.
std::string file_tail_warning(const std::filesystem::path& path, std::string_view shown, ByteView kept);

// The warning naming a picture refused for `why`, its kind's ceiling
// stated when that was reached.
std::string picture_refused_warning(std::string_view path, PictureExtent::Refusal why, std::uint64_t ceiling);

// The refusal of a file a picture kind claims but whose size does not come
// out of it: worded as the refusal of one holding no picture.
LinkedFileError undecoded_picture(const std::filesystem::path& path);

// The picture or PDF at `path`, of at most `limit` bytes. The name and the
// first bytes decide whether the file can be one before the rest is read,
// so a link to a key file, /etc/passwd or /proc/self/environ reads a few
// bytes at most; bytes after the picture's own end are left out, and `cut`,
// when given, says whether the picture lacked that end. A picture whose
// header claims what no picture of its kind may be is refused (the error's
// message names the file and why) before more than its kind's ceiling is
// read.
Result<Bytes, LinkedFileError> read_linked_picture(const std::filesystem::path& path,
                                                   std::uint64_t limit = platform::kLargeFileLimit,
                                                   PictureCut* cut = nullptr);

// The bytes read_linked_picture reads, before it asks for a natural size. A
// format that marks its end as it goes (PNG, JPEG, GIF, BMP, WebP, TIFF) is
// read only that far, and without the mark only as far as its structure
// holds, its header allows or its kind's ceiling, so a picture followed by a
// gigabyte reads the picture; the others (PSD, PDF, SVG) are read whole
// when the file is within their ceiling. `by_name` false leaves the name out of the test, for files that
// data, not links, name.
Result<Bytes, LinkedFileError> read_picture_bytes(const std::filesystem::path& path, std::uint64_t limit,
                                                  bool by_name = true, PictureCut* cut = nullptr);

// `folder` joined with a relative link made only of plain components (no
// "..", root or drive); none for any other link.
std::optional<std::filesystem::path> link_inside(const std::filesystem::path& folder, std::string_view link);

// Whether `file` lies inside `folder`, symbolic links followed.
bool path_inside_folder(const std::filesystem::path& file, const std::filesystem::path& folder);

// What a searching loader met.
struct IdmlLinkLog {
  // The absolute path that answered each link text.
  std::map<std::string, std::string> found;
  // Those paths outside the package's folder, once each, in the order met.
  std::vector<std::string> outside;
  // The warnings naming pictures read short of their file or of their end,
  // once each.
  std::vector<std::string> cut;
  // For each link text no file answered while one was refused, the warning
  // naming that file and why.
  std::map<std::string, std::string> refused;
};

// The IDML link loader. A relative link is sought only inside `base` (the
// package's folder) and its Links folder, by the link's own safe components,
// never against the working folder; with no `base` it is not found. An
// absolute path (a file:// URL's) is sought there by name first, then where
// it points. `log`, when given, records what answered.
IdmlLinkResolver searching_idml_link_resolver(std::optional<std::filesystem::path> base,
                                              std::shared_ptr<IdmlLinkLog> log = nullptr);

// The loader for the package at `package` (its folder as `base`).
IdmlLinkResolver package_idml_link_resolver(const std::optional<std::filesystem::path>& package,
                                            std::shared_ptr<IdmlLinkLog> log = nullptr);

// The warning naming a linked file found outside the document's folder.
std::string outside_link_warning(std::string_view path);

}  // namespace pm
