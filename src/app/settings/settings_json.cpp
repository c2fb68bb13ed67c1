#include "app/settings/settings_json.h"

#include <charconv>

#include "base/json/sax.h"
#include "base/strings.h"

namespace pm::settings {

namespace {

// The value of a scalar, for messages.
json::Value scalar_value(const Scalar& s) {
  switch (s.kind) {
    case Scalar::Kind::Null:
      return json::Value();
    case Scalar::Kind::Bool:
      return json::Value(s.b);
    case Scalar::Kind::Unsigned:
      return json::Value(s.u);
    case Scalar::Kind::Negative:
      return s.i == 0 ? json::Value(-0.0) : json::Value::integer(s.i);
    case Scalar::Kind::Float:
      return json::Value(s.d);
    case Scalar::Kind::String:
      return json::Value(s.str ? *s.str : std::string());
  }
  return json::Value();
}

// Follows the parser's events: a stack of the open arrays and objects that
// are being read, and a count of the brackets open inside a value that is
// being skipped (which is neither kept nor limited in depth).
class Reader final : public json::SaxHandler {
 public:
  explicit Reader(Slot root) : root_(root) {}
  std::optional<Error> error;

  bool null() override {
    Scalar s;
    return scalar(s);
  }
  bool boolean(bool b) override {
    Scalar s;
    s.kind = Scalar::Kind::Bool;
    s.b = b;
    return scalar(s);
  }
  bool number_unsigned(std::uint64_t u) override {
    Scalar s;
    s.kind = Scalar::Kind::Unsigned;
    s.u = u;
    return scalar(s);
  }
  bool number_integer(std::int64_t i) override {
    Scalar s;
    s.kind = Scalar::Kind::Negative;
    s.i = i;
    return scalar(s);
  }
  bool number_float(double d, std::string_view text) override {
    Scalar s;
    s.kind = Scalar::Kind::Float;
    s.d = d;
    s.text = text;
    return scalar(s);
  }
  bool string(std::string& str) override {
    Scalar s;
    s.kind = Scalar::Kind::String;
    s.str = &str;
    return scalar(s);
  }
  bool start_object() override { return open(true); }
  bool start_array() override { return open(false); }
  bool key(std::string& k) override {
    if (skipping_) return true;
    return check(stack_.back()->key(k));
  }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }

 private:
  Result<Slot> next_slot() {
    if (stack_.empty()) return root_;
    return stack_.back()->next();
  }
  bool scalar(Scalar& s) {
    if (skipping_) return true;
    auto slot = next_slot();
    if (!slot) return fail(std::move(slot).error());
    if (!slot->ops) return true;
    return check(slot->ops->scalar(slot->out, s));
  }
  bool open(bool object) {
    if (skipping_) {
      ++skipping_;
      return true;
    }
    auto slot = next_slot();
    if (!slot) return fail(std::move(slot).error());
    if (!slot->ops) {
      skipping_ = 1;
      return true;
    }
    if (stack_.size() >= static_cast<std::size_t>(json::kMaxDepth))
      return fail(Error(cat("nested more than ", json::kMaxDepth, " levels deep")));
    auto frame = slot->ops->open(slot->out, object);
    if (!frame) return fail(std::move(frame).error());
    stack_.push_back(std::move(*frame));
    return true;
  }
  bool close() {
    if (skipping_) {
      --skipping_;
      return true;
    }
    auto r = stack_.back()->close();
    stack_.pop_back();
    return check(std::move(r));
  }
  bool check(Result<void> r) {
    if (r) return true;
    return fail(std::move(r).error());
  }
  bool fail(Error e) {
    error = std::move(e);
    return false;
  }

  Slot root_;
  std::vector<std::unique_ptr<Frame>> stack_;
  std::size_t skipping_ = 0;
};

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

Result<void> Frame::key(std::string&) { panic("settings: a key inside an array"); }

Result<void> read_into(std::string_view text, Slot root) {
  // The parser would skip a byte-order mark; the settings files have none.
  std::size_t i = 0;
  while (i < text.size() && is_space(text[i])) ++i;
  if (i == text.size()) return Err("no value");
  if (text[i] != '{' && text[i] != '[') return Err("expected an object or an array");
  Reader reader(root);
  auto r = json::sax_parse(text, reader);
  if (reader.error) return Err(std::move(*reader.error));
  return r;
}

namespace {
// Notes every key of the one object it reads; values are skipped.
class KeysFrame final : public Frame {
 public:
  explicit KeysFrame(std::vector<std::string>& keys) : keys_(keys) {}
  Result<void> key(std::string& k) override {
    keys_.push_back(std::move(k));
    return {};
  }
  Result<Slot> next() override { return Slot{}; }
  Result<void> close() override { return {}; }

 private:
  std::vector<std::string>& keys_;
};
}  // namespace

std::optional<std::vector<std::string>> top_level_keys(std::string_view text) {
  static constexpr SlotOps kRoot{
      [](void*, Scalar&) -> Result<void> { return Err("no object"); },
      [](void* out, bool object) -> Result<std::unique_ptr<Frame>> {
        if (!object) return Err("no object");
        return std::unique_ptr<Frame>(
            std::make_unique<KeysFrame>(*static_cast<std::vector<std::string>*>(out)));
      },
  };
  std::vector<std::string> keys;
  if (!read_into(text, Slot{&keys, &kRoot})) return std::nullopt;
  return keys;
}

Error wrong_scalar(const Scalar& s, std::string_view expected) {
  return json::invalid_type(scalar_value(s), expected);
}

Error wrong_container(bool object, std::string_view expected) {
  return Error(cat("invalid type: ", object ? "map" : "sequence", ", expected ", expected));
}

Error too_long(std::size_t n, std::string_view expected) {
  return Error(cat("invalid length ", n, " or more, expected ", expected));
}

Error too_short(std::size_t n, std::string_view expected) { return json::invalid_length(n, expected); }

Result<void> Strict<bool>::scalar(bool& out, Scalar& s) {
  if (s.kind != Scalar::Kind::Bool) return Err(wrong_scalar(s, "a boolean"));
  out = s.b;
  return {};
}

Result<void> Strict<std::string>::scalar(std::string& out, Scalar& s) {
  if (s.kind != Scalar::Kind::String) return Err(wrong_scalar(s, "a string"));
  out = std::move(*s.str);
  return {};
}

Result<void> Strict<double>::scalar(double& out, Scalar& s) {
  switch (s.kind) {
    case Scalar::Kind::Unsigned:
      out = static_cast<double>(s.u);
      return {};
    case Scalar::Kind::Negative:
      out = s.i == 0 ? -0.0 : static_cast<double>(s.i);
      return {};
    case Scalar::Kind::Float:
      out = s.d;  // the parser refuses what lies beyond the double range
      return {};
    default:
      return Err(wrong_scalar(s, "f64"));
  }
}

Result<void> Strict<float>::scalar(float& out, Scalar& s) {
  switch (s.kind) {
    case Scalar::Kind::Unsigned:
      out = static_cast<float>(s.u);
      return {};
    case Scalar::Kind::Negative:
      out = s.i == 0 ? -0.0f : static_cast<float>(s.i);
      return {};
    case Scalar::Kind::Float: {
      // Rounding the double again would be off for a text that lies just
      // past the midpoint of two floats, so the text is rounded directly.
      float f = 0;
      auto [end, ec] = std::from_chars(s.text.data(), s.text.data() + s.text.size(), f);
      if (ec == std::errc::result_out_of_range) {
        // Too large for a float, or so small that it is zero.
        if (std::fabs(s.d) >= 1) return Err(json::invalid_value(s.text, "f32"));
        f = s.text.starts_with('-') ? -0.0f : 0.0f;
      } else if (ec != std::errc() || end != s.text.data() + s.text.size() || !std::isfinite(f)) {
        return Err(json::invalid_value(s.text, "f32"));
      }
      out = f;
      return {};
    }
    default:
      return Err(wrong_scalar(s, "f32"));
  }
}

Result<std::uint64_t> read_unsigned(const Scalar& s, std::uint64_t max, std::string_view name) {
  if (s.kind != Scalar::Kind::Unsigned) return Err(wrong_scalar(s, name));
  if (s.u > max) return Err(json::invalid_value(cat("integer `", s.u, "`"), name));
  return s.u;
}

Result<std::int64_t> read_signed(const Scalar& s, std::int64_t min, std::int64_t max, std::string_view name) {
  if (s.kind == Scalar::Kind::Unsigned) {
    if (s.u > static_cast<std::uint64_t>(max))
      return Err(json::invalid_value(cat("integer `", s.u, "`"), name));
    return static_cast<std::int64_t>(s.u);
  }
  if (s.kind == Scalar::Kind::Negative && s.i != 0) {
    if (s.i < min) return Err(json::invalid_value(cat("integer `", s.i, "`"), name));
    return s.i;
  }
  return Err(wrong_scalar(s, name));
}

// ---------------------------------------------------------------------------
// Enumerations

Result<std::size_t> read_enum_name(std::span<const std::string_view> names, const Scalar& s) {
  if (s.kind != Scalar::Kind::String) return Err(wrong_scalar(s, "string or map"));
  if (auto i = json::match_name(names, *s.str)) return *i;
  return Err(json::unknown_variant(*s.str, names));
}

namespace {

// The value of the one-key object form of a name: null only.
struct NullOnly {
  static Result<void> scalar(char&, Scalar& s) {
    if (s.kind != Scalar::Kind::Null) return Err(wrong_scalar(s, "unit"));
    return {};
  }
  static Result<std::unique_ptr<Frame>> open(char&, bool object) {
    return Err(wrong_container(object, "unit"));
  }
};

class EnumObjectFrame final : public Frame {
 public:
  EnumObjectFrame(std::span<const std::string_view> names, void* out, void (*set)(void*, std::size_t))
      : names_(names), out_(out), set_(set) {}
  Result<void> key(std::string& k) override {
    if (count_++ > 0) return Err(json::invalid_value("map", "map with a single key"));
    auto i = json::match_name(names_, k);
    if (!i) return Err(json::unknown_variant(k, names_));
    index_ = *i;
    return {};
  }
  Result<Slot> next() override { return slot_of<NullOnly>(unit_); }
  Result<void> close() override {
    if (count_ != 1) return Err(json::invalid_value("map", "map with a single key"));
    set_(out_, index_);
    return {};
  }

 private:
  std::span<const std::string_view> names_;
  void* out_;
  void (*set_)(void*, std::size_t);
  std::size_t count_ = 0, index_ = 0;
  char unit_ = 0;
};

// ---------------------------------------------------------------------------
// Records

class RecordObjectFrame final : public Frame {
 public:
  RecordObjectFrame(const RecordTable& t, void* rec) : t_(t), rec_(rec), seen_(t.fields.size(), false) {}
  Result<void> key(std::string& k) override {
    current_.reset();
    for (std::size_t i = 0; i < t_.fields.size(); ++i) {
      if (t_.fields[i].key != k) continue;
      // A repeated key is read again over the earlier value: the last one
      // holds, as in plain JSON elsewhere. Refusing it would cost the user
      // every other setting of the file.
      seen_[i] = true;
      current_ = i;
      break;
    }
    return {};
  }
  Result<Slot> next() override {
    if (!current_) return Slot{};  // a key the record does not have
    return t_.fields[*current_].handle->slot(rec_);
  }
  Result<void> close() override {
    for (std::size_t i = 0; i < t_.fields.size(); ++i) {
      if (seen_[i]) continue;
      if (t_.fields[i].absence == json::Absence::Required) return Err(json::missing_field(t_.fields[i].key));
      t_.fields[i].handle->fill_absent(rec_);
    }
    return {};
  }

 private:
  const RecordTable& t_;
  void* rec_;
  std::vector<bool> seen_;
  std::optional<std::size_t> current_;
};

class RecordArrayFrame final : public Frame {
 public:
  RecordArrayFrame(const RecordTable& t, void* rec) : t_(t), rec_(rec) {}
  Result<Slot> next() override {
    if (n_ >= t_.fields.size())
      return Err(too_long(n_ + 1, cat("struct ", t_.name, " with ", t_.fields.size(), " elements")));
    return t_.fields[n_++].handle->slot(rec_);
  }
  Result<void> close() override {
    for (std::size_t i = n_; i < t_.fields.size(); ++i) {
      if (t_.fields[i].absence == json::Absence::Required)
        return Err(json::invalid_length(n_, cat("struct ", t_.name)));
      t_.fields[i].handle->fill_absent(rec_);
    }
    return {};
  }

 private:
  const RecordTable& t_;
  void* rec_;
  std::size_t n_ = 0;
};

}  // namespace

std::unique_ptr<Frame> enum_object_frame(std::span<const std::string_view> names, void* out,
                                         void (*set)(void* out, std::size_t index)) {
  return std::make_unique<EnumObjectFrame>(names, out, set);
}

std::unique_ptr<Frame> record_object_frame(const RecordTable& t, void* rec) {
  return std::make_unique<RecordObjectFrame>(t, rec);
}

std::unique_ptr<Frame> record_array_frame(const RecordTable& t, void* rec) {
  return std::make_unique<RecordArrayFrame>(t, rec);
}

Result<void> record_scalar(const RecordTable& t, const Scalar& s) {
  return Err(wrong_scalar(s, cat("struct ", t.name)));
}

}  // namespace pm::settings
