#pragma once
// What the page's C++ library (the compiler's libc++) lacks of the C++20 library that the desktop's
// has, given the same meaning, so that the same sources compile for both. Included ahead of every
// source of the web build.

#include <bit>

#if !defined(__cpp_lib_bit_cast)
namespace std {
/// The bits of `from` read as a `To` of the same size.
template <class To, class From>
requires(sizeof(To) == sizeof(From)) constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif
