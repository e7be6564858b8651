/*
 * Builds failure results that cannot read as done, since error 0 becomes EIO, and picks the text
 * shown for them.
 */
#include "frame/status.h"

#include <cerrno>
#include <cstring>
#include <utility>

namespace zelto {

std::string Status::Reason() const {
  if (!why.empty()) return why;
  return error == 0 ? std::string() : std::string(std::strerror(error));
}

Status Failed(int error, std::string why) { return {error != 0 ? error : EIO, std::move(why)}; }

Status FailedWithErrno() { return Failed(errno); }

}  // namespace zelto
