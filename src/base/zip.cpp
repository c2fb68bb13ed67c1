#include "base/zip.h"

#include <zip.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>

#include "base/strings.h"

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
  std::string n(name);
  zip_int64_t idx = zip_file_add(impl_->archive, n.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
  if (idx < 0) {
    zip_source_free(src);
    impl_->failed = zip_strerror(impl_->archive);
    return Err(impl_->failed);
  }
  auto i = static_cast<zip_uint64_t>(idx);
  zip_int32_t m = method == Method::Store ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
  if (zip_set_file_compression(impl_->archive, i, m, method == Method::Store ? 0 : static_cast<zip_uint32_t>(level)) < 0 ||
      zip_file_set_dostime(impl_->archive, i, 0x0000, 0x0021, 0) < 0) {
    impl_->failed = zip_strerror(impl_->archive);
    return Err(impl_->failed);
  }
  return {};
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
  std::string bytes;  // the archive; libzip reads it in place
  zip_t* archive = nullptr;
  std::vector<std::string> names;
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
  r.impl_->limits = limits;
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* src = zip_source_buffer_create(r.impl_->bytes.data(), r.impl_->bytes.size(), 0, &err);
  if (!src) {
    std::string msg = error_text(&err);
    zip_error_fini(&err);
    return Err(msg);
  }
  // Consistency checks catch local headers that disagree with the central
  // directory, among them overlapping entries.
  r.impl_->archive = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &err);
  if (!r.impl_->archive) {
    zip_source_free(src);
    std::string msg = error_text(&err);
    zip_error_fini(&err);
    return Err(msg);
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
  return r;
}

const std::vector<std::string>& Reader::names() const { return impl_->names; }

bool Reader::contains(std::string_view name) const {
  for (const auto& n : impl_->names)
    if (n == name) return true;
  return false;
}

Result<std::string> Reader::read(std::string_view name) const {
  // Look the name up ourselves: exact bytes, no case folding, and the first
  // entry of that name in central-directory order.
  std::size_t index = impl_->names.size();
  for (std::size_t i = 0; i < impl_->names.size(); ++i) {
    if (impl_->names[i] == name) {
      index = i;
      break;
    }
  }
  if (index == impl_->names.size()) return Err(cat("no entry named ", name));
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(impl_->archive, index, 0, &st) < 0) return Err(zip_strerror(impl_->archive));
  const Limits& lim = impl_->limits;
  if (!(st.valid & ZIP_STAT_SIZE) || st.size > lim.max_entry) return Err(cat("entry ", name, " is too large"));
  if (impl_->total_read + st.size > lim.max_total) return Err("archive expands beyond the size limit");
  zip_file_t* f = zip_fopen_index(impl_->archive, index, 0);
  if (!f) return Err(zip_strerror(impl_->archive));
  std::string out(static_cast<std::size_t>(st.size), '\0');
  std::uint64_t got = 0;
  bool ok = true;
  while (got < st.size) {
    zip_int64_t n = zip_fread(f, out.data() + got, st.size - got);
    if (n <= 0) {
      ok = false;
      break;
    }
    got += static_cast<std::uint64_t>(n);
  }
  // Data beyond the declared size means the entry lies about its size.
  char extra;
  if (ok && zip_fread(f, &extra, 1) != 0) ok = false;
  std::string failure = ok ? std::string() : std::string(zip_file_strerror(f));
  if (zip_fclose(f) != 0 && ok) {
    ok = false;
    failure = "checksum or data error";
  }
  if (!ok) return Err(cat("cannot read entry ", name, ": ", failure));
  impl_->total_read += st.size;
  return out;
}

// ---------------------------------------------------------------------------
// Raw deflate

Result<std::string> inflate_raw(std::string_view compressed, std::uint64_t max_output) {
  z_stream zs{};
  if (inflateInit2(&zs, -15) != Z_OK) return Err("inflate: cannot start");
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
      inflateEnd(&zs);
      return Err(rc == Z_BUF_ERROR ? "inflate: truncated data" : "inflate: damaged data");
    }
    out.append(buf, sizeof buf - zs.avail_out);
    if (out.size() > max_output) {
      inflateEnd(&zs);
      return Err("inflate: data expands beyond the size limit");
    }
    if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0) {
      inflateEnd(&zs);
      return Err("inflate: truncated data");
    }
  }
  inflateEnd(&zs);
  return out;
}

std::string deflate_raw(std::string_view data, int level) {
  z_stream zs{};
  deflateInit2(&zs, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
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

}  // namespace pm::zip
