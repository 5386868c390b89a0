// Byte-exact file encoders of the asset generator: PNG pictures written with
// stored (uncompressed) deflate blocks and 16-bit mono PCM WAV samples. No
// library is involved, so the same input always gives the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/picture.h"

using TBytes = std::vector<uint8_t>;

uint32_t Crc32(const uint8_t* data, size_t len, uint32_t crc = 0);
uint32_t Adler32(const uint8_t* data, size_t len);
// 8-bit RGB PNG, no interlace.
TBytes EncodePng(const TPicture& pic);
// Samples in -1..1 (clamped), 16-bit signed little-endian mono.
TBytes EncodeWav(const std::vector<float>& samples, int rate);
bool WriteFileBytes(const std::string& path, const TBytes& bytes);
