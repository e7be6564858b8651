// The links a node expects, from binkd's configuration and LINK entries.
#include "analysis/expected_links.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "test_support.h"

namespace zelto {
namespace {

// A binkd.cfg as sysops write them: its own address, a nodelist include
// whose nodes have no password, a file of links included by a relative
// name, options before the hosts (one with its value), comments, other
// keywords, and odd node lines. The passwords are all "Geheim...": none of
// them may appear in any output.
TEST(ExpectedLinks, BinkdConfigWithIncludesNodelistAndOddLines) {
  test::TempDir dir;
  test::WriteFile(dir.File("binkd.cfg"),
                  "# binkd.cfg of 2:5020/9\n"
                  "domain fidonet /var/spool/ftn/outb 2\n"
                  "address 2:5020/9@fidonet 2:5020/9.1@fidonet\n"
                  "sysname \"Node nine\"\n"
                  "include " +
                      dir.File("binkd.nl") +
                      "\n"
                      "include links.inc\n"
                      "node 2:5020/1@fidonet -nr -md f1.example.org GeheimEins i\n"
                      "NODE 5020/2 -bw 10k/20k -4 f2.example.org:24555 GeheimZwei,,GeheimZweiAus\n"
                      "node 3 -pipe \"ssh -W *H:*I gate\" * GeheimDrei\n"
                      "node 2:5020/4 -\n"
                      "node 2:5020/5 -frob host GeheimFuenf\n"
                      "node 2:5020/6 -bw\n"
                      "node 2:5020/x host GeheimSechs\n"
                      "node 2:5020/7 host GeheimSieben i obox ibox extra\n"
                      ";node 2:5020/8 host GeheimAcht\n");
  test::WriteFile(dir.File("binkd.nl"),
                  "node 2:5020/100 n100.example.org -\n"
                  "node 2:5020/101 n101.example.org - c\n");
  test::WriteFile(dir.File("links.inc"),
                  "  # points\n"
                  "node 2:5020/9.1 - GeheimPunkt\n"
                  "node 2:5020/1 - -\n");  // no password here, one in binkd.cfg
  test::TestRun t(0);
  Settings settings;
  settings.BINKDCONFIG = dir.File("binkd.cfg");
  settings.LINK = {{{2, 5020, 3, 0}, 1, 2}, {{1, 2, 3, 0}, 0, 0}};
  const ExpectedLinks expected = ReadExpectedLinks(settings, t.run.console);
  ASSERT_TRUE(expected.known) << expected.unknownReason;
  const std::string cfg = dir.File("binkd.cfg");
  const std::vector<ExpectedLink> want{
      {{1, 2, 3, 0}, LinkRule{}, "LINK"},
      {{2, 5020, 1, 0}, LinkRule{}, cfg + ":7"},
      {{2, 5020, 2, 0}, LinkRule{}, cfg + ":8"},
      {{2, 5020, 3, 0}, LinkRule{1, 2}, "LINK"},  // the LINK entry's rule wins
      {{2, 5020, 9, 1}, LinkRule{}, dir.File("links.inc") + ":2"},
  };
  EXPECT_EQ(expected.links, want);
  const std::string err = t.Stderr();
  EXPECT_EQ(err, "zelto: " + cfg +
                     ":11: node line with an unknown option\n"
                     "zelto: " +
                     cfg +
                     ":12: node line with an option that lacks its value\n"
                     "zelto: " +
                     cfg +
                     ":13: node line without a usable address\n"
                     "zelto: " +
                     cfg + ":14: node line with too many fields\n");
  const std::string all = err + t.ConsoleText();
  EXPECT_EQ(all.find("Geheim"), std::string::npos) << all;
  for (const ExpectedLink& link : expected.links) {
    EXPECT_EQ(link.source.find("Geheim"), std::string::npos) << link.source;
  }
}

// An include that cannot be read, or that includes itself again, makes
// the list unknown, with the file and why; so does a missing binkd.cfg.
TEST(ExpectedLinks, UnreadableIncludeAndLoopMakeTheListUnknown) {
  test::TempDir dir;
  test::WriteFile(dir.File("a.cfg"), "node 2:5020/1 h GeheimA\ninclude b.cfg\n");
  test::WriteFile(dir.File("b.cfg"), "include a.cfg\n");
  test::WriteFile(dir.File("c.cfg"), "include missing.cfg\n");
  test::TestRun t(0);
  Settings settings;
  settings.LINK = {{{2, 5020, 3, 0}, 0, 0}};
  const struct {
    std::string file;
    std::string reason;
  } cases[] = {
      {"a.cfg",
       dir.File("b.cfg") + ":1: include loop: " + dir.File("a.cfg") + " is already being read"},
      {"c.cfg", dir.File("missing.cfg") + ": No such file or directory"},
      {"none.cfg", dir.File("none.cfg") + ": No such file or directory"},
      {"", ""},  // a directory is no configuration file
  };
  for (const auto& c : cases) {
    settings.BINKDCONFIG = c.file.empty() ? dir.File("") : dir.File(c.file);
    const ExpectedLinks expected = ReadExpectedLinks(settings, t.run.console);
    EXPECT_FALSE(expected.known) << c.file;
    if (!c.reason.empty()) {
      EXPECT_EQ(expected.unknownReason, c.reason);
    }
    EXPECT_TRUE(expected.links.empty()) << c.file;
  }
  settings.BINKDCONFIG.clear();
  const ExpectedLinks linksOnly = ReadExpectedLinks(settings, t.run.console);
  EXPECT_TRUE(linksOnly.known);
  EXPECT_EQ(linksOnly.links.size(), 1u);
  EXPECT_EQ(t.Stderr(), "");
}

}  // namespace
}  // namespace zelto
