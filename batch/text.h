/*
 * Keeps a byte string as a pointer, a size and a capacity, where the size and not the ending NUL
 * says how long it is, so NULs may stand inside. An empty text need own no block: its bytes may be
 * null, and the reading calls go through data(), which then hands out a NUL from elsewhere.
 * Operators and number_text build on append and the constructors.
 */
#ifndef SMFEXPAND_BATCH_TEXT_H_
#define SMFEXPAND_BATCH_TEXT_H_

// A string of bytes on malloc, always ended by a NUL, with the few
// operations the batch program needs (see list.h for why it has its own).
#include <cstddef>
#include <cstdint>

class Text {
 public:
  // Both "not found" from the searches and, as substr's count, "to the end".
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  Text() = default;
  Text(const char *text);  // NOLINT: as a string literal is used
  // Takes the size as given, so it is the one to use for bytes that may hold a NUL.
  Text(const char *bytes, std::size_t size);
  Text(std::size_t count, char c);
  Text(const Text &other);
  Text(Text &&other) noexcept;
  // The argument is already a copy or a moved text of its own, so one operator serves both kinds
  // of assignment.
  Text &operator=(Text other) noexcept;
  ~Text();

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const char *data() const { return size_ == 0 ? "" : bytes_; }
  // Writable, so it cannot point to a literal as the const form does; an API told to write zero
  // bytes still gets a real address.
  char *data() { return size_ == 0 ? empty_ : bytes_; }
  const char *c_str() const { return data(); }
  // Reads the block directly, so i must be below size(); on an empty text use c_str() to see the
  // NUL.
  char operator[](std::size_t i) const { return bytes_[i]; }
  char back() const { return bytes_[size_ - 1]; }
  const char *begin() const { return data(); }
  const char *end() const { return data() + size_; }

  Text &append(const char *bytes, std::size_t size);
  Text &append(std::size_t count, char c);
  Text &operator+=(const Text &text) { return append(text.data(), text.size_); }
  Text &operator+=(const char *text);
  Text &operator+=(char c) { return append(&c, 1); }
  // The text must not be empty, or the size would wrap below zero.
  void pop_back() { bytes_[--size_] = '\0'; }
  void clear();
  void erase_front(std::size_t count);
  void insert_front(char c);
  void reserve(std::size_t capacity);
  void shrink_to_fit();

  Text substr(std::size_t at, std::size_t count = npos) const;
  std::size_t find(char c, std::size_t from = 0) const;
  std::size_t find_first_of(const char *set, std::size_t from = 0) const;
  std::size_t find_first_not_of(const char *set, std::size_t from = 0) const;
  bool starts_with(const char *prefix) const;

 private:
  char *bytes_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  char empty_[1] = {'\0'};
};

bool operator==(const Text &a, const Text &b);
inline bool operator!=(const Text &a, const Text &b) {
  return !(a == b);
}
bool operator<(const Text &a, const Text &b);
// The left side comes by value, so a chain of + can pass its temporary along.
Text operator+(Text a, const Text &b);
Text operator+(Text a, const char *b);
Text operator+(const char *a, const Text &b);
Text operator+(Text a, char b);
Text operator+(char a, const Text &b);

// A number written out in decimal.
Text number_text(long long value);
Text number_text(unsigned long long value);
// These overloads widen each type by its sign; without them a call with an int or a long would be
// ambiguous.
inline Text number_text(long value) {
  return number_text(static_cast<long long>(value));
}
inline Text number_text(unsigned long value) {
  return number_text(static_cast<unsigned long long>(value));
}
inline Text number_text(int value) {
  return number_text(static_cast<long long>(value));
}
inline Text number_text(unsigned value) {
  return number_text(static_cast<unsigned long long>(value));
}

// A stable hash of the bytes (FNV-1a).
std::uint64_t hash_of(const Text &text);

#endif  // SMFEXPAND_BATCH_TEXT_H_
