#ifndef SMFEXPAND_BATCH_LIST_H_
#define SMFEXPAND_BATCH_LIST_H_

// A growable array on malloc. The batch program is built for musl too,
// where the C++ library (built for glibc) cannot be linked: it takes only
// the language and the C library, so it keeps its own containers.
#include <cstddef>
#include <cstdlib>
#include <initializer_list>
#include <new>
#include <utility>

template <typename T>
class List {
 public:
  List() = default;
  List(std::initializer_list<T> items) {
    for (const T &item : items) {
      push_back(item);
    }
  }
  template <typename It>
  List(It first, It last) {
    for (; first != last; ++first) {
      push_back(T(*first));
    }
  }
  List(const List &other) {
    reserve(other.size_);
    for (const T &item : other) {
      push_back(item);
    }
  }
  List(List &&other) noexcept { swap(other); }
  List &operator=(List other) noexcept {
    swap(other);
    return *this;
  }
  ~List() {
    clear();
    std::free(items_);
  }

  void swap(List &other) noexcept {
    std::swap(items_, other.items_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T &operator[](std::size_t i) { return items_[i]; }
  const T &operator[](std::size_t i) const { return items_[i]; }
  T *begin() { return items_; }
  T *end() { return items_ + size_; }
  const T *begin() const { return items_; }
  const T *end() const { return items_ + size_; }
  T &back() { return items_[size_ - 1]; }
  const T &back() const { return items_[size_ - 1]; }

  void push_back(T item) {
    if (size_ == capacity_) {
      reserve(capacity_ == 0 ? 8 : capacity_ * 2);
    }
    new (items_ + size_) T(std::move(item));
    ++size_;
  }
  void pop_back() { items_[--size_].~T(); }
  void clear() {
    while (size_ > 0) {
      pop_back();
    }
  }
  void reserve(std::size_t capacity) {
    if (capacity > capacity_) {
      move_to(capacity);
    }
  }
  void shrink_to_fit() {
    if (size_ < capacity_) {
      move_to(size_);
    }
  }

 private:
  // Out of memory ends the program, as an allocation that throws would.
  void move_to(std::size_t capacity) {
    T *items = nullptr;
    if (capacity > 0) {
      items = static_cast<T *>(std::malloc(capacity * sizeof(T)));
      if (items == nullptr) {
        std::abort();
      }
    }
    for (std::size_t i = 0; i < size_; ++i) {
      new (items + i) T(std::move(items_[i]));
      items_[i].~T();
    }
    std::free(items_);
    items_ = items;
    capacity_ = capacity;
  }

  T *items_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

#endif  // SMFEXPAND_BATCH_LIST_H_
