/*
 * Tests the helpers in common/util: number and address conversions, clamps and bit setters,
 * base-name checks, rounding of any double, the pacer and the log appender. The pacer test swaps
 * in a fake clock whose delay only advances a counter, so the timings are exact and no real sleep
 * happens. The real clock is restored at the end of that test. The log test runs inside a
 * temporary working directory, so out.txt is read back from there.
 */
#include "common/util.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>

#include "file_text.h"
#include "temp_dir.h"

TEST(Conversions, NumbersToTextAndBack) {
  EXPECT_EQ(ByteToStr(0), "0");
  EXPECT_EQ(WordToStr(65535), "65535");
  EXPECT_EQ(SmallIntToStr(-32768), "-32768");
  EXPECT_EQ(LongIntToStr(-5), "-5");
  struct {
    const char* text;
    int byte, word, small;
  } cases[] = {
      {"12", 12, 12, 12},     {"abc", 0, 0, 0},           {"", 0, 0, 0},    {"300", 44, 300, 300},
      {"-1", 255, 65535, -1}, {"70000", 112, 4464, 4464}, {"12a", 0, 0, 0}, {"-", 0, 0, 0},
  };
  // Each text goes through all three parsers, and values outside a type wrap to its width. For a
  // word, 70000 - 65536 = 4464. For a byte, 70000 mod 256 = 112 and 300 mod 256 = 44. Text that is
  // not a whole number, such as "12a" or "-", gives 0.
  for (auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(StrToByte(c.text), c.byte);
    EXPECT_EQ(StrToWord(c.text), c.word);
    EXPECT_EQ(StrToSmallInt(c.text), c.small);
  }
  EXPECT_EQ(StrToLongWord("4294967295"), 4294967295u);
}

TEST(Conversions, TextToIPv4) {
  struct {
    const char* text;
    uint32_t address;
    bool ok;
  } cases[] = {
      {"255.255.255.255", 0xFFFFFFFFu, true},
      {"1.2.3", 0x00030201u, true},
      {"1.2.3.4.5", 0, false},
      {"a.b.c.d", 0, false},
      {"", 0, true},
      {"127.0.0.1", 0x0100007Fu, true},
      {"256.1.1.1", 0x01010100u, true},  // an octet past 255 keeps its low 8 bits
  };
  // The cases put the first octet in the lowest byte: "1.2.3" gives 0x00030201, with the missing
  // fourth octet left as zero.
  for (auto& c : cases) {
    SCOPED_TRACE(c.text);
    // ok starts as the opposite of the expected value, so the check proves TextToIPv4 writes the
    // flag on success and on failure alike.
    bool ok = !c.ok;
    EXPECT_EQ(TextToIPv4(c.text, &ok), c.address);
    EXPECT_EQ(ok, c.ok);
  }
  EXPECT_EQ(IPv4ToText(10u | 0u << 8 | 0u << 16 | 1u << 24), "10.0.0.1");
}

TEST(Conversions, ClampsAndBits) {
  EXPECT_EQ(ClampWord(2, 200, 128), 128);
  EXPECT_EQ(ClampByte(0, 70, 60), 60);
  EXPECT_EQ(ClampRange(-5, 100), 0);
  EXPECT_EQ(ClampRange(150, 100), 100);
  EXPECT_EQ(ClampInt16(-3, -7, 4), -3);
  EXPECT_EQ(MaxInt16(-1, 2), 2);
  EXPECT_EQ(MinInt16(-1, 2), -1);
  EXPECT_EQ(Sign(-9), -1);
  EXPECT_EQ(Sign(0), 0);
  uint8_t b = 0;
  SetBit8(b, 3, true);
  EXPECT_EQ(b, 8);
  EXPECT_TRUE(TestBit8(b, 3));
  SetBit8(b, 3, false);
  SetBit8(b, 3, false);
  EXPECT_EQ(b, 0);
  uint16_t w = 0;
  SetBit16(w, 15, true);
  EXPECT_TRUE(TestBit16(w, 15));
}

TEST(Conversions, StripExt5AndStamp) {
  EXPECT_EQ(StripExt5("dm1.krvm"), "dm1");
  EXPECT_EQ(StripExt5("a.krv"), "a.krv");
  std::string stamp = DateTimeStamp();
  // year_month_day hour-minute-second-millisecond
  int y, mo, d, h, mi, s, ms;
  ASSERT_EQ(sscanf(stamp.c_str(), "%d_%d_%d %d-%d-%d-%d", &y, &mo, &d, &h, &mi, &s, &ms), 7);
  EXPECT_GE(y, 2024);
  EXPECT_LT(ms, 1000);
}

TEST(Conversions, RoundingIsDefinedForEveryFloat) {
  // Ties go to the even neighbour (2.5 to 2, 3.5 to 4, -2.5 to -2). NaN becomes 0, and values
  // beyond the int32 range saturate at its ends.
  EXPECT_EQ(RoundInt(2.5), 2);
  EXPECT_EQ(RoundInt(3.5), 4);
  EXPECT_EQ(RoundInt(-2.5), -2);
  EXPECT_EQ(TruncInt(-2.7), -2);
  EXPECT_EQ(TruncInt(std::nan("")), 0);
  EXPECT_EQ(RoundInt(std::numeric_limits<double>::infinity()), 2147483647);
  EXPECT_EQ(TruncInt(-1e30), std::numeric_limits<int32_t>::min());
}

TEST(Conversions, SafeBaseNames) {
  for (const char* bad : {"", "..", "../x", "a/b", "a\\b", "x\ny", "..hidden"})
    EXPECT_FALSE(IsSafeBaseName(bad)) << bad;
  for (const char* good : {"dm1", "my map", "arena-2.v3"})
    EXPECT_TRUE(IsSafeBaseName(good)) << good;
  // Each of the three leading characters and the inner slash come out as underscores, and any
  // SafeFilePart result must itself pass IsSafeBaseName.
  EXPECT_EQ(SafeFilePart("../etc/passwd"), "___etc_passwd");
  EXPECT_TRUE(IsSafeBaseName(SafeFilePart("a/../../b\x01")));
}

namespace {
uint32_t fakeNow = 0;
std::vector<uint32_t> sleeps;
// FakeDelay adds each wait to fakeNow, so the recorded sleeps add up exactly to the time the pacer
// spent.
uint32_t FakeClock() {
  return fakeNow;
}
void FakeDelay(uint32_t ms) {
  sleeps.push_back(ms);
  fakeNow += ms;
}
}  // namespace

TEST(Pacer, SixtyPassesTakeOneSecondAndALatePassRestarts) {
  SetPacerClock(FakeClock, FakeDelay);
  fakeNow = 5000;
  sleeps.clear();
  PacerReset();
  PacerWait();  // the first call is always late and starts the schedule
  EXPECT_TRUE(sleeps.empty());
  uint32_t start = fakeNow;
  for (int i = 0; i < 60; i++) PacerWait();
  EXPECT_EQ(fakeNow - start, 1000u);
  // 60 passes in 1000 ms are 16.67 ms each, so the sleeps are a mix of 16 and 17 ms that lands
  // exactly on the second.
  for (uint32_t s : sleeps) EXPECT_TRUE(s == 16 || s == 17) << s;

  sleeps.clear();
  fakeNow += 50;  // a pass that overruns its slot
  PacerWait();
  EXPECT_TRUE(sleeps.empty());
  // After the overrun the schedule restarts from now, and the next two slots sleep 16 and 17 ms in
  // some order, 33 in total.
  uint32_t restart = fakeNow;
  PacerWait();
  PacerWait();
  ASSERT_EQ(sleeps.size(), 2u);
  EXPECT_EQ(fakeNow - restart, 33u);
  EXPECT_GE(Fps(), 60u);  // frames counted over the last completed second
  SetPacerClock(nullptr, nullptr);
}

TEST(Log, AppendLogWritesLinesWithoutPrefix) {
  TempWorkDir dir("corvane-log");
  ASSERT_FALSE(dir.Path().empty());
  AppendLog("");
  AppendLog("first");
  AppendLog("second");
  // The empty call adds no line.
  EXPECT_EQ(ReadFile("out.txt"), "first\nsecond\n");
}
