/*
 * Implements a byte string that owns one heap buffer, with its searches, comparisons, joins,
 * number formatting and hash. Content is added through append, which makes room with reserve,
 * which in turn calls grown. The buffer has one byte more than the capacity, so a NUL can follow
 * the content. The size is kept apart from that NUL, so the content may hold NUL bytes itself, and
 * an empty text may have no buffer at all.
 */
#include "batch/text.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Also makes the first buffer, as realloc on null allocates. It ends the process when memory runs
// out, so callers need no check.
char *grown(char *bytes, std::size_t capacity) {
  auto *more = static_cast<char *>(std::realloc(bytes, capacity + 1));
  if (more == nullptr) {
    std::abort();
  }
  return more;
}

}  // namespace

Text::Text(const char *text) : Text(text, std::strlen(text)) {}

Text::Text(const char *bytes, std::size_t size) {
  append(bytes, size);
}

Text::Text(std::size_t count, char c) {
  append(count, c);
}

Text::Text(const Text &other) {
  append(other.data(), other.size_);
}

// The source is left empty without a buffer, so its destructor frees nothing that this text now
// owns.
Text::Text(Text &&other) noexcept
    : bytes_(other.bytes_), size_(other.size_), capacity_(other.capacity_) {
  other.bytes_ = nullptr;
  other.size_ = 0;
  other.capacity_ = 0;
}

// The argument is already a copy or a moved text, so swapping is enough: the old buffer is freed
// with it, and assigning a text to itself works.
Text &Text::operator=(Text other) noexcept {
  char *bytes = bytes_;
  bytes_ = other.bytes_;
  other.bytes_ = bytes;
  const std::size_t size = size_;
  size_ = other.size_;
  other.size_ = size;
  const std::size_t capacity = capacity_;
  capacity_ = other.capacity_;
  other.capacity_ = capacity;
  return *this;
}

Text::~Text() {
  std::free(bytes_);
}

void Text::reserve(std::size_t capacity) {
  if (capacity > capacity_) {
    bytes_ = grown(bytes_, capacity);
    capacity_ = capacity;
    bytes_[size_] = '\0';
  }
}

void Text::shrink_to_fit() {
  if (size_ == 0) {
    std::free(bytes_);
    bytes_ = nullptr;
    capacity_ = 0;
  } else if (size_ < capacity_) {
    bytes_ = grown(bytes_, size_);
    capacity_ = size_;
  }
}

Text &Text::append(const char *bytes, std::size_t size) {
  if (size == 0) {
    return *this;
  }
  if (size_ + size > capacity_) {
    const std::size_t doubled = capacity_ * 2;
    // Doubling keeps many small appends cheap. From 10 bytes in a capacity of 10, adding 3
    // reserves 20, but adding 15 reserves 25.
    reserve(size_ + size > doubled ? size_ + size : doubled);
  }
  std::memmove(bytes_ + size_, bytes, size);
  size_ += size;
  bytes_[size_] = '\0';
  return *this;
}

Text &Text::append(std::size_t count, char c) {
  for (std::size_t i = 0; i < count; ++i) {
    append(&c, 1);
  }
  return *this;
}

Text &Text::operator+=(const char *text) {
  return append(text, std::strlen(text));
}

void Text::clear() {
  size_ = 0;
  if (bytes_ != nullptr) {
    bytes_[0] = '\0';
  }
}

// The buffer is kept for reuse, even when everything is erased.
void Text::erase_front(std::size_t count) {
  if (count >= size_) {
    clear();
    return;
  }
  std::memmove(bytes_, bytes_ + count, size_ - count);
  size_ -= count;
  bytes_[size_] = '\0';
}

void Text::insert_front(char c) {
  // This only makes room; the shift then overwrites the added byte. Putting a before bc goes bca,
  // bbc, abc.
  append(&c, 1);
  std::memmove(bytes_ + 1, bytes_, size_ - 1);
  bytes_[0] = c;
}

Text Text::substr(std::size_t at, std::size_t count) const {
  if (at >= size_) {
    return Text();
  }
  const std::size_t left = size_ - at;
  // Comparing with what is left avoids at + count, which could wrap for a very large count.
  return Text(bytes_ + at, count < left ? count : left);
}

std::size_t Text::find(char c, std::size_t from) const {
  for (std::size_t i = from; i < size_; ++i) {
    if (bytes_[i] == c) {
      return i;
    }
  }
  return npos;
}

std::size_t Text::find_first_of(const char *set, std::size_t from) const {
  for (std::size_t i = from; i < size_; ++i) {
    // strchr also finds the set's own terminator, so without the first test a NUL byte would match
    // every set.
    if (bytes_[i] != '\0' && std::strchr(set, bytes_[i]) != nullptr) {
      return i;
    }
  }
  return npos;
}

std::size_t Text::find_first_not_of(const char *set, std::size_t from) const {
  for (std::size_t i = from; i < size_; ++i) {
    // Here a NUL byte counts as outside the set, for the same reason.
    if (bytes_[i] == '\0' || std::strchr(set, bytes_[i]) == nullptr) {
      return i;
    }
  }
  return npos;
}

bool Text::starts_with(const char *prefix) const {
  const std::size_t size = std::strlen(prefix);
  return size <= size_ && std::memcmp(data(), prefix, size) == 0;
}

bool operator==(const Text &a, const Text &b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size()) == 0;
}

bool operator<(const Text &a, const Text &b) {
  const std::size_t size = a.size() < b.size() ? a.size() : b.size();
  const int order = std::memcmp(a.data(), b.data(), size);
  // When the shared part is equal the shorter text sorts first: ab before abc.
  return order < 0 || (order == 0 && a.size() < b.size());
}

// Taking the left side by value lets a chain of joins keep extending one temporary's buffer.
Text operator+(Text a, const Text &b) {
  a += b;
  return a;
}

Text operator+(Text a, const char *b) {
  a += b;
  return a;
}

Text operator+(const char *a, const Text &b) {
  Text text(a);
  text += b;
  return text;
}

Text operator+(Text a, char b) {
  a += b;
  return a;
}

Text operator+(char a, const Text &b) {
  Text text(1, a);
  text += b;
  return text;
}

Text number_text(long long value) {
  // The longest 64-bit values take 20 characters with any sign, so 24 bytes leave room for the
  // NUL.
  char text[24];
  std::snprintf(text, sizeof text, "%lld", value);
  return Text(text);
}

Text number_text(unsigned long long value) {
  char text[24];
  std::snprintf(text, sizeof text, "%llu", value);
  return Text(text);
}

std::uint64_t hash_of(const Text &text) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (const char c : text) {
    // The cast keeps bytes above 0x7F from being sign-extended into the upper bits where char is
    // signed; the product wraps at 64 bits.
    hash = (hash ^ static_cast<std::uint8_t>(c)) * 1099511628211ULL;
  }
  return hash;
}
