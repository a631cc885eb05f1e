// The cut of an appender's own tail on Linux, under the appender's flock.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/file.h>
#include <unistd.h>

#include "support/files/durable_file.h"
#include "test_env.h"

namespace sorvik {
namespace {

TEST(CutFileBack, CutsOnlyALongerFileAndNotWhileAnotherAppends) {
  const std::string path = (test::MakeDir("cut") / "f").string();
  test::WriteBytes(path, "0123456789");
  EXPECT_TRUE(CutFileBack(path, 12));
  EXPECT_EQ(test::ReadBytes(path), "0123456789");
  int other = ::open(path.c_str(), O_RDWR);
  ASSERT_EQ(::flock(other, LOCK_EX), 0);
  EXPECT_FALSE(CutFileBack(path, 4));
  ::close(other);
  EXPECT_EQ(test::ReadBytes(path), "0123456789");
  EXPECT_TRUE(CutFileBack(path, 4));
  EXPECT_EQ(test::ReadBytes(path), "0123");
}

}  // namespace
}  // namespace sorvik
