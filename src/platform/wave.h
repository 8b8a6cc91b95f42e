// RIFF/WAVE reader: PCM only, 8 or 16 bits, mono or stereo.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat {

struct WaveData {
  int channels = 0;
  int rate = 0;
  int bits = 0;
  int blockAlign = 0;
  std::vector<uint8_t> samples;  // the "data" chunk as stored
};

// The sample rates a sound buffer plays.
constexpr uint32_t kMinWaveRate = 100;
constexpr uint32_t kMaxWaveRate = 200000;

// Parses a whole file's bytes. False (out unchanged) when it is not a RIFF "WAVE" form, has no
// "fmt " chunk of 16..18 bytes with format tag 1, 1 or 2 channels, 8 or 16 bits, a block align of
// channels x bits / 8 and a rate of kMinWaveRate..kMaxWaveRate, or no "data" chunk after "fmt "
// that fits in the file.
bool ParseWave(const uint8_t* bytes, size_t size, WaveData* out);
// Reads a wave file by program path (fault "file.open" and the file layer's own failures apply).
bool LoadWave(const char* programPath, WaveData* out);

}  // namespace plat
