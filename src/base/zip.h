#pragma once
// ZIP archives in memory (project files, IDML, EPUB, DOCX) and raw deflate.
// Archives come from outside: entry names are only looked up, never used as
// paths, and sizes are checked against limits before anything is inflated.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"

struct zip_source;  // libzip's
struct zip_stat;    // libzip's

namespace pm::zip {

enum class Method : std::uint8_t { Store, Deflate };

// Bounds that keep a hostile archive from exhausting memory.
struct Limits {
  std::uint64_t max_entry = std::uint64_t{1} << 30;  // uncompressed bytes of one entry
  std::uint64_t max_total = std::uint64_t{4} << 30;  // uncompressed bytes read from one archive
  std::uint64_t max_entries = 100000;
  // Two entries of one name are both listed (read_at gives either) instead
  // of failing the archive. Such an archive skips the library's local-header
  // checks, which refuse duplicates too; every entry is still read within
  // the bounds above and against its checksum.
  bool duplicate_names = false;
  // An entry that claims more than `ratio_floor` bytes and more than
  // `max_ratio` times its stored bytes is refused unread (0: no such bound).
  // The claim caps what is read, so a false one gains nothing.
  std::uint64_t max_ratio = 0;
  std::uint64_t ratio_floor = 0;
};

// An entry's bytes deflated as they come, so that a long text is never held
// whole: given to Writer::add_deflated, it makes the very bytes `add` makes
// of the whole text with Method::Deflate at the same level.
class DeflatedEntry {
 public:
  explicit DeflatedEntry(int level = 6);
  ~DeflatedEntry();
  DeflatedEntry(DeflatedEntry&&) noexcept;
  DeflatedEntry& operator=(DeflatedEntry&&) noexcept;

  void write(std::string_view bytes);

 private:
  friend class Writer;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Writes an archive in memory. Every entry gets the same header settings:
// modification time 1980-01-01 00:00, no extra fields, no ZIP64, entries in
// the order added.
class Writer {
 public:
  Writer();
  ~Writer();
  Writer(Writer&&) noexcept;
  Writer& operator=(Writer&&) noexcept;

  Result<void> add(std::string_view name, std::string_view bytes, Method method, int level = 6);
  // The entry whose bytes were deflated as they came.
  Result<void> add_deflated(std::string_view name, DeflatedEntry entry);
  // Writes the central directory and gives the archive's bytes.
  Result<std::string> finish();

 private:
  Result<void> add_source(std::string_view name, ::zip_source* src, Method method, int level);
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// An entry's bytes in memory that was not cleared before they were written
// into it (clearing a large text costs as much as a fast inflate), with
// Reader::kTextRoom readable bytes past its end.
class Text {
 public:
  Text() = default;
  // A text read into a string, which keeps the room.
  explicit Text(std::string kept) : kept_(std::move(kept)) {}
  // Room for `size` bytes to be written, then the (cleared) room past them.
  static Text uninitialised(std::size_t size);

  char* data() { return fresh_ ? fresh_.get() : kept_.data(); }
  const char* data() const { return fresh_ ? fresh_.get() : kept_.data(); }
  std::size_t size() const { return fresh_ ? size_ : kept_.size(); }
  std::string_view view() const { return {data(), size()}; }
  // Whether `n` bytes past the end may be read.
  bool has_room(std::size_t n) const;
  // Frees the memory; the text is empty afterwards.
  void release();

 private:
  std::unique_ptr<char[]> fresh_;
  std::size_t size_ = 0;
  std::string kept_;
};

class Reader;

// An entry's bytes inflated a piece at a time, checked as Reader::read
// checks them (the claim, the checksum at the end), so that a reader of a
// long entry holds only what it keeps of it; an honest entry of 64 MiB or
// less is inflated whole first, which is faster. The reader must outlive it.
class EntryStream {
 public:
  ~EntryStream();
  EntryStream(EntryStream&&) noexcept;
  EntryStream& operator=(EntryStream&&) noexcept;

  // The next piece (valid until the next call), empty once the entry is
  // read whole, or read's error for what is wrong with it; after an error
  // every call repeats it.
  Result<std::string_view> next();
  // The bytes handed out so far.
  std::uint64_t read() const;

 private:
  friend class Reader;
  EntryStream();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

class Reader {
 public:
  // Fails with the archive library's description when the bytes are no
  // readable archive (or break the limits on entry count).
  static Result<Reader> open(std::string bytes, Limits limits = {});
  // The same over bytes the caller keeps alive and unchanged while the
  // reader lives: no copy of the archive is made.
  static Result<Reader> borrow(std::string_view bytes, Limits limits = {});
  ~Reader();
  Reader(Reader&&) noexcept;
  Reader& operator=(Reader&&) noexcept;

  // Entry names in central-directory order.
  const std::vector<std::string>& names() const;
  bool contains(std::string_view name) const;
  // The whole uncompressed content of the entry of exactly this name, or an
  // error saying why it cannot be had: "no entry named {name}", "entry {name}
  // is too large" (a size claim over the limits), "{name} is damaged" (data
  // that does not inflate or fails its checksum), "{name} is damaged: it does
  // not hold the {n} bytes its header claims", or "cannot read entry {name}:
  // ..." (encrypted, unsupported method). Room grows with the data actually
  // produced, never ahead of it on the header's word. A text keeps
  // kTextRoom bytes of capacity past its end, so that readers which look
  // ahead in blocks (the JSON reader) can read it where it lies.
  static constexpr std::size_t kTextRoom = 64;
  Result<std::string> read(std::string_view name) const;
  Result<std::vector<std::uint8_t>> read_bytes(std::string_view name) const;
  // read's text, in memory not cleared first.
  Result<Text> read_text(std::string_view name) const;
  // The same for the entry at this place of names(), so that of two entries
  // of one name either can be had.
  Result<std::string> read_at(std::size_t index) const;
  // The entry at this place of names() as a stream, its claim checked
  // against the limits first (and counted against max_total).
  Result<EntryStream> stream_at(std::size_t index) const;

 private:
  Reader();
  static Result<Reader> open_source(Reader r, std::string_view bytes, Limits limits);
  template <class Buffer>
  Result<Buffer> read_into(std::size_t entry) const;
  Result<std::size_t> index_of(std::string_view name) const;
  // The entry's stat, its claim checked against the limits.
  Result<void> check_claim(std::size_t entry, ::zip_stat& st) const;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Raw deflate (no header), as used inside other formats. Errors carry the
// decoder's own text ("unexpected end of data", "invalid block type", "data
// expands beyond the size limit"); callers add what was being read.
Result<std::string> inflate_raw(std::string_view compressed, std::uint64_t max_output);
std::string deflate_raw(std::string_view data, int level = 6);
// Deflate in the zlib format (header and checksum), as PDF streams hold it.
std::string deflate_zlib(std::string_view data, int level = 6);

}  // namespace pm::zip
