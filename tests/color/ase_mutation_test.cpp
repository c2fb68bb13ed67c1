// Damaged swatch exchange files: each mutant of a valid file gives swatches a
// document can hold, or a clear error.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <type_traits>
#include <variant>

#include "color/ase.h"
#include "support/mutate.h"

namespace pm {
namespace {

void put16(std::string& b, std::uint32_t v) {
  b.push_back(static_cast<char>(v >> 8));
  b.push_back(static_cast<char>(v));
}
void put32(std::string& b, std::uint32_t v) {
  put16(b, v >> 16);
  put16(b, v & 0xFFFF);
}

// A block: type, length, content.
void block(std::string& file, std::uint16_t type, const std::string& content) {
  put16(file, type);
  put32(file, static_cast<std::uint32_t>(content.size()));
  file += content;
}

// A name as UTF-16 with its terminating zero.
std::string name_field(std::u16string_view name) {
  std::string b;
  put16(b, static_cast<std::uint32_t>(name.size() + 1));
  for (char16_t u : name) put16(b, u);
  put16(b, 0);
  return b;
}

std::string colour(std::u16string_view name, std::string_view model, std::initializer_list<float> values,
                   int type) {
  std::string b = name_field(name);
  b += model;
  for (float f : values) put32(b, std::bit_cast<std::uint32_t>(f));
  put16(b, static_cast<std::uint32_t>(type));
  return b;
}

// Every colour model, a group around two entries, a model we do not read, a
// name outside the BMP and one with a lone surrogate.
std::string valid_file() {
  std::string blocks;
  int count = 0;
  auto add = [&](std::uint16_t type, const std::string& content) {
    block(blocks, type, content);
    ++count;
  };
  add(0x0001, colour(u"Ink Plum", "RGB ", {0.4f, 0.1f, 0.35f}, 2));
  add(0xC001, name_field(u"Brand"));
  add(0x0001, colour(u"Sp\u00E9cial \U0001F3A8", "CMYK", {0.1f, 1, 0.25f, 0}, 1));
  add(0x0001, colour(u"Sea", "LAB ", {0.53f, -20, -30}, 0));
  add(0xC002, "");
  add(0x0001, colour(u"Grey", "Gray", {0.75f}, 2));
  add(0x0001, colour(u"Hexachrome", "HKS ", {1, 2, 3}, 2));
  add(0x0001, colour(u"Lone \xD800 half", "RGB ", {1, 1, 1}, 2));
  std::string file = "ASEF";
  put16(file, 1);
  put16(file, 0);
  put32(file, static_cast<std::uint32_t>(count));
  return file + blocks;
}

bool finite_colour(const Swatch& s) {
  const auto* sc = std::get_if<SwatchColor>(&s.value);
  if (!sc) return false;
  return std::visit(
      [](const auto& c) {
        if constexpr (std::is_same_v<std::decay_t<decltype(c)>, Rgb>)
          return std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b);
        else if constexpr (std::is_same_v<std::decay_t<decltype(c)>, Cmyk>)
          return std::isfinite(c.c) && std::isfinite(c.m) && std::isfinite(c.y) && std::isfinite(c.k);
        else
          return static_cast<bool>(std::isfinite(c.k));
      },
      sc->color);
}

TEST(AseMutation, EachMutantGivesSwatchesOrAClearError) {
  const std::string valid = valid_file();
  auto good = read_ase_swatches(test::byte_span(valid));
  ASSERT_TRUE(good.has_value()) << good.error().message;
  ASSERT_EQ(good->size(), 5u);
  std::size_t values = 0;
  test::for_each_mutant(valid, 0xA5E, [&](std::string_view bytes, std::size_t i) {
    auto r = read_ase_swatches(test::byte_span(bytes));
    if (!r) {
      EXPECT_TRUE(test::is_clear_error(r.error().message)) << "mutant " << i;
      return;
    }
    ++values;
    for (const Swatch& s : *r) {
      EXPECT_TRUE(utf8::is_valid(s.name)) << "mutant " << i;
      EXPECT_TRUE(finite_colour(s)) << "mutant " << i << ": " << s.name;
    }
    // What was read can be written out again and read back to as many swatches.
    auto again = read_ase_swatches(write_ase_swatches(*r));
    ASSERT_TRUE(again.has_value()) << "mutant " << i << ": " << again.error().message;
    EXPECT_EQ(again->size(), r->size()) << "mutant " << i;
  });
  EXPECT_GT(values, 100u);
}

}  // namespace
}  // namespace pm
