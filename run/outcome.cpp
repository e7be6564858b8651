#include "run/outcome.h"

#include <algorithm>

namespace zelto {

bool EndsRun(Outcome outcome) {
  return outcome == Outcome::kFatal || outcome == Outcome::kUnknownMailer;
}

int ExitCode(const std::vector<Outcome>& outcomes) {
  const auto any = [&outcomes](auto test) {
    return std::any_of(outcomes.begin(), outcomes.end(), test);
  };
  // A message lost, or a log misread, is a failed run however much else
  // went out: a 13 would tell the tosser's script that all is well.
  if (any([](Outcome o) { return o != Outcome::kDone && o != Outcome::kPosted; })) return 1;
  return any([](Outcome o) { return o == Outcome::kPosted; }) ? 13 : 0;
}

}  // namespace zelto
