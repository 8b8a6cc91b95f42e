// The 31 sound effects: synthesised at 22,050 Hz and stored as 8-bit unsigned mono PCM.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "gen.h"

namespace gen {
namespace {

// Seconds and hertz are both converted with this one rate, and ToWav writes it into the header, so
// pitch and duration stay right if it changes. Frequencies near or above half of it, 11,025 Hz,
// cannot be represented as plain tones.
constexpr int kRate = 22050;
constexpr double kTau = 6.283185307179586;

enum class Osc { Square, Pulse, Triangle, Sine, Saw, Noise };

// One voice: oscillator, frequency from f0 to f1 (exponential glide), amplitude envelope.
struct Voice {
  // Design fills these fields by position, so reordering them or inserting one silently changes
  // the sounds. In the error effect, for example, the final 1800 and 18 land in lowpass and
  // tremoloHz only because of this order.
  Osc osc = Osc::Square;
  double start = 0, length = 0.1;  // seconds
  double f0 = 440, f1 = 440;
  double volume = 0.5;
  double attack = 0.005, release = 0.05;  // seconds; decay is exponential with `decay` per second
  double decay = 0;
  double vibratoHz = 0, vibratoDepth = 0;  // depth as a frequency ratio
  double lowpass = 0;                      // one-pole cutoff in Hz (0: off)
  double tremoloHz = 0;
};

// Mixing buffer for one effect: Add and Arpeggio sum voices into buf as unbounded doubles, and
// ToWav later scales the finished mix, so volumes matter only relative to each other within an
// effect.
struct Synth {
  std::vector<double> buf;
  // Must be non-zero, since the xorshift in NextNoise would stay at zero for good. The state
  // carries over from one voice to the next, so the order of Add calls affects the noise, while
  // the fixed seed keeps output repeatable.
  uint32_t noise = 0x12345678u;

  double NextNoise() {
    noise ^= noise << 13, noise ^= noise >> 17, noise ^= noise << 5;
    // Maps the low 16 bits, 0 to 65535, onto -1 to 1.
    return (noise & 0xFFFF) / 32767.5 - 1.0;
  }

  void Add(const Voice& v) {
    // Fractions of a sample are dropped: 0.045 s gives 992.25, hence 992 samples.
    const int n0 = int(v.start * kRate), n = int(v.length * kRate);
    // The buffer only grows, so voices can be added in any order of start time, and gaps between
    // them remain silent.
    if (int(buf.size()) < n0 + n) buf.resize(n0 + n, 0.0);
    double phase = 0, lp = 0, held = 0;
    for (int i = 0; i < n; ++i) {
      const double t = double(i) / kRate, u = double(i) / n;
      // Equal steps in time give equal pitch ratios: a glide from 260 to 820 Hz passes about 462
      // Hz halfway, not 540. Both frequencies must be above zero, because f0 is a divisor and a
      // zero f1 would silence the pitch at once.
      double f = v.f0 * std::pow(v.f1 / v.f0, u);
      if (v.vibratoHz > 0) f *= 1 + v.vibratoDepth * std::sin(kTau * v.vibratoHz * t);
      // Summing increments, rather than computing phase from t * f, keeps the waveform continuous
      // while glide and vibrato change f.
      phase += f / kRate;
      phase -= std::floor(phase);
      double s = 0;
      switch (v.osc) {
        case Osc::Square: s = phase < 0.5 ? 1 : -1; break;
        case Osc::Pulse: s = phase < 0.25 ? 1 : -1; break;
        case Osc::Triangle: s = 4 * std::fabs(phase - 0.5) - 1; break;
        case Osc::Sine: s = std::sin(kTau * phase); break;
        case Osc::Saw: s = 2 * phase - 1; break;
        // After a wrap the phase is smaller than the increment just added, which marks a new cycle
        // and draws a new value. The first sample has phase equal to the increment, so it needs
        // the i == 0 test or the first cycle would be silent.
        case Osc::Noise:
          // Sample-and-hold noise: its pitch follows f.
          if (phase < f / kRate || i == 0) held = NextNoise();
          s = held;
          break;
      }
      if (v.lowpass > 0) {
        // Share of the gap to the input closed per sample: a cutoff of 1800 Hz gives about 0.40.
        // Lower cutoffs give smaller steps and a duller sound.
        const double a = 1 - std::exp(-kTau * v.lowpass / kRate);
        lp += a * (s - lp);
        s = lp;
      }
      double env = 1;
      // Attack and release are ramps that avoid clicks at the ends. They multiply, so they may
      // overlap in a short voice, and a zero length for either skips its division.
      if (t < v.attack) env = t / v.attack;
      const double left = v.length - t;
      if (left < v.release) env *= left / v.release;
      if (v.decay > 0) env *= std::exp(-v.decay * t);
      // Swings the level between 0.1 and 1, so the voice never quite goes silent.
      if (v.tremoloHz > 0) env *= 0.55 + 0.45 * std::sin(kTau * v.tremoloHz * t);
      buf[n0 + i] += s * env * v.volume;
    }
  }

  // Notes in sequence: each of `len` seconds, starting `step` apart.
  void Arpeggio(Voice base, const std::vector<double>& freqs, double step) {
    for (size_t k = 0; k < freqs.size(); ++k) {
      Voice v = base;
      // A step shorter than the note length makes neighbours overlap: 0.09 s notes at 0.06 s steps
      // share 0.03 s.
      v.start = base.start + k * step;
      // Replaces the template's frequencies, which is why Design can pass zeros for them.
      v.f0 = v.f1 = freqs[k];
      Add(v);
    }
  }
};

// Equal temperament: 69 gives 440 Hz, and each 12 steps double it, so 81 gives 880 Hz.
double Note(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// Little-endian, as WAV requires; the bytes must already exist in the vector.
void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) { b[at] = uint8_t(v), b[at + 1] = uint8_t(v >> 8); }
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int k = 0; k < 4; ++k) b[at + k] = uint8_t(v >> (8 * k));
}

// Loudness is levelled by RMS (capped by the peak) so that blips and rumbles sit together in a mix.
std::vector<uint8_t> ToWav(const std::vector<double>& samples) {
  // The tiny floors here and on rms keep the gain finite for silent or empty input.
  double peak = 1e-9, sum = 0;
  for (double s : samples) peak = std::max(peak, std::fabs(s)), sum += s * s;
  const double rms = std::sqrt(sum / std::max<size_t>(1, samples.size())) + 1e-9;
  // The smaller gain wins. A full-scale sine has an RMS of 0.707, so 0.45 applies rather than
  // 0.95; a spiky sound with RMS 0.1 is held to 0.95 by its peak.
  const double gain = std::min(0.95 / peak, 0.32 / rms);
  const uint32_t dataSize = uint32_t(samples.size());
  // A 44-byte header, the samples, and a pad byte when their count is odd, since RIFF chunks are
  // word-aligned. The RIFF size counts the pad but the data size does not. The fill value 128 is
  // silence in unsigned 8-bit audio.
  std::vector<uint8_t> out(44 + dataSize + (dataSize & 1), 128);
  std::memcpy(&out[0], "RIFF", 4);
  Put32(out, 4, uint32_t(out.size() - 8));
  std::memcpy(&out[8], "WAVEfmt ", 8);
  Put32(out, 16, 16);
  Put16(out, 20, 1);      // PCM
  Put16(out, 22, 1);      // mono
  Put32(out, 24, kRate);  // samples per second
  Put32(out, 28, kRate);  // bytes per second
  Put16(out, 32, 1);      // block align
  Put16(out, 34, 8);      // bits
  std::memcpy(&out[36], "data", 4);
  Put32(out, 40, dataSize);
  uint32_t rng = 99;
  for (size_t i = 0; i < samples.size(); ++i) {
    rng = rng * 1664525u + 1013904223u;
    // Up to half a quantisation step of noise, which turns rounding distortion into a soft hiss.
    // The fixed seed keeps the files identical between runs.
    const double dither = ((rng >> 16) & 0xFF) / 255.0 - 0.5;
    out[44 + i] = uint8_t(std::clamp(int(std::lround(128 + samples[i] * gain * 127 + dither)), 0, 255));
  }
  return out;
}

// The id is also the index into kWaveNames, so cases and names must stay in step. An unknown id
// adds nothing, and WriteWaves treats the empty buffer as failure.
void Design(int id, Synth& s) {
  switch (id) {
    case 0:  // cursor move
      s.Add({Osc::Pulse, 0, 0.045, Note(84), Note(88), 0.4, 0.002, 0.02});
      break;
    case 1:  // decision
      s.Arpeggio({Osc::Pulse, 0, 0.09, 0, 0, 0.45, 0.002, 0.04}, {Note(88), Note(95)}, 0.06);
      break;
    case 2:  // cancel
      s.Arpeggio({Osc::Pulse, 0, 0.09, 0, 0, 0.45, 0.002, 0.04}, {Note(81), Note(74)}, 0.06);
      break;
    case 3:  // error
      // Two slightly detuned squares beat against each other, at 6 Hz to begin with, for a rough
      // buzz.
      s.Add({Osc::Square, 0, 0.28, 110, 100, 0.5, 0.005, 0.05, 0, 0, 0, 1800, 18});
      s.Add({Osc::Square, 0, 0.28, 116, 104, 0.35, 0.005, 0.05, 0, 0, 0, 1800, 18});
      break;
    case 4: {  // stage clear fanfare
      Voice b{Osc::Pulse, 0, 0.16, 0, 0, 0.35, 0.004, 0.06};
      s.Arpeggio(b, {Note(72), Note(76), Note(79), Note(84)}, 0.11);
      // Starts at 0.44 s, the next 0.11 s step after the four notes, and ends at 1.14 s together
      // with the bass below.
      Voice hold{Osc::Square, 0.44, 0.7, Note(88), Note(88), 0.35, 0.004, 0.35, 0, 5.5, 0.012};
      s.Add(hold);
      hold.f0 = hold.f1 = Note(79), hold.osc = Osc::Triangle, hold.volume = 0.4;
      s.Add(hold);
      s.Add({Osc::Triangle, 0, 1.14, Note(48), Note(48), 0.45, 0.004, 0.3});
      break;
    }
    case 5:  // countdown tick
      s.Add({Osc::Square, 0, 0.07, Note(93), Note(93), 0.45, 0.002, 0.04});
      break;
    case 6:  // sword swish
      s.Add({Osc::Noise, 0, 0.18, 9000, 1500, 0.6, 0.01, 0.1, 0, 0, 0, 3500});
      s.Add({Osc::Sine, 0, 0.12, 1400, 500, 0.15, 0.005, 0.08});
      break;
    case 7:  // jump
      s.Add({Osc::Pulse, 0, 0.16, 260, 820, 0.45, 0.004, 0.06});
      break;
    case 8:  // scream
      s.Add({Osc::Saw, 0, 0.55, 1100, 420, 0.35, 0.02, 0.2, 0, 9, 0.05, 3000});
      s.Add({Osc::Sine, 0, 0.55, 1320, 500, 0.25, 0.02, 0.2, 0, 9, 0.05});
      s.Add({Osc::Noise, 0, 0.4, 6000, 3000, 0.08, 0.01, 0.2, 0, 0, 0, 2500});
      break;
    case 9:  // damage
      s.Add({Osc::Noise, 0, 0.16, 8000, 2000, 0.5, 0.001, 0.1, 14});
      s.Add({Osc::Square, 0, 0.2, 220, 70, 0.45, 0.002, 0.08});
      break;
    case 10:  // death
      s.Add({Osc::Square, 0, 0.9, 880, 60, 0.4, 0.005, 0.3, 0, 12, 0.06});
      s.Add({Osc::Triangle, 0.05, 0.85, 440, 40, 0.35, 0.005, 0.3});
      break;
    case 11:  // shot
      s.Add({Osc::Pulse, 0, 0.12, 1600, 320, 0.45, 0.001, 0.05});
      s.Add({Osc::Noise, 0, 0.05, 12000, 6000, 0.12, 0.001, 0.04});
      break;
    case 12:  // fire
      s.Add({Osc::Noise, 0, 0.45, 2500, 900, 0.6, 0.04, 0.25, 0, 0, 0, 1500});
      s.Add({Osc::Noise, 0, 0.45, 300, 120, 0.3, 0.02, 0.25, 0, 0, 0, 600, 22});
      break;
    case 13: {  // light
      Voice b{Osc::Sine, 0, 0.22, 0, 0, 0.35, 0.005, 0.15, 0, 7, 0.01};
      s.Arpeggio(b, {Note(96), Note(100), Note(103), Note(108)}, 0.05);
      s.Add({Osc::Triangle, 0, 0.4, Note(84), Note(96), 0.2, 0.01, 0.2});
      break;
    }
    case 14:  // wind
      s.Add({Osc::Noise, 0, 0.6, 3000, 3000, 0.6, 0.15, 0.3, 0, 0, 0, 700, 3});
      s.Add({Osc::Noise, 0, 0.6, 6000, 6000, 0.25, 0.2, 0.3, 0, 0, 0, 1800, 2});
      break;
    case 15:  // thunder
      s.Add({Osc::Noise, 0, 0.12, 16000, 16000, 0.7, 0.001, 0.08});
      s.Add({Osc::Noise, 0.05, 1.1, 400, 120, 0.9, 0.01, 0.5, 1.5, 0, 0, 250});
      s.Add({Osc::Sine, 0.05, 0.9, 55, 40, 0.4, 0.01, 0.4, 2});
      break;
    case 16:  // darkness
      s.Add({Osc::Saw, 0, 0.7, 110, 55, 0.35, 0.06, 0.3, 0, 0, 0, 700});
      s.Add({Osc::Saw, 0, 0.7, 113, 57, 0.35, 0.06, 0.3, 0, 0, 0, 700});
      s.Add({Osc::Sine, 0, 0.7, 880, 330, 0.08, 0.1, 0.3, 0, 6, 0.03});
      break;
    case 17:  // vanish
      s.Add({Osc::Sine, 0, 0.45, 400, 2400, 0.45, 0.01, 0.3, 0, 0, 0, 0, 24});
      s.Add({Osc::Triangle, 0, 0.45, 600, 3000, 0.15, 0.01, 0.3});
      break;
    case 18:  // roar
      s.Add({Osc::Saw, 0, 0.8, 90, 70, 0.5, 0.05, 0.35, 0, 7, 0.08, 900});
      s.Add({Osc::Noise, 0, 0.8, 900, 500, 0.35, 0.05, 0.35, 0, 0, 0, 700, 11});
      break;
    case 19:  // up
      s.Arpeggio({Osc::Pulse, 0, 0.09, 0, 0, 0.4, 0.003, 0.04}, {Note(72), Note(76), Note(79), Note(84)}, 0.07);
      break;
    case 20:  // up 2
      s.Arpeggio({Osc::Square, 0, 0.08, 0, 0, 0.35, 0.003, 0.04},
                 {Note(72), Note(76), Note(79), Note(84), Note(88), Note(91), Note(96)}, 0.065);
      break;
    case 21:  // down
      s.Arpeggio({Osc::Pulse, 0, 0.09, 0, 0, 0.4, 0.003, 0.04}, {Note(84), Note(79), Note(75), Note(72)}, 0.07);
      break;
    case 22:  // down 2
      s.Arpeggio({Osc::Square, 0, 0.08, 0, 0, 0.35, 0.003, 0.04},
                 {Note(84), Note(80), Note(77), Note(72), Note(68), Note(65), Note(60)}, 0.065);
      break;
    case 23:  // heal
      s.Add({Osc::Sine, 0, 0.55, Note(72), Note(96), 0.35, 0.02, 0.25, 0, 6, 0.02});
      s.Arpeggio({Osc::Triangle, 0.1, 0.15, 0, 0, 0.25, 0.003, 0.1}, {Note(91), Note(96), Note(100)}, 0.1);
      break;
    case 24:  // gem
      s.Add({Osc::Pulse, 0, 0.06, Note(83), Note(83), 0.4, 0.002, 0.02});
      s.Add({Osc::Pulse, 0.06, 0.16, Note(88), Note(88), 0.4, 0.002, 0.12});
      break;
    case 25:  // gem 2
      s.Arpeggio({Osc::Pulse, 0, 0.08, 0, 0, 0.4, 0.002, 0.05}, {Note(88), Note(92), Note(95)}, 0.05);
      s.Add({Osc::Sine, 0.15, 0.25, Note(100), Note(100), 0.3, 0.003, 0.2, 0, 12, 0.02});
      break;
    case 26:  // switch
      s.Add({Osc::Noise, 0, 0.02, 12000, 12000, 0.6, 0.001, 0.015});
      s.Add({Osc::Square, 0.005, 0.05, 1200, 1200, 0.3, 0.001, 0.03});
      s.Add({Osc::Noise, 0.06, 0.02, 9000, 9000, 0.5, 0.001, 0.015});
      break;
    case 27:  // message
      s.Add({Osc::Sine, 0, 0.08, Note(79), Note(79), 0.5, 0.003, 0.05});
      s.Add({Osc::Sine, 0.07, 0.12, Note(86), Note(86), 0.5, 0.003, 0.08});
      break;
    case 28:  // equip: a metal clank of inharmonic partials
      // Higher partials are quieter and fade faster: ratio 8.93 has volume 0.034 and decay 45.7,
      // against 0.3 and 14 for the lowest.
      for (double ratio : {1.0, 2.76, 5.4, 8.93})
        s.Add({Osc::Sine, 0, 0.3, 520 * ratio, 520 * ratio, 0.3 / ratio, 0.001, 0.05, 10 + ratio * 4});
      s.Add({Osc::Noise, 0, 0.03, 10000, 10000, 0.3, 0.001, 0.02});
      break;
    case 29:  // equip 2: power-up
      s.Add({Osc::Square, 0, 0.45, 200, 1600, 0.35, 0.005, 0.1, 0, 16, 0.04});
      s.Add({Osc::Triangle, 0, 0.45, 400, 3200, 0.2, 0.005, 0.1});
      break;
    case 30:  // scroll
      s.Add({Osc::Triangle, 0, 0.03, 1800, 1400, 0.5, 0.001, 0.015});
      break;
    default: break;
  }
}

}  // namespace

const char* const kWaveNames[31] = {
    "カーソル移動", "決定", "キャンセル", "エラー", "クリア", "カウント", "ソード", "ジャンプ", "悲鳴", "ダメージ", "死",
    "ショット", "火", "光", "風", "雷", "闇", "透明化", "雄叫び", "アップ", "アップ2", "ダウン", "ダウン2", "回復", "ジェム",
    "ジェム2", "スイッチ", "メッセージ", "装備", "装備2", "スクロール"};

// Each effect gets a fresh Synth, so neither samples nor noise state leak between files. The first
// failure stops the run, leaving files already saved in place.
bool WriteWaves(const std::string& waveDir) {
  for (int id = 0; id < 31; ++id) {
    Synth s;
    Design(id, s);
    if (s.buf.empty() || !SaveBytes(waveDir + "/" + kWaveNames[id] + ".wav", ToWav(s.buf))) return false;
  }
  return true;
}

}  // namespace gen
