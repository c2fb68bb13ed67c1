#pragma once
// Copy, move and destruction of a large record, compiled once in the
// record's own .cpp instead of again in every file that copies or drops one
// (the document, a story or an item pulls in the copy of every member):
//
//   struct Story {
//     ...
//     PM_OUT_OF_LINE_COPY(Story)
//   };
//   // story.cpp
//   PM_DEFINE_OUT_OF_LINE_COPY(Story)
//
// The default constructor stays defaulted in the class, so T{} still zeroes
// what has no initialiser. Moves stay noexcept, as the members' are, so
// vectors of records keep moving them when they grow.
#define PM_OUT_OF_LINE_COPY(T) \
  T() = default;               \
  T(const T&);                 \
  T(T&&) noexcept;             \
  T& operator=(const T&);      \
  T& operator=(T&&) noexcept;  \
  ~T();

#define PM_DEFINE_OUT_OF_LINE_COPY(T)      \
  T::T(const T&) = default;                \
  T::T(T&&) noexcept = default;            \
  T& T::operator=(const T&) = default;     \
  T& T::operator=(T&&) noexcept = default; \
  T::~T() = default;
