#include "delivery/posting.h"

#include "frame/run.h"

namespace zelto {

void PostReport(Run& run) { (void)run; }

}  // namespace zelto
