#pragma once
// Reading and writing records in tests: the message of a failed read, a read
// expected to succeed, the compact text and a round trip.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/json/mapping.h"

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

}  // namespace pm::test
