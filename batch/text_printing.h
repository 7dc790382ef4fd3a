#ifndef SMFEXPAND_BATCH_TEXT_PRINTING_H_
#define SMFEXPAND_BATCH_TEXT_PRINTING_H_

// How GoogleTest shows a Text in a failure: the tests' own, as the
// program links no streams of the C++ library.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "batch/list.h"
#include "batch/text.h"

inline void PrintTo(const Text &text, std::ostream *os) {
  *os << '"' << std::string(text.data(), text.size()) << '"';
}

inline std::ostream &operator<<(std::ostream &os, const Text &text) {
  return os << std::string(text.data(), text.size());
}

template <typename T>
bool operator==(const List<T> &a, const List<T> &b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!(a[i] == b[i])) {
      return false;
    }
  }
  return true;
}

template <typename T>
void PrintTo(const List<T> &list, std::ostream *os) {
  *os << "{";
  for (const T &item : list) {
    *os << " " << ::testing::PrintToString(item);
  }
  *os << " }";
}

#endif  // SMFEXPAND_BATCH_TEXT_PRINTING_H_
