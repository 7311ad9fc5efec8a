// A vector with its elements inline, up to a fixed capacity. Hands, tricks and
// the contexts handed to seats are copied at every decision; keeping them off
// the heap is what lets a round run in microseconds.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <initializer_list>
#include <iterator>

namespace tolvan {

template <class T, std::size_t N>
class StaticVector {
 public:
  using value_type = T;
  using iterator = T*;
  using const_iterator = const T*;
  using size_type = std::size_t;

  constexpr StaticVector() = default;
  constexpr StaticVector(std::initializer_list<T> items) {
    for (const T& item : items) push_back(item);
  }
  template <class It>
  constexpr StaticVector(It first, It last) {
    for (; first != last; ++first) push_back(*first);
  }

  constexpr std::size_t size() const { return _size; }
  constexpr bool empty() const { return _size == 0; }
  static constexpr std::size_t capacity() { return N; }

  constexpr T* begin() { return _items.data(); }
  constexpr T* end() { return _items.data() + _size; }
  constexpr const T* begin() const { return _items.data(); }
  constexpr const T* end() const { return _items.data() + _size; }
  constexpr T* data() { return _items.data(); }
  constexpr const T* data() const { return _items.data(); }

  constexpr T& operator[](std::size_t i) {
    assert(i < _size);
    return _items[i];
  }
  constexpr const T& operator[](std::size_t i) const {
    assert(i < _size);
    return _items[i];
  }
  constexpr T& front() { return (*this)[0]; }
  constexpr const T& front() const { return (*this)[0]; }
  constexpr T& back() { return (*this)[_size - 1]; }
  constexpr const T& back() const { return (*this)[_size - 1]; }

  constexpr void push_back(const T& item) {
    assert(_size < N && "StaticVector is full");
    _items[_size++] = item;
  }
  constexpr void pop_back() {
    assert(_size > 0);
    --_size;
  }
  constexpr void clear() { _size = 0; }

  // Removes the element at pos, keeping the order of the rest.
  constexpr T* erase(T* pos) {
    assert(pos >= begin() && pos < end());
    for (T* p = pos; p + 1 != end(); ++p) *p = *(p + 1);
    --_size;
    return pos;
  }
  constexpr T* insert(T* pos, const T& item) {
    assert(_size < N);
    const std::size_t at = static_cast<std::size_t>(pos - begin());
    for (std::size_t i = _size; i > at; --i) _items[i] = _items[i - 1];
    _items[at] = item;
    ++_size;
    return begin() + at;
  }

  friend constexpr bool operator==(const StaticVector& a, const StaticVector& b) {
    if (a._size != b._size) return false;
    for (std::size_t i = 0; i < a._size; ++i) {
      if (!(a._items[i] == b._items[i])) return false;
    }
    return true;
  }

 private:
  std::array<T, N> _items{};
  std::size_t _size = 0;
};

}  // namespace tolvan
