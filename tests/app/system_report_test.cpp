/*
 * Checks the text that the system and display reports append to Report.txt, along with the queries
 * behind it. The fixture cases first create the report, then call a report function and compare
 * the file's text. The last two cases use no fixture: they call the queries directly, with armed
 * values for the free memory or with the real machine's facts.
 */
#include "base/system_report.h"

#include <gtest/gtest.h>

#include "platform/fault.h"
#include "shell_fixture.h"

namespace {

TEST_F(ShellTest, SystemLinesFromTheInjectedFacts) {
  ASSERT_TRUE(CreateReport("Report.txt"));
  ASSERT_TRUE(ReportSystem());
  EXPECT_EQ(dir.Read("Report.txt"),
            "OS : Linux 6.1.0-test\n"
            "CPU : GenuineTest Test CPU @ 3.00GHz 2999\n"
            "Mem Total : 8192.000MB\n"
            "Mem Free : 3072MB\n"
            "Vir Total : 10240.000MB\n"
            "Vir Free : 5120MB\n"
            "HD Free : 1024MB\n");
}

TEST_F(ShellTest, UnknownProcessorAndLargeDiskAndNoReportFile) {
  plat::SystemInfo facts;
  facts.osName = "Linux 5.10.0";
  // 5ull << 40 bytes are 5242880MB, but the free space query stops at 2147483647, which the report
  // rounds to 2048MB.
  facts.diskFree = 5ull << 40;
  plat::InjectSystemInfo(facts);
  ASSERT_TRUE(CreateReport("Report.txt"));
  ASSERT_TRUE(ReportSystem());
  const std::string report = dir.Read("Report.txt");
  // Vendor and brand are empty here, so just their separating spaces remain in front of the
  // unmeasured clock's 0.
  EXPECT_NE(report.find("CPU :   0\n"), std::string::npos) << report;
  EXPECT_NE(report.find("HD Free : 2048MB\n"), std::string::npos) << report;
  EXPECT_EQ(GetFreeDiskSpace(nullptr), 2147483647);

  // The report functions append to an existing file; once it is gone they fail instead of creating
  // a new one.
  std::remove((dir / "Report.txt").c_str());
  EXPECT_FALSE(ReportSystem());
  EXPECT_FALSE(ReportDisplay(1, g_AppServices.QueryDisplay()));
}

TEST_F(ShellTest, DisplayLinesByBackEnd) {
  ASSERT_TRUE(CreateReport("Report.txt"));
  DDInitArgs args;
  args.bpp = 16;
  args.windowed = false;
  g_AppServices.DDInit(args);
  ASSERT_TRUE(ReportDisplay(1, g_AppServices.QueryDisplay()));
  EXPECT_EQ(dir.Read("Report.txt"), "Mode : Fullscreen\nBpp : 16\nVRAM Total : 0.000MB\nVRAM Free : 0.000MB\nRR : 60\n");

  ASSERT_TRUE(CreateReport("Report.txt"));
  args.useD3D = true;
  args.windowed = true;
  args.bpp = 32;
  g_AppServices.DDInit(args);
  ASSERT_TRUE(ReportDisplay(1, g_AppServices.QueryDisplay()));
  EXPECT_EQ(dir.Read("Report.txt"), "Mode : Window\nBpp : 32\n");  // no diagnostics provider: no more lines
  EXPECT_EQ(GetDdiVersion(), 99999);
  plat::fault::ArmValue("d3d.ddi_version", 8);
  EXPECT_EQ(GetDdiVersion(), 8);
}

TEST(SystemQueries, ModernSystemVersionAndSaturatedMemory) {
  int major = 0, minor = 0;
  GetOsName(nullptr, &major, &minor);
  EXPECT_TRUE(IsOsVersionAtLeast(6, 0));
  EXPECT_TRUE(IsOsVersionAtLeast(major, minor));
  EXPECT_FALSE(IsOsVersionAtLeast(major, minor + 1));
  // Major outranks minor: a higher major fails even with minor 0.
  EXPECT_FALSE(IsOsVersionAtLeast(major + 1, 0));

  struct Case {
    int64_t avail;
    unsigned want;
  };
  // 16ll << 30 needs more than 32 bits, so it saturates at 0xFFFFFFFF instead of wrapping to 0,
  // and -5 becomes 0 rather than a huge unsigned number.
  const Case cases[] = {{1234, 1234u}, {0xFFFFFFFFll, 0xFFFFFFFFu}, {16ll << 30, 0xFFFFFFFFu}, {-5, 0u}};
  for (const Case& c : cases) {
    plat::fault::ArmValue("mem.avail", c.avail);
    EXPECT_EQ(GetRemainMemory(), c.want) << c.avail;
  }
}

TEST(SystemQueries, RealFactsOnThisMachineWithoutTheClockWait) {
  plat::SystemInfo info = plat::QuerySystemInfo(true);  // headless: the clock is not measured
  EXPECT_EQ(info.cpuMhz, 0u);
  // rfind with position 0 can match at the start alone, so this is a prefix test.
  EXPECT_EQ(info.osName.rfind("Linux ", 0), 0u);
  EXPECT_GT(info.totalPhys, 0u);
  EXPECT_LE(info.availPhys, info.totalPhys);
  EXPECT_GE(info.totalVirtual, info.totalPhys);
#if defined(__x86_64__)
  EXPECT_EQ(info.cpuVendor.size(), 12u);
#endif
  EXPECT_EQ(plat::QueryDisplayInfo().bitsPerPixel, 32);
}

}  // namespace
