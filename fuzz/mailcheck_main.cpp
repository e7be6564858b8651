// zelto-mailcheck FILE...: checks that each file is well formed by its name:
// *.pkt a packet, *.msg (any case) a stored message, anything else a report.
// Prints what is wrong with each bad file and exits 1 when there was one.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "frame/text.h"
#include "fuzz/mail_check.h"

int main(int argc, char** argv) {
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string path = argv[i];
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      std::printf("%s: cannot be read\n", path.c_str());
      status = 1;
      continue;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::string lower = path;
    zelto::LowerCase(lower);
    std::string problem;
    if (lower.ends_with(".pkt"))
      problem = zelto::check::CheckPacket(bytes.str());
    else if (lower.ends_with(".msg"))
      problem = zelto::check::CheckStoredMessage(bytes.str());
    else
      problem = zelto::check::CheckReport(bytes.str());
    if (!problem.empty()) {
      std::printf("%s: %s\n", path.c_str(), problem.c_str());
      status = 1;
    }
  }
  return status;
}
