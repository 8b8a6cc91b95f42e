// The generated effects, tunes and settings: the wave reader's rules, MIDI structure and loop
// length, and the positional values of "System.ini".
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>

#include "base/settings.h"
#include "content_support.h"

using namespace content_test;

namespace {

// u8 literals: on-disk names are UTF-8, this file's narrow literals are CP932.
const char8_t* const kWaves[31] = {
    u8"カーソル移動", u8"決定", u8"キャンセル", u8"エラー", u8"クリア", u8"カウント", u8"ソード", u8"ジャンプ",
    u8"悲鳴", u8"ダメージ", u8"死", u8"ショット", u8"火", u8"光", u8"風", u8"雷", u8"闇", u8"透明化", u8"雄叫び",
    u8"アップ", u8"アップ2", u8"ダウン", u8"ダウン2", u8"回復", u8"ジェム", u8"ジェム2", u8"スイッチ",
    u8"メッセージ", u8"装備", u8"装備2", u8"スクロール"};

// Filled by ParseWave; the format fields stay 0 when no fmt chunk came before the data chunk.
// dataSize is what the file claims, so the caller compares dataAt + dataSize with the real length.
struct Wave {
  uint32_t fmtSize = 0, rate = 0, dataSize = 0;
  uint16_t tag = 0, channels = 0, bits = 0, align = 0;
  size_t dataAt = 0;
  bool fmtBeforeData = false;
};

// Walks the RIFF chunks the way the program's reader does; a failed expectation names the rule.
bool ParseWave(const std::vector<uint8_t>& b, Wave* w) {
  if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" || std::string(b.begin() + 8, b.begin() + 12) != "WAVE")
    return false;
  bool haveFmt = false;
  for (size_t at = 12; at + 8 <= b.size();) {
    const std::string id(b.begin() + at, b.begin() + at + 4);
    const uint32_t size = U32(b, at + 4);
    if (id == "fmt ") {
      if (size < 16 || at + 8 + 16 > b.size()) return false;
      w->fmtSize = size, w->tag = U16(b, at + 8), w->channels = U16(b, at + 10), w->rate = U32(b, at + 12);
      w->align = U16(b, at + 20), w->bits = U16(b, at + 22);
      haveFmt = true;
    } else if (id == "data") {
      // The walk stops at the first data chunk, so a fmt chunk that follows it is not read and
      // this stays false.
      w->fmtBeforeData = haveFmt;
      w->dataSize = size, w->dataAt = at + 8;
      return true;
    }
    // Chunk bodies are padded to an even length but the size leaves the pad out: size 5 moves on
    // by 8 + 5 + 1 = 14.
    at += 8 + size + (size & 1);
  }
  return false;
}

// Result of ParseMidi: an empty error means every track was read to its End-of-Track, otherwise
// the fields hold just what came before the fault.
struct Midi {
  int format = -1, division = 0;
  std::vector<long> trackEnds;  // End-of-Track tick of each track
  std::vector<std::pair<long, uint32_t>> tempos;
  int numerator = 4, denominator = 4;
  std::map<int, int> notesPerChannel;
  std::map<int, bool> programSet;
  bool balanced = true;  // every note-on has its note-off before the end
  std::string error;
};

// Reads a variable-length number, seven bits a byte, high bit set on all but the last: 81 48 gives
// 1 * 128 + 72 = 200. A number cut off by end or longer than four bytes clears *ok and returns 0;
// *ok is never set to true here, so one flag can gather several reads.
uint32_t ReadVar(const std::vector<uint8_t>& b, size_t* at, size_t end, bool* ok) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) {
    if (*at >= end) break;
    const uint8_t c = b[(*at)++];
    v = v << 7 | (c & 0x7F);
    if (!(c & 0x80)) return v;
  }
  *ok = false;
  return 0;
}

Midi ParseMidi(const std::vector<uint8_t>& b) {
  Midi m;
  if (b.size() < 14 || std::string(b.begin(), b.begin() + 4) != "MThd" || BE32(b, 4) != 6) {
    m.error = "no MThd header";
    return m;
  }
  m.format = b[8] << 8 | b[9];
  const int tracks = b[10] << 8 | b[11];
  m.division = b[12] << 8 | b[13];
  size_t at = 14;
  for (int t = 0; t < tracks; ++t) {
    if (at + 8 > b.size() || std::string(b.begin() + at, b.begin() + at + 4) != "MTrk") {
      m.error = "track " + std::to_string(t) + " missing";
      return m;
    }
    const size_t len = BE32(b, at + 4), end = at + 8 + len;
    if (end > b.size()) {
      m.error = "track " + std::to_string(t) + " runs past the file";
      return m;
    }
    size_t p = at + 8;
    long tick = 0;
    uint8_t status = 0;
    bool ok = true, ended = false;
    // Notes sounding, by channel and key. The map is per track, so a note must end in the track
    // that began it.
    std::map<std::pair<int, int>, int> open;
    while (p < end && ok && !ended) {
      tick += ReadVar(b, &p, end, &ok);
      if (p >= end) { ok = false; break; }
      uint8_t c = b[p];
      // Running status: after 90 3C 40, a delta followed by 3C 00 needs no second 90. The byte is
      // below 80, so p stays on it and the old status holds.
      if (c & 0x80) status = c, ++p;
      else if (!status) { ok = false; break; }
      if (status == 0xFF) {
        if (p >= end) { ok = false; break; }
        const uint8_t type = b[p++];
        const uint32_t n = ReadVar(b, &p, end, &ok);
        if (p + n > end) { ok = false; break; }
        // ended finally holds whether the event's body reaches the exact end of the chunk; bytes
        // after it are refused below.
        if (type == 0x2F) ended = true, m.trackEnds.push_back(tick), ended = (p + n == end);
        // Three bytes, high first: 07 A1 20 is 500000 microseconds a quarter, or 120 quarters a
        // minute.
        if (type == 0x51 && n == 3) m.tempos.push_back({tick, uint32_t(b[p] << 16 | b[p + 1] << 8 | b[p + 2])});
        // The second byte is a power of two, so 06 03 means 6/8. A later signature replaces an
        // earlier one, so one bar length stands for the whole tune.
        if (type == 0x58 && n >= 2) m.numerator = b[p], m.denominator = 1 << b[p + 1];
        p += n;
        if (type == 0x2F && !ended) { m.error = "End-of-Track is not the last event"; return m; }
        // A meta event ends running status; the next event has to bring its own status byte.
        status = 0;
      } else if (status == 0xF0 || status == 0xF7) {
        const uint32_t n = ReadVar(b, &p, end, &ok);
        // A length past the chunk takes p beyond end, which stops the loop with ended still false
        // and is reported as malformed.
        p += n;
        status = 0;
      } else {
        const int kind = status & 0xF0, ch = status & 0x0F;
        const int args = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
        if (p + args > end) { ok = false; break; }
        const int d1 = b[p], d2 = args == 2 ? b[p + 1] : 0;
        p += args;
        if (kind == 0x90 && d2 > 0) ++open[{ch, d1}], ++m.notesPerChannel[ch];
        // A note-on with velocity 0 is a note-off. One without a matching note-on leaves -1, which
        // counts as unbalanced just like a note left on.
        if (kind == 0x80 || (kind == 0x90 && d2 == 0)) --open[{ch, d1}];
        if (kind == 0xC0) m.programSet[ch] = true;
      }
    }
    if (!ok || !ended) {
      m.error = "track " + std::to_string(t) + " is malformed or lacks End-of-Track";
      return m;
    }
    for (const auto& [key, n] : open) m.balanced = m.balanced && n == 0;
    at = end;
  }
  return m;
}

// Adds up the stretches between tempo changes, each at the tempo in force before the change: 960
// ticks at division 480 and tempo 500000 give 1 second. The division must not be 0.
double Seconds(const Midi& m, long ticks) {
  std::vector<std::pair<long, uint32_t>> tempos = m.tempos;
  // Tempo events may come from several tracks, so file order need not be time order.
  std::sort(tempos.begin(), tempos.end());
  double s = 0;
  long last = 0;
  // The MIDI default, in force until the first tempo event.
  uint32_t tempo = 500000;
  for (const auto& [tick, t] : tempos) {
    if (tick >= ticks) break;
    s += double(tick - last) * tempo / (1e6 * m.division);
    last = tick, tempo = t;
  }
  return s + double(ticks - last) * tempo / (1e6 * m.division);
}

}  // namespace

TEST(ContentSounds, EveryEffectPassesTheWaveReaderRules) {
  for (const char8_t* name : kWaves) {
    const std::string file = "wave/" + Utf8(name) + ".wav";
    SCOPED_TRACE(file);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadAll(GamePath(file), &bytes)) << "missing";
    Wave w;
    ASSERT_TRUE(ParseWave(bytes, &w)) << "no RIFF/WAVE with fmt and data chunks";
    EXPECT_TRUE(w.fmtBeforeData);
    EXPECT_GE(w.fmtSize, 16u);
    EXPECT_EQ(w.tag, 1) << "PCM";
    EXPECT_TRUE(w.channels == 1 || w.channels == 2);
    EXPECT_TRUE(w.bits == 8 || w.bits == 16);
    EXPECT_EQ(w.align, w.channels * w.bits / 8);
    EXPECT_GT(w.rate, 0u);
    EXPECT_LE(w.dataAt + w.dataSize, bytes.size()) << "data runs past the file";
    EXPECT_EQ(U32(bytes, 4), bytes.size() - 8) << "RIFF size";
    // Our own choice: the mix format, so no conversion happens at play time.
    EXPECT_EQ(w.rate, 22050u);
    EXPECT_EQ(w.bits, 8);
    EXPECT_EQ(w.channels, 1);
    // Bytes count as samples only because the format above is one channel of 8 bits: 0.02 seconds
    // is 441 bytes.
    const double seconds = double(w.dataSize) / w.rate;
    EXPECT_GE(seconds, 0.02);
    EXPECT_LE(seconds, 2.0);
    int peak = 0;
    // 8-bit samples are unsigned around 128. The second bound keeps the loop inside the file,
    // since a data size that is too large does not stop the test above.
    for (size_t i = w.dataAt; i < w.dataAt + w.dataSize && i < bytes.size(); ++i) peak = std::max(peak, std::abs(int(bytes[i]) - 128));
    EXPECT_GT(peak, 30) << "silent";
  }
}

TEST(ContentSounds, TunesAreWholeBarLoopsOfThirtyToNinetySeconds) {
  std::vector<std::string> tunes = {"Title.mid", "Edit.mid"};
  for (int n = 1; n <= 7; ++n) tunes.push_back("Stage0" + std::to_string(n) + ".mid");
  for (const std::string& t : tunes) {
    SCOPED_TRACE(t);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadAll(GamePath("midi/" + t), &bytes)) << "missing";
    const Midi m = ParseMidi(bytes);
    ASSERT_TRUE(m.error.empty()) << m.error;
    EXPECT_TRUE(m.format == 0 || m.format == 1);
    ASSERT_GT(m.division, 0) << "ticks per quarter, not SMPTE";
    ASSERT_FALSE(m.trackEnds.empty());
    const long end = *std::max_element(m.trackEnds.begin(), m.trackEnds.end());
    // Multiplied before dividing to stay in whole ticks: 6/8 at division 480 is 480 * 4 * 6 / 8 =
    // 1440.
    const long bar = long(m.division) * 4 * m.numerator / m.denominator;
    EXPECT_EQ(end % bar, 0) << "End-of-Track at tick " << end << " is not on a bar line";
    for (long e : m.trackEnds) EXPECT_EQ(e, end) << "every track ends at the loop point";
    const double seconds = Seconds(m, end);
    EXPECT_GE(seconds, 30.0);
    EXPECT_LE(seconds, 90.0);
    EXPECT_TRUE(m.balanced) << "a note is still sounding at the loop point";
    // Melody, harmony, bass and drums: at least four channels with notes, drums on channel 10.
    EXPECT_GE(m.notesPerChannel.size(), 4u);
    // Channels are stored from 0, so key 9 is channel 10.
    EXPECT_GT(m.notesPerChannel.count(9), 0u);
    for (const auto& [ch, n] : m.notesPerChannel) {
      EXPECT_TRUE(ch == 9 || m.programSet.count(ch)) << "channel " << ch << " has no instrument";
    }
  }
}

TEST(ContentSounds, SystemIniAsksForTheBackEndAndRunsWindowed) {
  // Read by the program's own reader: ask for the back end, windowed, automatic depth and vsync, no FPS text.
  std::FILE* f = std::fopen(GamePath("System.ini").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  Settings s;
  EXPECT_TRUE(ReadSystemIniFrom(f, &s));
  std::fclose(f);
  // Same order as the expected list below; comparing whole lists prints all the values when one is
  // wrong.
  const int32_t values[] = {s.nDirect3D, s.nWindow, s.nBpp, s.nVsync, s.nFifth, s.nFpsDisplay, s.nGameSwitch};
  EXPECT_EQ(std::vector<int32_t>(std::begin(values), std::end(values)), (std::vector<int32_t>{2, 1, 0, 2, 0, 0, 0}));
}

TEST(ContentSounds, UserDataFoldersShip) {
  for (const char* d : {"user_data", "user_data/stgx", "user_data/rplx", "user_data/pltx"})
    EXPECT_TRUE(std::filesystem::is_directory(GamePath(d))) << d;
}
