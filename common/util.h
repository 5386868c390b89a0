// Conversions, clamps, bit helpers, time stamps, the frame pacer and the out.txt log.
#pragma once
#include <cstdint>
#include <string>

using Str255 = std::string;  // every routine that builds a text cuts it at 255 bytes

// Cuts a text to the 255 bytes a Str255 may hold.
Str255 Cut255(const std::string& s);

std::string ByteToStr(uint8_t v);
std::string WordToStr(uint16_t v);
std::string SmallIntToStr(int16_t v);
std::string LongIntToStr(int32_t v);
uint8_t StrToByte(const std::string& s);
uint16_t StrToWord(const std::string& s);
int16_t StrToSmallInt(const std::string& s);
uint32_t StrToLongWord(const std::string& s);
int32_t StrToLongInt(const std::string& s);
// Decimal text to a 64-bit value: optional '-', digits only; anything else gives 0.
int64_t ParseDecimal(const std::string& s);

// Address with the first octet in the lowest byte, as SDL_net stores it in packets.
uint32_t TextToIPv4(const std::string& text, bool* ok = nullptr);
std::string IPv4ToText(uint32_t address);
std::string StripExt5(const std::string& name);
std::string DateTimeStamp();

int16_t MaxInt16(int16_t a, int16_t b);
int16_t MinInt16(int16_t a, int16_t b);
int16_t ClampInt16(int16_t lo, int16_t v, int16_t hi);
uint16_t ClampWord(uint16_t lo, uint16_t v, uint16_t hi);
uint8_t ClampByte(uint8_t lo, uint8_t v, uint8_t hi);
int16_t ClampRange(int16_t v, int16_t hi);
int16_t Sign(int16_t v);
bool TestBit8(uint8_t b, int n);
bool TestBit16(uint16_t w, int n);
void SetBit8(uint8_t& b, int n, bool on);
void SetBit16(uint16_t& w, int n, bool on);

// Rounding helpers used wherever a float becomes an integer; both are defined
// for every float (NaN and infinities give 0 or the type's limit).
int32_t RoundInt(double v);  // to nearest, ties to even
int32_t TruncInt(double v);  // toward zero

// A name that came from outside (network, demo file) may only become a file
// name when it is a plain base name: not empty, no separator, no "..", no control byte.
bool IsSafeBaseName(const std::string& name);
// The same name with every unsafe byte replaced, for building file names.
std::string SafeFilePart(const std::string& name);

// The millisecond clock and sleep used by the pacer; tests install their own.
using ClockFn = uint32_t (*)();
using DelayFn = void (*)(uint32_t);
void SetPacerClock(ClockFn clock, DelayFn delay);  // nullptr restores SDL's
uint32_t PacerNow();

void PacerReset();
void PacerWait();
uint32_t FrameDelta();
uint32_t Fps();

// Writes data beside path and renames it over path, so a crash or a full disk
// never leaves a half-written file; false (old file untouched) on any failure.
bool WriteFileReplacing(const std::string& path, const std::string& data);

// Appends one line to out.txt in the working directory (empty text writes nothing).
void AppendLog(const std::string& text);
// Console line "context; error", out.txt line "context\rerror", then SDL_ClearError.
void ReportSdlError(const std::string& context);
