#pragma once
// Failures are values: Result<T, E> holds either a value or an error.
// Nothing is thrown across a module boundary; exceptions mean bugs (panic).

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

namespace pm {

// The plain error: a message text.
struct Error {
  std::string message;

  Error() = default;
  explicit Error(std::string msg) : message(std::move(msg)) {}
  explicit Error(const char* msg) : message(msg) {}
  const std::string& what() const { return message; }
  friend bool operator==(const Error&, const Error&) = default;
};

template <class E>
struct Unexpected {
  E error;
};

// Err(e) converts into any Result<T, E>.
template <class E>
Unexpected<std::decay_t<E>> Err(E&& e) {
  return {std::forward<E>(e)};
}
inline Unexpected<Error> Err(std::string msg) { return {Error(std::move(msg))}; }
inline Unexpected<Error> Err(const char* msg) { return {Error(msg)}; }
inline Unexpected<Error> Err(std::string_view msg) { return {Error(std::string(msg))}; }

[[noreturn]] void panic_bad_result_access(const char* what);

template <class T, class E = Error>
class [[nodiscard]] Result {
 public:
  using value_type = T;
  using error_type = E;

  // clang-format off
  template <class U = T>
    requires std::is_constructible_v<T, U&&> &&
             (!std::is_same_v<std::remove_cvref_t<U>, Result>) &&
             (!std::is_same_v<std::remove_cvref_t<U>, Unexpected<E>>)
  Result(U&& v) : v_(std::in_place_index<0>, std::forward<U>(v)) {}
  template <class G>
    requires std::is_constructible_v<E, G&&>
  Result(Unexpected<G> u) : v_(std::in_place_index<1>, std::move(u.error)) {}
  // clang-format on

  bool has_value() const { return v_.index() == 0; }
  explicit operator bool() const { return has_value(); }

  T& value() & {
    check();
    return std::get<0>(v_);
  }
  const T& value() const& {
    check();
    return std::get<0>(v_);
  }
  T&& value() && {
    check();
    return std::get<0>(std::move(v_));
  }
  E& error() & {
    check_err();
    return std::get<1>(v_);
  }
  const E& error() const& {
    check_err();
    return std::get<1>(v_);
  }
  E&& error() && {
    check_err();
    return std::get<1>(std::move(v_));
  }

  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  template <class U>
  T value_or(U&& fallback) const& {
    return has_value() ? std::get<0>(v_) : static_cast<T>(std::forward<U>(fallback));
  }

 private:
  void check() const {
    if (v_.index() != 0) panic_bad_result_access("value() on an error Result");
  }
  void check_err() const {
    if (v_.index() != 1) panic_bad_result_access("error() on a successful Result");
  }
  std::variant<T, E> v_;
};

template <class E>
class [[nodiscard]] Result<void, E> {
 public:
  using value_type = void;
  using error_type = E;

  Result() = default;
  // clang-format off
  template <class G>
    requires std::is_constructible_v<E, G&&>
  Result(Unexpected<G> u) : err_(std::move(u.error)), ok_(false) {}
  // clang-format on

  bool has_value() const { return ok_; }
  explicit operator bool() const { return ok_; }
  void value() const {
    if (!ok_) panic_bad_result_access("value() on an error Result");
  }
  E& error() & {
    check_err();
    return err_;
  }
  const E& error() const& {
    check_err();
    return err_;
  }
  E&& error() && {
    check_err();
    return std::move(err_);
  }

 private:
  void check_err() const {
    if (ok_) panic_bad_result_access("error() on a successful Result");
  }
  E err_{};
  bool ok_ = true;
};

inline Result<void> Ok() { return {}; }
template <class T>
Result<std::decay_t<T>> Ok(T&& v) {
  return Result<std::decay_t<T>>(std::forward<T>(v));
}

namespace detail {
template <class R>
decltype(auto) result_take_value(R&& r) {
  if constexpr (!std::is_void_v<typename std::remove_cvref_t<R>::value_type>) {
    return std::move(r).value();
  }
}
}  // namespace detail

}  // namespace pm

// PM_TRY(expr): evaluates a Result; on error returns the error from the
// enclosing function, otherwise yields the value (a GCC statement expression).
// clang-format off
#define PM_TRY(...)                                                      \
  ({                                                                     \
    auto&& pm_try_result_ = (__VA_ARGS__);                               \
    if (!pm_try_result_.has_value())                                     \
      return ::pm::Unexpected<std::decay_t<decltype(pm_try_result_.error())>>{ \
          std::move(pm_try_result_).error()};                            \
    ::pm::detail::result_take_value(std::move(pm_try_result_));          \
  })
// clang-format on
