// What an operation of the frame gives back: done, or what failed and the
// system's error number.
#pragma once

#include <string>

namespace zelto {

// The result of a file operation: done, or failed with the errno of the step
// that failed and, where the error number does not say it ("not a regular
// file"), a reason of its own.
struct Status {
  int error = 0;    // 0: done
  std::string why;  // the reason when the error number's text is not it

  bool ok() const { return error == 0; }
  // The reason to show: why, or the system's text for error ("" when done).
  std::string Reason() const;
};

// A failure with error (EIO when the error number got lost, as 0), and why
// when the system's text for it is not the reason.
Status Failed(int error, std::string why = {});

// A failure with the current errno.
Status FailedWithErrno();

}  // namespace zelto
