#include "analysis/driver.h"

#include "frame/run.h"

namespace zelto {

void AnalyseMailerLogs(Run& run) { (void)run; }

}  // namespace zelto
