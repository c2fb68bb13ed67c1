#include "base/zip.h"

#include <libdeflate.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <unordered_map>

#include "base/huge_pages.h"
#include "base/strings.h"
#include "base/utf8.h"

namespace pm::zip {

namespace {
std::string error_text(zip_error_t* e) { return zip_error_strerror(e); }
}  // namespace

// ---------------------------------------------------------------------------
// Writer

struct Writer::Impl {
  zip_source_t* buffer = nullptr;  // the archive's bytes, kept past zip_close
  zip_t* archive = nullptr;
  std::string failed;  // first error, sticky

  ~Impl() {
    if (archive) zip_discard(archive);
    if (buffer) zip_source_free(buffer);
  }
};

Writer::Writer() : impl_(std::make_unique<Impl>()) {
  zip_error_t err;
  zip_error_init(&err);
  impl_->buffer = zip_source_buffer_create(nullptr, 0, 0, &err);
  if (!impl_->buffer) {
    impl_->failed = error_text(&err);
  } else {
    zip_source_keep(impl_->buffer);
    impl_->archive = zip_open_from_source(impl_->buffer, ZIP_TRUNCATE, &err);
    if (!impl_->archive) impl_->failed = error_text(&err);
  }
  zip_error_fini(&err);
}

Writer::~Writer() = default;
Writer::Writer(Writer&&) noexcept = default;
Writer& Writer::operator=(Writer&&) noexcept = default;

Result<void> Writer::add(std::string_view name, std::string_view bytes, Method method, int level) {
  if (!impl_->failed.empty()) return Err(impl_->failed);
  // libzip reads entry data at zip_close, so it owns a copy.
  void* copy = bytes.empty() ? nullptr : std::malloc(bytes.size());
  if (copy) std::memcpy(copy, bytes.data(), bytes.size());
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* src = zip_source_buffer_create(copy, bytes.size(), copy ? 1 : 0, &err);
  if (!src) {
    std::free(copy);
    impl_->failed = error_text(&err);
    zip_error_fini(&err);
    return Err(impl_->failed);
  }
  zip_error_fini(&err);
  return add_source(name, src, method, level);
}

Result<void> Writer::add_source(std::string_view name, zip_source* src, Method method, int level) {
  std::string n(name);
  zip_int64_t idx = zip_file_add(impl_->archive, n.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
  if (idx < 0) {
    zip_source_free(src);
    impl_->failed = zip_strerror(impl_->archive);
    return Err(impl_->failed);
  }
  auto i = static_cast<zip_uint64_t>(idx);
  zip_int32_t m = method == Method::Store ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
  if (zip_set_file_compression(impl_->archive, i, m,
                               method == Method::Store ? 0 : static_cast<zip_uint32_t>(level)) < 0 ||
      zip_file_set_dostime(impl_->archive, i, 0x0000, 0x0021, 0) < 0) {
    impl_->failed = zip_strerror(impl_->archive);
    return Err(impl_->failed);
  }
  return {};
}

// libzip deflates an entry with zlib at memory level 9 and no flushes, so the
// same settings give the same bytes however the input comes in pieces.
struct DeflatedEntry::Impl {
  z_stream zs{};
  bool ready = false;
  std::string out;  // deflated so far
  std::uint64_t size = 0;
  std::uint32_t crc = 0;
  int level;

  explicit Impl(int deflate_level) : level(deflate_level) {
    ready = deflateInit2(&zs, level, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) == Z_OK;
    crc = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
  }
  ~Impl() {
    if (ready) deflateEnd(&zs);
  }
  // Deflates `bytes` (the last of them when finishing); false on failure.
  bool run(std::string_view bytes, int flush) {
    if (!ready) return false;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    zs.avail_in = static_cast<uInt>(bytes.size());
    for (;;) {
      const std::size_t room = std::max<std::size_t>(bytes.size() / 4, 1u << 16);
      const std::size_t at = out.size();
      out.resize(at + room);
      zs.next_out = reinterpret_cast<Bytef*>(out.data() + at);
      zs.avail_out = static_cast<uInt>(room);
      const int r = deflate(&zs, flush);
      out.resize(out.size() - zs.avail_out);
      if (r == Z_STREAM_ERROR) return ready = false;
      if (flush == Z_FINISH ? r == Z_STREAM_END : zs.avail_in == 0 && zs.avail_out != 0) return true;
    }
  }
};

DeflatedEntry::DeflatedEntry(int level) : impl_(std::make_unique<Impl>(level)) {}
DeflatedEntry::~DeflatedEntry() = default;
DeflatedEntry::DeflatedEntry(DeflatedEntry&&) noexcept = default;
DeflatedEntry& DeflatedEntry::operator=(DeflatedEntry&&) noexcept = default;

void DeflatedEntry::write(std::string_view bytes) {
  // zlib counts in 32 bits: a long piece goes in parts.
  constexpr std::size_t kPart = std::size_t{1} << 30;
  for (std::size_t at = 0; at < bytes.size(); at += kPart) {
    const std::string_view part = bytes.substr(at, kPart);
    impl_->crc = static_cast<std::uint32_t>(
        crc32(impl_->crc, reinterpret_cast<const Bytef*>(part.data()), static_cast<uInt>(part.size())));
    impl_->size += part.size();
    impl_->run(part, Z_NO_FLUSH);
  }
}

namespace {

// Serves deflated bytes to libzip as an entry already compressed, which it
// copies as they are.
struct Deflated {
  std::string bytes;
  std::uint64_t size = 0;
  std::uint32_t crc = 0;
  std::uint64_t at = 0;
};

zip_int64_t serve_deflated(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
  auto* d = static_cast<Deflated*>(state);
  switch (cmd) {
    case ZIP_SOURCE_OPEN:
      d->at = 0;
      return 0;
    case ZIP_SOURCE_READ: {
      const zip_uint64_t n = std::min<zip_uint64_t>(len, d->bytes.size() - d->at);
      std::memcpy(data, d->bytes.data() + d->at, n);
      d->at += n;
      return static_cast<zip_int64_t>(n);
    }
    case ZIP_SOURCE_CLOSE:
      return 0;
    case ZIP_SOURCE_STAT: {
      auto* st = static_cast<zip_stat_t*>(data);
      zip_stat_init(st);
      st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC |
                  ZIP_STAT_ENCRYPTION_METHOD;
      st->size = d->size;
      st->comp_size = d->bytes.size();
      st->comp_method = ZIP_CM_DEFLATE;
      st->encryption_method = ZIP_EM_NONE;
      st->crc = d->crc;
      return sizeof(*st);
    }
    case ZIP_SOURCE_ERROR:
      return static_cast<zip_int64_t>(2 * sizeof(int));
    case ZIP_SOURCE_FREE:
      delete d;
      return 0;
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                            ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
      return -1;
  }
}

}  // namespace

Result<void> Writer::add_deflated(std::string_view name, DeflatedEntry entry) {
  if (!impl_->failed.empty()) return Err(impl_->failed);
  DeflatedEntry::Impl& e = *entry.impl_;
  if (!e.run({}, Z_FINISH)) return Err(impl_->failed = cat("cannot compress ", name));
  auto* served = new Deflated{std::move(e.out), e.size, e.crc, 0};
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* src = zip_source_function_create(serve_deflated, served, &err);
  if (!src) {
    delete served;
    impl_->failed = error_text(&err);
    zip_error_fini(&err);
    return Err(impl_->failed);
  }
  zip_error_fini(&err);
  return add_source(name, src, Method::Deflate, e.level);
}

Result<std::string> Writer::finish() {
  if (!impl_->failed.empty()) return Err(impl_->failed);
  if (zip_close(impl_->archive) < 0) {
    impl_->failed = zip_strerror(impl_->archive);
    return Err(impl_->failed);
  }
  impl_->archive = nullptr;
  zip_stat_t st;
  if (zip_source_stat(impl_->buffer, &st) < 0 || zip_source_open(impl_->buffer) < 0) {
    impl_->failed = "cannot read the written archive";
    return Err(impl_->failed);
  }
  std::string out(static_cast<std::size_t>(st.size), '\0');
  zip_int64_t n = out.empty() ? 0 : zip_source_read(impl_->buffer, out.data(), out.size());
  zip_source_close(impl_->buffer);
  if (n < 0 || static_cast<zip_uint64_t>(n) != st.size) {
    impl_->failed = "cannot read the written archive";
    return Err(impl_->failed);
  }
  impl_->failed = "archive already finished";
  return out;
}

// ---------------------------------------------------------------------------
// Reader

struct Reader::Impl {
  std::string bytes;  // the archive when the reader owns it
  std::size_t archive_size = 0;
  zip_t* archive = nullptr;  // reads the archive's bytes in place
  std::vector<std::string> names;
  std::unordered_map<std::string_view, std::size_t> first_of;  // name -> first entry of that name
  Limits limits;
  mutable std::uint64_t total_read = 0;

  ~Impl() {
    if (archive) zip_discard(archive);
  }
};

Reader::Reader() : impl_(std::make_unique<Impl>()) {}
Reader::~Reader() = default;
Reader::Reader(Reader&&) noexcept = default;
Reader& Reader::operator=(Reader&&) noexcept = default;

Result<Reader> Reader::open(std::string bytes, Limits limits) {
  Reader r;
  r.impl_->bytes = std::move(bytes);
  const std::string_view view = r.impl_->bytes;  // the Impl stays put when r moves
  return open_source(std::move(r), view, limits);
}

Result<Reader> Reader::borrow(std::string_view bytes, Limits limits) {
  return open_source(Reader(), bytes, limits);
}

Result<Reader> Reader::open_source(Reader r, std::string_view bytes, Limits limits) {
  r.impl_->limits = limits;
  r.impl_->archive_size = bytes.size();
  zip_error_t err;
  zip_error_init(&err);
  // Consistency checks catch local headers that disagree with the central
  // directory, among them overlapping entries; they refuse a repeated name
  // too, so an archive allowed those is opened again without them.
  for (const int flags : {ZIP_RDONLY | ZIP_CHECKCONS, ZIP_RDONLY}) {
    zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &err);
    if (!src) {
      std::string msg = error_text(&err);
      zip_error_fini(&err);
      return Err(msg);
    }
    r.impl_->archive = zip_open_from_source(src, flags, &err);
    if (r.impl_->archive) break;
    zip_source_free(src);
    if (flags == ZIP_RDONLY || !limits.duplicate_names || zip_error_code_zip(&err) != ZIP_ER_EXISTS) {
      std::string msg = error_text(&err);
      zip_error_fini(&err);
      return Err(msg);
    }
    zip_error_fini(&err);
    zip_error_init(&err);
  }
  zip_error_fini(&err);
  zip_int64_t n = zip_get_num_entries(r.impl_->archive, 0);
  if (n < 0 || static_cast<std::uint64_t>(n) > limits.max_entries)
    return Err(cat("too many entries in archive (", n, ")"));
  r.impl_->names.reserve(static_cast<std::size_t>(n));
  for (zip_int64_t i = 0; i < n; ++i) {
    const char* name = zip_get_name(r.impl_->archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
    r.impl_->names.emplace_back(name ? name : "");
  }
  // Look-ups by exact bytes, no case folding; the first entry of a name wins.
  r.impl_->first_of.reserve(r.impl_->names.size());
  for (std::size_t i = 0; i < r.impl_->names.size(); ++i) r.impl_->first_of.emplace(r.impl_->names[i], i);
  return r;
}

const std::vector<std::string>& Reader::names() const { return impl_->names; }

bool Reader::contains(std::string_view name) const { return impl_->first_of.count(name) != 0; }

namespace {

// Errors that mean the entry's bytes are not what its headers say.
bool is_damage(int code) {
  switch (code) {
    case ZIP_ER_CRC:
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPRESSED_DATA:
    case ZIP_ER_INCONS:
    case ZIP_ER_EOF:
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
      return true;
    default:
      return false;
  }
}

// Entry names are raw bytes from outside; messages stay UTF-8.
std::string shown(std::string_view name) { return utf8::sanitize(name); }
std::string damaged(std::string_view name) { return cat(shown(name), " is damaged"); }
std::string false_size(std::string_view name, std::uint64_t claim) {
  return cat(shown(name), " is damaged: it does not hold the ", claim, " bytes its header claims");
}
std::string unreadable(std::string_view name, std::string_view why) {
  return cat("cannot read entry ", shown(name), ": ", why);
}

// Grows a string or byte vector to `size` bytes, a string with a text's
// room past its end (a byte vector keeps none past the claim), in fresh
// memory that is written once, front to back.
template <class Buffer>
void grow_to(Buffer& out, std::size_t size) {
  if constexpr (std::is_same_v<Buffer, std::string>)
    out.reserve(size + Reader::kTextRoom);
  else
    out.reserve(size);
  advise_huge_pages(out.data(), out.capacity());
  out.resize(size);
}

// Room for an entry of `size` bytes, with a text's room past its end.
template <class Buffer>
Buffer room_for(std::size_t size) {
  if constexpr (std::is_same_v<Buffer, Text>) {
    Text out = Text::uninitialised(size);
    advise_huge_pages(out.data(), size + Reader::kTextRoom);
    return out;
  } else {
    Buffer out;
    grow_to(out, size);
    return out;
  }
}

// A deflated entry inflated by libdeflate in one call, its checksum
// checked: several times faster than the library's zlib reading. None when
// the entry is anything but whole, honest data of its claimed size (the
// library's reading then tells what is wrong).
template <class Buffer>
std::optional<Buffer> inflate_whole(zip_t* archive, zip_uint64_t index, const zip_stat_t& st) {
  zip_file_t* f = zip_fopen_index(archive, index, ZIP_FL_COMPRESSED);
  if (!f) return std::nullopt;
  std::string packed(static_cast<std::size_t>(st.comp_size), '\0');
  const zip_int64_t n = zip_fread(f, packed.data(), packed.size());
  zip_fclose(f);
  if (n < 0 || static_cast<zip_uint64_t>(n) != st.comp_size) return std::nullopt;
  struct Decompressor {
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    ~Decompressor() { libdeflate_free_decompressor(d); }
  };
  thread_local Decompressor decompressor;
  if (!decompressor.d) return std::nullopt;
  const auto size = static_cast<std::size_t>(st.size);
  Buffer out = room_for<Buffer>(size);
  std::size_t used = 0, made = 0;
  const libdeflate_result r = libdeflate_deflate_decompress_ex(decompressor.d, packed.data(), packed.size(),
                                                               out.data(), size, &used, &made);
  if (r != LIBDEFLATE_SUCCESS || used != packed.size() || made != size ||
      libdeflate_crc32(0, out.data(), size) != st.crc)
    return std::nullopt;
  return out;
}

// The entry read through the library, the buffer growing with the data
// actually produced from `first` bytes on, up to the claim.
template <class Buffer>
Result<Buffer> read_stream(zip_t* archive, zip_uint64_t index, std::string_view name, std::uint64_t claim,
                           std::uint64_t first, std::uint64_t& total_read) {
  zip_file_t* f = zip_fopen_index(archive, index, 0);
  if (!f) {
    zip_error_t* e = zip_get_error(archive);
    if (is_damage(zip_error_code_zip(e))) return Err(damaged(name));
    return Err(unreadable(name, zip_error_strerror(e)));
  }

  Buffer out;
  std::uint64_t got = 0;
  std::string failure;
  for (;;) {
    if (got == out.size()) {
      if (got == claim) {
        // Anything beyond the claim means the claim is false.
        char extra;
        zip_int64_t n = zip_fread(f, &extra, 1);
        if (n > 0) {
          failure = false_size(name, claim);
        } else if (n < 0) {
          const bool damage = is_damage(zip_error_code_zip(zip_file_get_error(f)));
          failure = damage ? damaged(name) : unreadable(name, zip_file_strerror(f));
        }
        break;
      }
      const std::uint64_t want = std::max({first, 2 * got, std::uint64_t{4096}});
      grow_to(out, static_cast<std::size_t>(std::min(claim, want)));
    }
    zip_int64_t n = zip_fread(f, out.data() + got, out.size() - got);
    if (n == 0) {  // the data ends short of the claim
      failure = false_size(name, claim);
      break;
    }
    if (n < 0) {
      const int code = zip_error_code_zip(zip_file_get_error(f));
      // At the end of the data the library checks the checksum, then the
      // size; an inconsistency there is a size that disagrees.
      if (code == ZIP_ER_INCONS)
        failure = false_size(name, claim);
      else if (is_damage(code))
        failure = damaged(name);
      else
        failure = unreadable(name, zip_file_strerror(f));
      break;
    }
    got += static_cast<std::uint64_t>(n);
  }
  if (zip_fclose(f) != 0 && failure.empty()) failure = damaged(name);
  if (!failure.empty()) return Err(std::move(failure));
  total_read += got;
  return out;
}

}  // namespace

Text Text::uninitialised(std::size_t size) {
  Text t;
  t.fresh_ = std::make_unique_for_overwrite<char[]>(size + Reader::kTextRoom);
  std::memset(t.fresh_.get() + size, 0, Reader::kTextRoom);
  t.size_ = size;
  return t;
}

bool Text::has_room(std::size_t n) const {
  if (fresh_) return n <= Reader::kTextRoom;
  return kept_.capacity() - kept_.size() >= n;
}

void Text::release() {
  fresh_.reset();
  size_ = 0;
  kept_ = std::string();
}

Result<void> Reader::check_claim(std::size_t entry, zip_stat_t& st) const {
  if (entry >= impl_->names.size()) return Err(cat("no entry number ", entry));
  const std::string_view name = impl_->names[entry];
  zip_stat_init(&st);
  if (zip_stat_index(impl_->archive, static_cast<zip_uint64_t>(entry), 0, &st) < 0)
    return Err(zip_strerror(impl_->archive));
  const Limits& lim = impl_->limits;
  if (!(st.valid & ZIP_STAT_SIZE) || st.size > lim.max_entry)
    return Err(cat("entry ", shown(name), " is too large"));
  if (impl_->total_read + st.size > lim.max_total) return Err("archive expands beyond the size limit");
  if (lim.max_ratio > 0 && st.size > lim.ratio_floor) {
    std::uint64_t packed = impl_->archive_size;
    if ((st.valid & ZIP_STAT_COMP_SIZE) && st.comp_size < packed) packed = st.comp_size;
    if (st.size / lim.max_ratio > packed)
      return Err(cat("entry ", shown(name), " claims ", st.size, " bytes, more than ", lim.max_ratio,
                     " times the ", packed, " it is stored in"));
  }
  return {};
}

template <class Buffer>
Result<Buffer> Reader::read_into(std::size_t entry) const {
  zip_stat_t st;
  PM_TRY(check_claim(entry, st));
  const std::string_view name = impl_->names[entry];
  const auto index = static_cast<zip_uint64_t>(entry);
  const std::uint64_t claim = st.size;
  // The header's size is only a claim: the buffer grows with the data
  // actually produced, starting from what the stored bytes can plausibly
  // give, and the claim only caps it. Pretty-printed JSON packs 20 to 50
  // times; starting at 64 times lets an honest claim for such text be met
  // by one buffer, as growing a 30 MB text by doubling costs more than
  // inflating it, while a false claim still costs only a small multiple of
  // the file.
  constexpr std::uint64_t kPlausibleRatio = 64;
  std::uint64_t packed = impl_->archive_size;
  if ((st.valid & ZIP_STAT_COMP_SIZE) && st.comp_size < packed) packed = st.comp_size;
  const bool stored = (st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method == ZIP_CM_STORE;
  const std::uint64_t first = stored ? packed : std::max<std::uint64_t>(packed * kPlausibleRatio, 64 << 10);
  const std::uint64_t wanted =
      ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC | ZIP_STAT_ENCRYPTION_METHOD;
  // Whole and honest deflated data within what the first buffer would hold
  // is inflated in one call; anything else is read below, which says why.
  if ((st.valid & wanted) == wanted && st.comp_method == ZIP_CM_DEFLATE &&
      st.encryption_method == ZIP_EM_NONE && st.comp_size <= impl_->archive_size && claim <= first) {
    if (std::optional<Buffer> whole = inflate_whole<Buffer>(impl_->archive, index, st)) {
      impl_->total_read += claim;
      return std::move(*whole);
    }
  }
  if constexpr (std::is_same_v<Buffer, Text>) {
    auto text = read_stream<std::string>(impl_->archive, index, name, claim, first, impl_->total_read);
    if (!text) return Err(std::move(text).error());
    return Text(std::move(*text));
  } else {
    return read_stream<Buffer>(impl_->archive, index, name, claim, first, impl_->total_read);
  }
}

struct EntryStream::Impl {
  zip_file_t* file = nullptr;
  std::string name;
  std::uint64_t claim = 0;
  std::uint64_t got = 0;
  std::string piece;
  // An entry inflated whole, handed out a piece at a time.
  std::optional<std::string> whole;
  std::string failure;  // sticky
  bool done = false;

  ~Impl() {
    if (file) zip_fclose(file);
  }
  Result<std::string_view> fail(std::string why) {
    failure = std::move(why);
    return Err(failure);
  }
};

EntryStream::EntryStream() : impl_(std::make_unique<Impl>()) {}
EntryStream::~EntryStream() = default;
EntryStream::EntryStream(EntryStream&&) noexcept = default;
EntryStream& EntryStream::operator=(EntryStream&&) noexcept = default;

std::uint64_t EntryStream::read() const { return impl_->got; }

Result<std::string_view> EntryStream::next() {
  Impl& s = *impl_;
  if (!s.failure.empty()) return Err(s.failure);
  if (s.done) return std::string_view();
  if (s.whole) {
    const std::string_view piece = std::string_view(*s.whole).substr(s.got, std::size_t{1} << 20);
    s.got += piece.size();
    if (piece.empty()) {
      s.done = true;
      s.whole.reset();
    }
    return piece;
  }
  // A small entry gets a small buffer: a package holds thousands of them.
  constexpr std::uint64_t kPiece = std::uint64_t{1} << 20;
  if (s.piece.empty()) s.piece.resize(static_cast<std::size_t>(s.claim < kPiece ? s.claim + 1 : kPiece));
  const zip_int64_t n = zip_fread(s.file, s.piece.data(), s.piece.size());
  if (n < 0) {
    const int code = zip_error_code_zip(zip_file_get_error(s.file));
    // As in read_stream: an inconsistency at the end is a size that disagrees.
    if (code == ZIP_ER_INCONS) return s.fail(false_size(s.name, s.claim));
    if (is_damage(code)) return s.fail(damaged(s.name));
    return s.fail(unreadable(s.name, zip_file_strerror(s.file)));
  }
  if (n == 0) {
    s.done = true;
    const int closed = zip_fclose(s.file);
    s.file = nullptr;
    if (s.got != s.claim) return s.fail(false_size(s.name, s.claim));
    if (closed != 0) return s.fail(damaged(s.name));
    return std::string_view();
  }
  if (s.got + static_cast<std::uint64_t>(n) > s.claim) return s.fail(false_size(s.name, s.claim));
  s.got += static_cast<std::uint64_t>(n);
  return std::string_view(s.piece.data(), static_cast<std::size_t>(n));
}

Result<EntryStream> Reader::stream_at(std::size_t entry) const {
  zip_stat_t st;
  PM_TRY(check_claim(entry, st));
  const std::string_view name = impl_->names[entry];
  EntryStream stream;
  stream.impl_->name = std::string(name);
  stream.impl_->claim = st.size;
  // Whole and honest deflated data of a size that costs little to hold is
  // inflated in one call, as read does, libdeflate being several times
  // faster than the library's reading; anything else as it comes.
  constexpr std::uint64_t kWhole = std::uint64_t{64} << 20;
  const std::uint64_t wanted =
      ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC | ZIP_STAT_ENCRYPTION_METHOD;
  if ((st.valid & wanted) == wanted && st.comp_method == ZIP_CM_DEFLATE &&
      st.encryption_method == ZIP_EM_NONE && st.comp_size <= impl_->archive_size && st.size <= kWhole)
    stream.impl_->whole = inflate_whole<std::string>(impl_->archive, static_cast<zip_uint64_t>(entry), st);
  if (!stream.impl_->whole) {
    zip_file_t* f = zip_fopen_index(impl_->archive, static_cast<zip_uint64_t>(entry), 0);
    if (!f) {
      zip_error_t* e = zip_get_error(impl_->archive);
      if (is_damage(zip_error_code_zip(e))) return Err(damaged(name));
      return Err(unreadable(name, zip_error_strerror(e)));
    }
    stream.impl_->file = f;
  }
  // The claim is counted whole now: the stream never gives more.
  impl_->total_read += st.size;
  return stream;
}

Result<std::size_t> Reader::index_of(std::string_view name) const {
  auto found = impl_->first_of.find(name);
  if (found == impl_->first_of.end()) return Err(cat("no entry named ", shown(name)));
  return found->second;
}

Result<std::string> Reader::read(std::string_view name) const {
  return read_into<std::string>(PM_TRY(index_of(name)));
}

Result<std::string> Reader::read_at(std::size_t index) const { return read_into<std::string>(index); }

Result<std::vector<std::uint8_t>> Reader::read_bytes(std::string_view name) const {
  return read_into<std::vector<std::uint8_t>>(PM_TRY(index_of(name)));
}

Result<Text> Reader::read_text(std::string_view name) const {
  return read_into<Text>(PM_TRY(index_of(name)));
}

// ---------------------------------------------------------------------------
// Raw deflate

Result<std::string> inflate_raw(std::string_view compressed, std::uint64_t max_output) {
  static constexpr std::string_view kEndOfData = "unexpected end of data";
  z_stream zs{};
  if (inflateInit2(&zs, -15) != Z_OK) return Err(zs.msg ? std::string(zs.msg) : std::string("cannot start"));
  std::string out;
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  zs.avail_in = static_cast<uInt>(compressed.size());
  char buf[65536];
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    zs.next_out = reinterpret_cast<Bytef*>(buf);
    zs.avail_out = sizeof buf;
    rc = inflate(&zs, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) {
      std::string message(rc == Z_BUF_ERROR ? kEndOfData : std::string_view(zs.msg ? zs.msg : zError(rc)));
      inflateEnd(&zs);
      return Err(std::move(message));
    }
    out.append(buf, sizeof buf - zs.avail_out);
    if (out.size() > max_output) {
      inflateEnd(&zs);
      return Err("data expands beyond the size limit");
    }
    if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0) {
      inflateEnd(&zs);
      return Err(kEndOfData);
    }
  }
  inflateEnd(&zs);
  return out;
}

namespace {
// window_bits -15 writes raw deflate, 15 the zlib format.
std::string deflate_with(std::string_view data, int level, int window_bits) {
  z_stream zs{};
  if (deflateInit2(&zs, level, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  std::string out(deflateBound(&zs, static_cast<uLong>(data.size())), '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  zs.avail_in = static_cast<uInt>(data.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}
}  // namespace

std::string deflate_raw(std::string_view data, int level) { return deflate_with(data, level, -15); }
std::string deflate_zlib(std::string_view data, int level) { return deflate_with(data, level, 15); }

}  // namespace pm::zip
