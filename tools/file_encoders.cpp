/*
 * Builds PNG and WAV files byte by byte from in-memory pictures and samples, along with the
 * checksums those formats need. EncodePng wraps the header, the pixel rows and the end marker in
 * chunks through PutChunk, which appends each chunk's CRC. The rows first pass through StoredZlib,
 * which ends with an Adler-32. EncodeWav writes a fixed 44-byte RIFF header followed by the
 * samples, and WriteFileBytes stores either result.
 */
#include "tools/file_encoders.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

uint32_t Crc32(const uint8_t* data, size_t len, uint32_t crc) {
  // The table is filled on the first call and reused afterwards; entry n holds the CRC of the
  // single byte n.
  static uint32_t table[256];
  static bool ready = false;
  if (!ready) {
    for (uint32_t n = 0; n < 256; n++) {
      uint32_t c = n;
      for (int k = 0; k < 8; k++) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[n] = c;
    }
    ready = true;
  }
  // Inverting before and after lets a caller continue a running CRC by passing the previous result
  // as crc; the default 0 starts a fresh one.
  crc = ~crc;
  for (size_t i = 0; i < len; i++) crc = table[(crc ^ data[i]) & 255] ^ (crc >> 8);
  return ~crc;
}

uint32_t Adler32(const uint8_t* data, size_t len) {
  uint32_t a = 1, b = 0;
  for (size_t i = 0; i < len; i++) {
    // Both sums are reduced after every byte, so each stays below 65521 and nothing overflows on
    // long inputs.
    a = (a + data[i]) % 65521;
    b = (b + a) % 65521;
  }
  return (b << 16) | a;
}

static void PutBe32(TBytes& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}

static void PutLe(TBytes& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; i++) out.push_back(uint8_t(v >> (8 * i)));
}

static void PutChunk(TBytes& out, const char* type, const TBytes& body) {
  // The length counts only the body, while the CRC covers the four type letters plus the body.
  PutBe32(out, uint32_t(body.size()));
  TBytes typed(type, type + 4);
  typed.insert(typed.end(), body.begin(), body.end());
  out.insert(out.end(), typed.begin(), typed.end());
  PutBe32(out, Crc32(typed.data(), typed.size()));
}

// A zlib stream made of stored deflate blocks of at most 65535 bytes.
static TBytes StoredZlib(const TBytes& raw) {
  TBytes z = {0x78, 0x01};
  size_t pos = 0;
  // A do-while loop ensures empty input still yields one final, empty block. For example, 70000
  // bytes become a 65535-byte block flagged 0 and a 4465-byte block flagged 1.
  do {
    size_t n = std::min<size_t>(65535, raw.size() - pos);
    bool last = pos + n == raw.size();
    z.push_back(last ? 1 : 0);
    PutLe(z, uint32_t(n), 2);
    // Each stored block carries its length and then the one's complement of that length, both
    // little-endian.
    PutLe(z, uint32_t(~n & 0xFFFF), 2);
    z.insert(z.end(), raw.begin() + pos, raw.begin() + pos + n);
    pos += n;
  } while (pos < raw.size());
  PutBe32(z, Adler32(raw.data(), raw.size()));
  return z;
}

TBytes EncodePng(const TPicture& pic) {
  TBytes out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  TBytes ihdr;
  PutBe32(ihdr, uint32_t(pic.W));
  PutBe32(ihdr, uint32_t(pic.H));
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter, no interlace
  PutChunk(out, "IHDR", ihdr);
  TBytes raw;
  // Each row is one filter byte plus three bytes per pixel, so a 2x1 picture gives 7 bytes.
  raw.reserve(size_t(pic.H) * (1 + 3 * size_t(pic.W)));
  for (int y = 0; y < pic.H; y++) {
    raw.push_back(0);  // filter type none
    for (int x = 0; x < pic.W; x++) {
      TRgb c = pic.Px[size_t(y) * pic.W + x];
      raw.insert(raw.end(), {uint8_t(RedOf(c)), uint8_t(GreenOf(c)), uint8_t(BlueOf(c))});
    }
  }
  PutChunk(out, "IDAT", StoredZlib(raw));
  PutChunk(out, "IEND", {});
  return out;
}

TBytes EncodeWav(const std::vector<float>& samples, int rate) {
  uint32_t dataBytes = uint32_t(samples.size() * 2);
  TBytes out = {'R', 'I', 'F', 'F'};
  PutLe(out, 36 + dataBytes, 4);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  PutLe(out, 16, 4);
  PutLe(out, 1, 2);  // PCM
  PutLe(out, 1, 2);  // mono
  PutLe(out, uint32_t(rate), 4);
  // The byte rate and the block align follow from one 16-bit channel, which is two bytes per
  // sample.
  PutLe(out, uint32_t(rate * 2), 4);
  PutLe(out, 2, 2);
  PutLe(out, 16, 2);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  PutLe(out, dataBytes, 4);
  for (float s : samples) {
    // NaN and infinities become silence. Worked example: 0.5 becomes lround(16383.5) = 16384,
    // written as 00 40; -1 becomes -32767.
    float v = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
    PutLe(out, uint32_t(uint16_t(int16_t(std::lround(v * 32767.0f)))), 2);
  }
  return out;
}

bool WriteFileBytes(const std::string& path, const TBytes& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  // The file is closed even after a short write; a failure to open, write or close makes the
  // result false.
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}
