#include "frame/write_as.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "test_support.h"

namespace zelto {
namespace {

constexpr uid_t kOther = 65534;  // nobody
constexpr uid_t kThird = 65533;

// Run as root: who writes into a directory, from the owners and modes of the
// steps of the way to it, as written and behind links.
TEST(WriteAs, TheWriterIsTheOneUserWhoMayChangeTheWay) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root";
  struct Case {
    const char* what;
    uid_t parentOwner;
    mode_t parentMode;
    uid_t owner;
    bool usable;
    bool asUser;
  };
  const Case cases[] = {
      {"root's way", 0, 0755, 0, true, false},
      {"the mail user's directory", 0, 0755, kOther, true, true},
      {"in the mail user's directory", kOther, 0755, 0, true, true},
      {"the mail user's in the mail user's", kOther, 0755, kOther, true, true},
      {"two users", kThird, 0755, kOther, false, true},
      {"every user may change the way", 0, 0777, 0, false, false},
      {"sticky, as /tmp", 0, 01777, 0, true, false},
      {"a group may change the way", 0, 0775, 0, false, false},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    const std::string parent = dir.File("spool"), inbound = parent + "/in";
    std::filesystem::create_directories(inbound);
    ASSERT_EQ(chown(parent.c_str(), c.parentOwner, 0), 0);
    ASSERT_EQ(chmod(parent.c_str(), c.parentMode), 0);
    ASSERT_EQ(chown(inbound.c_str(), c.owner, 0), 0);
    const DirectoryWriter writer = WriterOfDirectory(inbound + "/");
    EXPECT_EQ(writer.usable, c.usable) << c.what << ": " << writer.problem;
    if (!c.usable) continue;
    EXPECT_EQ(writer.asUser, c.asUser) << c.what;
    if (c.asUser) {
      EXPECT_EQ(writer.uid, kOther) << c.what;
    }
  }
}

// A link the mail user put in a way of root's: the mail user writes.
TEST(WriteAs, ALinkCountsWithItsOwnerAndItsTarget) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root";
  test::TempDir dir;
  std::filesystem::create_directory(dir.File("secret"));
  std::filesystem::create_directory_symlink(dir.File("secret"), dir.File("in"));
  ASSERT_EQ(lchown(dir.File("in").c_str(), kOther, 0), 0);
  const DirectoryWriter writer = WriterOfDirectory(dir.File("in"));
  EXPECT_TRUE(writer.usable) << writer.problem;
  EXPECT_TRUE(writer.asUser);
  EXPECT_EQ(writer.uid, kOther);
  // Written as that user, the root-only directory behind the link refuses.
  ASSERT_EQ(chmod(dir.File("secret").c_str(), 0700), 0);
  {
    const WriteAs as(writer);
    std::FILE* f = std::fopen(dir.File("in/x").c_str(), "w");
    EXPECT_EQ(f, nullptr);
    if (f) std::fclose(f);
  }
  EXPECT_FALSE(test::Exists(dir.File("secret/x")));
  // Afterwards root is root again.
  std::FILE* f = std::fopen(dir.File("secret/y").c_str(), "w");
  EXPECT_NE(f, nullptr);
  if (f) std::fclose(f);
}

}  // namespace
}  // namespace zelto
