#pragma once
// Reading and writing records in tests: the message of a failed read, a read
// expected to succeed, the compact text, a round trip and values equal but
// for their numbers' last digits.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "base/json/mapping.h"
#include "base/json/value.h"

namespace pm::test {

// "ok", or the error of reading `text` as T ("parse: …" for bad JSON).
template <class T>
std::string read_message(std::string_view text, const json::Ctx& c = json::kDirect) {
  auto v = json::parse(text);
  if (!v) return "parse: " + v.error().message;
  auto r = json::read<T>(std::move(*v), c);
  return r ? std::string("ok") : r.error().message;
}

template <class T>
T read_ok(std::string_view text, const json::Ctx& c = json::kDirect) {
  auto v = json::parse(text);
  EXPECT_TRUE(v.has_value()) << text;
  if (!v) return T{};
  auto r = json::read<T>(std::move(*v), c);
  EXPECT_TRUE(r.has_value()) << text << ": " << (r ? "" : r.error().message);
  return r ? *r : T{};
}

inline std::string compact(const auto& x) { return json::to_text(x, json::JsonWriter::Style::Compact); }

// Writes, reads back and compares.
template <class T>
void expect_round_trip(const T& x) {
  auto back = json::read_text<T>(json::to_text(x));
  ASSERT_TRUE(back.has_value()) << back.error().message;
  EXPECT_TRUE(*back == x) << json::to_text(x);
}

// Equal but for numbers written to nine decimals (or kept as floats) and
// read back: each within a millionth of the first, or of 1 below that.
inline bool near_values(const json::Value& a, const json::Value& b) {
  if (a.is_number() && b.is_number())
    return std::abs(a.as_f64() - b.as_f64()) <= 1e-6 * std::max(1.0, std::abs(a.as_f64()));
  if (a.is_array() && b.is_array()) {
    const auto &x = a.as_array(), &y = b.as_array();
    return x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin(), near_values);
  }
  if (a.is_object() && b.is_object()) {
    const auto &x = a.as_object(), &y = b.as_object();
    return x.size() == y.size() &&
           std::equal(x.begin(), x.end(), y.begin(), [](const auto& p, const auto& q) {
             return p.first == q.first && near_values(p.second, q.second);
           });
  }
  return a == b;
}

}  // namespace pm::test
