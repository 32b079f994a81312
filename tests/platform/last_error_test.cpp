/*
 * Checks that the last error belongs to its thread: a second thread starts at zero and leaves the
 * first one's code alone.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/win32.h"

TEST(LastError, IsKeptPerThread) {
  SetLastError(ERROR_ACCESS_DENIED);
  DWORD other = 0;
  std::thread t([&] {
    other = GetLastError();
    SetLastError(ERROR_MORE_DATA);
  });
  // After the join, other can be read without a race.
  t.join();
  EXPECT_EQ(other, 0u) << "a new thread starts with no error";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED))
      << "another thread's error must not leak";
}
