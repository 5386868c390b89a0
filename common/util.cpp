/*
 * Implements shared helpers: decimal text to fixed-width integers by parsing to 64 bits and
 * truncating, IPv4 text in packet byte order, clamps and bit setters, file-name screening, an
 * atomic file replace and the out.txt log. The frame pacer keeps one hidden TPacer and a
 * replaceable clock and sleep; PacerWait runs once per frame and updates the delta and fps that
 * FrameDelta and Fps report, while PacerReset starts the schedule over.
 */
#include "common/util.h"

#include <SDL.h>
#include <sys/time.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>

#include "common/hooks.h"

Str255 Cut255(const std::string& s) {
  return s.size() > 255 ? s.substr(0, 255) : s;
}

std::string ByteToStr(uint8_t v) {
  return std::to_string(v);
}
std::string WordToStr(uint16_t v) {
  return std::to_string(v);
}
std::string SmallIntToStr(int16_t v) {
  return std::to_string(v);
}
std::string LongIntToStr(int32_t v) {
  return std::to_string(v);
}

// A leading '+' is accepted as well as '-'; a lone sign, empty text or any non-digit gives 0.
// Example: "-12" gives -12, "12a" gives 0.
int64_t ParseDecimal(const std::string& s) {
  size_t i = 0;
  bool neg = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    neg = s[0] == '-';
    i = 1;
  }
  if (i >= s.size()) return 0;
  uint64_t v = 0;
  for (; i < s.size(); i++) {
    if (s[i] < '0' || s[i] > '9') return 0;
    v = v * 10 + uint64_t(s[i] - '0');  // wraps on absurd lengths, keeping low bits
  }
  return neg ? -int64_t(v) : int64_t(v);
}

// Keeps the low 8 bits of the parsed value: "300" gives 44 and "-1" gives 255.
uint8_t StrToByte(const std::string& s) {
  return uint8_t(ParseDecimal(s));
}
uint16_t StrToWord(const std::string& s) {
  return uint16_t(ParseDecimal(s));
}
int16_t StrToSmallInt(const std::string& s) {
  // Through uint16_t, so the low 16 bits become a signed value: "40000" gives -25536.
  return int16_t(uint16_t(ParseDecimal(s)));
}
uint32_t StrToLongWord(const std::string& s) {
  return uint32_t(ParseDecimal(s));
}
int32_t StrToLongInt(const std::string& s) {
  return int32_t(uint32_t(ParseDecimal(s)));
}

// ok stays false on a non-digit or a fifth dotted part; fewer parts leave the rest 0, so "10"
// gives 10 with ok true.
uint32_t TextToIPv4(const std::string& text, bool* ok) {
  if (ok) *ok = false;
  uint32_t octet[4] = {0, 0, 0, 0};
  int index = 0;
  for (char c : text) {
    if (c == '.') {
      if (++index > 3) return 0;
    } else if (c >= '0' && c <= '9') {
      // The mask keeps the running value from overflowing; only its low byte is packed below.
      octet[index] = (octet[index] * 10 + uint32_t(c - '0')) & 0xFFFFFFu;
    } else {
      return 0;
    }
  }
  if (ok) *ok = true;
  return (octet[0] & 255) | (octet[1] & 255) << 8 | (octet[2] & 255) << 16 | (octet[3] & 255) << 24;
}

std::string IPv4ToText(uint32_t a) {
  return std::to_string(a & 255) + "." + std::to_string(a >> 8 & 255) + "." +
         std::to_string(a >> 16 & 255) + "." + std::to_string(a >> 24 & 255);
}

std::string StripExt5(const std::string& name) {
  // Removes the last five characters whatever they are; names of five or fewer characters come
  // back whole.
  return name.size() > 5 ? name.substr(0, name.size() - 5) : name;
}

std::string DateTimeStamp() {
  timeval tv;
  gettimeofday(&tv, nullptr);
  time_t secs = tv.tv_sec;
  tm t;
  localtime_r(&secs, &t);
  char buf[96];
  // Fields are not zero-padded; the last number is milliseconds, 0..999.
  snprintf(buf, sizeof buf, "%d_%d_%d %d-%d-%d-%d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
           t.tm_hour, t.tm_min, t.tm_sec, int(tv.tv_usec / 1000));
  return buf;
}

int16_t MaxInt16(int16_t a, int16_t b) {
  return a > b ? a : b;
}
int16_t MinInt16(int16_t a, int16_t b) {
  return a < b ? a : b;
}
int16_t ClampInt16(int16_t lo, int16_t v, int16_t hi) {
  // When lo > hi the result is hi.
  return MinInt16(hi, MaxInt16(v, lo));
}
uint16_t ClampWord(uint16_t lo, uint16_t v, uint16_t hi) {
  // When lo > hi every result is hi; otherwise v is pulled into lo..hi, e.g. ClampWord(2, 0, 128)
  // gives 2.
  return v < lo ? (lo > hi ? hi : lo) : (v > hi ? hi : v);
}
uint8_t ClampByte(uint8_t lo, uint8_t v, uint8_t hi) {
  return v < lo ? (lo > hi ? hi : lo) : (v > hi ? hi : v);
}
int16_t ClampRange(int16_t v, int16_t hi) {
  return ClampInt16(0, v, hi);
}
int16_t Sign(int16_t v) {
  return v > 0 ? 1 : (v < 0 ? -1 : 0);
}
bool TestBit8(uint8_t b, int n) {
  return (b >> n) & 1;
}
bool TestBit16(uint16_t w, int n) {
  return (w >> n) & 1;
}
void SetBit8(uint8_t& b, int n, bool on) {
  b = on ? uint8_t(b | (1u << n)) : uint8_t(b & ~(1u << n));
}
void SetBit16(uint16_t& w, int n, bool on) {
  w = on ? uint16_t(w | (1u << n)) : uint16_t(w & ~(1u << n));
}

int32_t RoundInt(double v) {
  // NaN is the only value unequal to itself.
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  // Rounds in the current rounding mode, to nearest by default, so 2.5 gives 2 and 3.5 gives 4.
  return int32_t(std::nearbyint(v));
}

int32_t TruncInt(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  // The conversion drops the fraction: -2.7 gives -2.
  return int32_t(v);
}

bool IsSafeBaseName(const std::string& name) {
  // Any "..", even inside a name such as "a..b", is refused.
  if (name.empty() || name == "." || name.find("..") != std::string::npos) return false;
  for (unsigned char c : name)
    if (c < 32 || c == 127 || c == '/' || c == '\\' || c == ':') return false;
  return true;
}

std::string SafeFilePart(const std::string& name) {
  std::string out;
  for (unsigned char c : name)
    out += (c < 32 || c == 127 || c == '/' || c == '\\' || c == ':') ? '_' : char(c);
  while (out.find("..") != std::string::npos) out.replace(out.find(".."), 2, "__");
  return out;
}

namespace {
uint32_t SdlClock() {
  return SDL_GetTicks();
}
void SdlDelay(uint32_t ms) {
  SDL_Delay(ms);
}
ClockFn pacerClock = SdlClock;
DelayFn pacerDelay = SdlDelay;

struct TPacer {
  uint32_t frameCounter, base, previous, accumulator, framesThisSecond, delta, fps;
};
TPacer pacer{};
}  // namespace

void SetPacerClock(ClockFn clock, DelayFn delay) {
  pacerClock = clock ? clock : SdlClock;
  pacerDelay = delay ? delay : SdlDelay;
}
uint32_t PacerNow() {
  return pacerClock();
}

void PacerReset() {
  pacer = TPacer{};
}

void PacerWait() {
  uint32_t now = pacerClock();
  pacer.frameCounter++;
  // Unsigned subtraction gives the right delta across the 32-bit clock's wrap; after PacerReset
  // previous is 0, so the first delta is the whole clock reading.
  pacer.delta = now - pacer.previous;
  pacer.accumulator += pacer.delta;
  pacer.framesThisSecond++;
  // Once a second of deltas has summed up, fps becomes the frame count of that span and the
  // remainder carries over.
  if (pacer.accumulator >= 1000) {
    pacer.fps = pacer.framesThisSecond;
    pacer.framesThisSecond = 0;
    pacer.accumulator %= 1000;
  }
  pacer.previous = now;
  // Each frame is due 1000/60 ms after the one before, counted from base: base 1000 and counter 3
  // give target 1050.
  uint32_t target = pacer.base + uint32_t(double(pacer.frameCounter) * 16.666666666666668);
  // The signed difference copes with clock wrap; at now 1040 the pacer sleeps 10 ms.
  if (int32_t(now - target) <= 0) {
    pacerDelay(target - now);
  } else {
    // Behind schedule: restart the schedule from now instead of sleeping or catching up.
    pacer.frameCounter = 0;
    pacer.base = now;
  }
}

uint32_t FrameDelta() {
  return pacer.delta;
}
uint32_t Fps() {
  return pacer.fps;
}

bool WriteFileReplacing(const std::string& path, const std::string& data) {
  std::string temp = path + ".tmp";
  FILE* f = fopen(temp.c_str(), "wb");
  if (!f) return false;
  bool ok = fwrite(data.data(), 1, data.size(), f) == data.size();
  // fflush and fclose run even after a failed write, so the file is closed on every path.
  ok = (fflush(f) == 0) && ok;
  ok = (fclose(f) == 0) && ok;
  // path is replaced only after every step succeeded; otherwise the temporary file is deleted.
  if (!ok || rename(temp.c_str(), path.c_str()) != 0) {
    remove(temp.c_str());
    return false;
  }
  return true;
}

void AppendLog(const std::string& text) {
  if (text.empty()) return;
  // Opened and closed for each line, so nothing stays buffered between calls.
  FILE* f = fopen("out.txt", "ab");
  if (!f) return;
  fwrite(text.data(), 1, text.size(), f);
  fputc('\n', f);
  fclose(f);
}

void ReportSdlError(const std::string& context) {
  std::string err = SDL_GetError();
  ConsolePrint(context + "; " + err);
  AppendLog(context + "\r" + err);
  SDL_ClearError();
}
