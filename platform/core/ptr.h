// A 32-bit pointer into one of the emulated memories, with typed, checked access. Four bytes
// wide, so it can stand in records whose layout a file format or the hardware fixes.
//
// `Space` supplies the memory: `static T* Host<T>(uint32_t)` (checked translation, 0 gives null)
// and `static uint32_t AddrOf(const void*)`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace platform {

template <class T>
constexpr uint32_t kElemSize = 1;
template <class T>
  requires(!std::is_void_v<T>)
constexpr uint32_t kElemSize<T> = sizeof(T);

template <class Space, class T>
class BasicPtr {
 public:
  constexpr BasicPtr() = default;
  constexpr explicit BasicPtr(uint32_t addr) : addr_(addr) {}
  BasicPtr(T* host) : addr_(Space::AddrOf(host)) {}  // NOLINT: host pointers into the memory convert

  constexpr uint32_t addr() const { return addr_; }
  constexpr explicit operator bool() const { return addr_ != 0; }
  T* get() const { return Space::template Host<T>(addr_); }
  operator T*() const { return get(); }  // NOLINT

  template <class U = T>
    requires(!std::is_void_v<U>)
  U& operator*() const { return *get(); }
  template <class U = T>
    requires(!std::is_void_v<U>)
  U* operator->() const { return get(); }
  template <class U = T>
    requires(!std::is_void_v<U>)
  U& operator[](ptrdiff_t i) const {
    return *Space::template Host<U>(addr_ + uint32_t(i * ptrdiff_t(sizeof(U))));
  }

  constexpr BasicPtr operator+(ptrdiff_t n) const { return BasicPtr(addr_ + uint32_t(n * ptrdiff_t(kElemSize<T>))); }
  constexpr BasicPtr operator-(ptrdiff_t n) const { return BasicPtr(addr_ - uint32_t(n * ptrdiff_t(kElemSize<T>))); }
  constexpr BasicPtr& operator+=(ptrdiff_t n) { return *this = *this + n; }
  constexpr BasicPtr& operator-=(ptrdiff_t n) { return *this = *this - n; }
  constexpr BasicPtr& operator++() { return *this += 1; }
  constexpr bool operator==(const BasicPtr&) const = default;

  template <class U>
  constexpr BasicPtr<Space, U> cast() const { return BasicPtr<Space, U>(addr_); }

 private:
  uint32_t addr_ = 0;
};

}  // namespace platform
