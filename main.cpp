// zelto: mailer-session statistics for a FidoNet node.
#include <string>
#include <vector>

#include "run/run_sequence.h"

int main(int argc, char** argv) {
  zelto::Run run;
  run.console = zelto::DetectConsole();
  return zelto::RunProgram(run, std::vector<std::string>(argv, argv + argc));
}
