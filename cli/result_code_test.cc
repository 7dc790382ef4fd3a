// The numbers of the result codes are what scripts see: each is pinned here,
// not only compared with its own constant.
#include "cli/result_code.h"

#include <gtest/gtest.h>

namespace {

TEST(ResultCode, EveryCodeHasItsNumber) {
  const ResultCode codes[] = {
      RESULT_OK,       ERR_USAGE,          ERR_SAME_FILE,   ERR_OPEN_INPUT,
      ERR_OPEN_OUTPUT, ERR_NOT_SMF,        ERR_HEADER_SIZE, ERR_FORMAT,
      ERR_READ,        ERR_WRITE,          ERR_TRACK_ID,    ERR_GET_START_POS,
      ERR_TRACK_SIZE,  ERR_TRACK_OVERFLOW, ERR_GET_END_POS, ERR_SET_START_POS,
      ERR_SET_END_POS, ERR_VARLEN,         ERR_UNREAD,      ERR_RUNNING_STATUS,
      ERR_EVENT_TYPE,  ERR_CLOSE_INPUT,    ERR_CLOSE_OUTPUT};
  for (int i = 0; i < static_cast<int>(std::size(codes)); ++i) {
    EXPECT_EQ(codes[i], -i) << "the code in place " << i;
  }
}

}  // namespace
