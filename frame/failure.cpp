#include "frame/failure.h"

namespace zelto {

void ShowFailure(const FailureChannels& channels, const Failure& failure) {
  if (!failure.console.empty()) Print(channels.console, failure.console);
  // A run log that cannot be written was named once, at the start entry.
  if (failure.entry) {
    (void)AppendRunLog(channels.settings, channels.clock, failure.entry->text, failure.entry->kind);
  }
  if (!failure.what.empty()) Diagnose(channels.console, failure.what, failure.reason);
}

}  // namespace zelto
