#pragma once
// Tables of names, one per enumerator (or variant alternative), whose
// length the compiler checks against the enumeration: a table that misses an
// enumerator, or names one too many, does not compile.
//
//   static constexpr auto wire = enum_names<Cap>("butt", "round", "projecting");

#include <array>
#include <cstddef>
#include <string_view>
#include <variant>

namespace pm {

namespace enum_detail {

// Whether V is a named enumerator of its enumeration. Compilers spell a
// named value by its name in a function's signature and any other value as
// a cast, "(E)5".
template <auto V>
consteval bool is_named() {
#if defined(_MSC_VER) && !defined(__clang__)
  std::string_view signature = __FUNCSIG__;  // "bool __cdecl pm::enum_detail::is_named<(enum E)0x5>(void)"
  std::size_t at = signature.rfind("is_named<");
  return at != std::string_view::npos && signature[at + 9] != '(';
#else
  std::string_view signature = __PRETTY_FUNCTION__;  // "... [with auto V = (E)5]" or "... [V = E::X]"
  std::size_t at = signature.find("V = ");
  return at != std::string_view::npos && signature[at + 4] != '(';
#endif
}

}  // namespace enum_detail

// The names of E's enumerators in declaration order. E's values run from 0
// without gaps (the names are indexed by value), so the names fit E when
// the last one names an enumerator and the value after it none.
template <class E, class... Names>
consteval std::array<std::string_view, sizeof...(Names)> enum_names(Names... names) {
  constexpr std::size_t n = sizeof...(Names);
  static_assert(n > 0 && enum_detail::is_named<static_cast<E>(n - 1)>(), "more names than enumerators");
  static_assert(!enum_detail::is_named<static_cast<E>(n)>(), "fewer names than enumerators");
  return {std::string_view(names)...};
}

// The names of V's alternatives in order; one per alternative.
template <class V, class... Names>
consteval std::array<std::string_view, sizeof...(Names)> variant_names(Names... names) {
  static_assert(sizeof...(Names) == std::variant_size_v<V>, "one name per alternative");
  return {std::string_view(names)...};
}

}  // namespace pm
