#include "report/report.h"

#include "frame/run.h"

namespace zelto {

void WriteReport(Run& run) { (void)run; }

}  // namespace zelto
