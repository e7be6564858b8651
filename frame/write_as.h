// Run as root, writing into a directory that another user can reach: the mail
// user owns the spool and report directories (or a directory above them) and
// could put a symbolic link where one of them was, so that root's writes land
// in a directory only root may write to. Writes into such a directory are
// done with that user's file system identity: wherever the path leads, root
// then writes nothing there that the user could not write himself.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace zelto {

// Who writes into a directory: root, or the one other user who can change
// the way to it; or nobody, when users this run cannot name can change it.
struct DirectoryWriter {
  bool usable = true;
  std::string problem;  // why it is not usable
  bool asUser = false;  // write as uid:gid below, not as root
  uid_t uid = 0;
  gid_t gid = 0;
};

// Looks at every step of the way to directory ("" is the current one), as
// written and as resolved: the owner of each step that is not root is the
// writer (two such owners make the directory unusable), and a step above the
// directory that its group or others may change (not sticky) makes it
// unusable. Not run as root: always the run's own identity.
DirectoryWriter WriterOfDirectory(const std::string& directory);

// While alive, file system access runs as writer's user and group (only
// that group), when the run is root and writer names a user; else nothing.
class WriteAs {
 public:
  explicit WriteAs(const DirectoryWriter& writer);
  ~WriteAs();
  WriteAs(const WriteAs&) = delete;
  WriteAs& operator=(const WriteAs&) = delete;

 private:
  bool switched_ = false;
  uid_t oldUid_ = 0;
  gid_t oldGid_ = 0;
  std::vector<gid_t> groups_;
};

}  // namespace zelto
