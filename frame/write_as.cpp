/*
 * Works out whose identity writes into a directory should carry, then lends that identity to a
 * scope. Each step of the path is examined from "/" down, first as written, then with links
 * resolved, and both walks feed one DirectoryWriter. WriteAs takes that result, switches on
 * construction and restores on destruction.
 */
#include "frame/write_as.h"

#include <grp.h>
#include <limits.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "frame/text.h"

namespace zelto {

namespace {

std::string AbsolutePath(const std::string& directory) {
  if (!directory.empty() && directory[0] == '/') return directory;
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd) == nullptr) return directory;
  return directory.empty() ? std::string(cwd) : std::string(cwd) + "/" + directory;
}

// "/", "/var", "/var/spool", ... down to path itself.
std::vector<std::string> Steps(const std::string& path) {
  // "/var//spool/" gives "/", "/var", "/var//spool": doubled and trailing slashes add no step.
  std::vector<std::string> steps{"/"};
  for (std::size_t at = 1; at <= path.size(); ++at) {
    if (at == path.size() || path[at] == '/') {
      if (path[at - 1] != '/') steps.push_back(path.substr(0, at));
    }
  }
  return steps;
}

// Takes in one step of the way: its owner, and whether others may change it.
void LookAtStep(const std::string& step, bool last, DirectoryWriter& writer) {
  // lstat judges a link by its own owner, not its target's.
  struct stat info {};
  if (lstat(step.c_str(), &info) != 0) return;  // missing: writing there fails anyway
  // A root-owned step leaves an owner found higher up in force, since that user can still replace
  // what lies below.
  if (info.st_uid != 0) {
    if (writer.asUser && writer.uid != info.st_uid) {
      writer.usable = false;
      writer.problem = "'" + step + "' and a step above it belong to two different users";
    }
    writer.asUser = true;
    writer.uid = info.st_uid;
    writer.gid = info.st_gid;
  }
  // Mode 0775 counts as changeable, 1777 does not: the sticky bit stops users renaming others'
  // entries.
  const bool changeable = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0 && !(info.st_mode & S_ISVTX);
  if (S_ISDIR(info.st_mode) && !last && changeable) {
    writer.usable = false;
    writer.problem = Format("'%s' may be changed by other users (mode %04o)", step.c_str(),
                            static_cast<unsigned>(info.st_mode & 07777));
  }
}

void LookAtWay(const std::string& path, DirectoryWriter& writer) {
  const std::vector<std::string> steps = Steps(path);
  for (std::size_t i = 0; i < steps.size() && writer.usable; ++i) {
    LookAtStep(steps[i], i + 1 == steps.size(), writer);
  }
}

}  // namespace

DirectoryWriter WriterOfDirectory(const std::string& directory) {
  DirectoryWriter writer;
  if (geteuid() != 0) return writer;
  const std::string path = AbsolutePath(directory);
  LookAtWay(path, writer);
  // The way as resolved, behind every link on the written one.
  if (char* resolved = realpath(path.c_str(), nullptr)) {
    // Starts from the owner already found, so a different one behind a link makes the directory
    // unusable.
    LookAtWay(resolved, writer);
    std::free(resolved);
  }
  return writer;
}

WriteAs::WriteAs(const DirectoryWriter& writer) {
  if (geteuid() != 0 || !writer.asUser) return;
  const int error = errno;
  const int count = getgroups(0, nullptr);
  groups_.resize(static_cast<std::size_t>(count > 0 ? count : 0));
  if (count > 0 && getgroups(count, groups_.data()) != count) groups_.clear();
  // Root's supplementary groups would otherwise still grant access.
  setgroups(1, &writer.gid);
  oldGid_ = static_cast<gid_t>(setfsgid(writer.gid));
  // Returns the previous id, kept for the destructor; leaving 0 also drops root's override of file
  // permissions.
  oldUid_ = static_cast<uid_t>(setfsuid(writer.uid));
  switched_ = true;
  errno = error;
}

WriteAs::~WriteAs() {
  if (!switched_) return;
  // Keeps the errno of a failed write readable after the scope ends.
  const int error = errno;
  setfsuid(oldUid_);
  setfsgid(oldGid_);
  setgroups(groups_.size(), groups_.data());
  errno = error;
}

}  // namespace zelto
