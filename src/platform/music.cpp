#include "platform/music.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "platform/audio.h"
#include "platform/audio_internal.h"
#include "platform/clock.h"
#include "platform/fault.h"
#include "platform/file.h"
#include "platform/host/host_api.h"
#include "platform/host/sdl/soundfont_variable.h"
#include "platform/synth.h"

namespace plat {
namespace {

// After its end notice a device goes on from its last start, as if the program had already asked
// for the loop; the program's play from that position then only confirms it, so loops are
// seamless. Unconfirmed, the run stops after this long.
constexpr uint64_t kUnconfirmedLoopUs = 1000000;

struct Device {
  // Looping: run on after the end notice, not yet confirmed by a play. StopPending: stopped while
  // looping; the stop takes effect when time moves on, unless a play from the loop start comes first
  // (the program stops the slot before every play).
  enum State { Stopped, Playing, Paused, Looping, StopPending };
  MusicId id = 0;
  Sequencer seq;
  State state = Stopped;
  Window* notify = nullptr;  // the window owed a notice
  uint64_t fromUs = 0;       // where the last play started
  uint64_t loopRunUs = 0;    // time run since an unconfirmed loop began
  FrameClock clock{kMixRate};
};

struct Music {
  std::vector<std::unique_ptr<Device>> devices;
  Device* active = nullptr;  // the one device that sounds
  std::unique_ptr<Synth> synth;
  MusicId nextId = 1;
  uint32_t lastPollMs = 0;
  std::string setting;
  std::vector<std::string> defaults = UsualSoundFontPlaces();
  std::vector<std::string> log;
  MidiSink* testSink = nullptr;  // headless: where events go without a synthesiser
  bool renderDriven = false;     // headless: follow RenderAudio instead of the virtual clock
};

}  // namespace

const std::vector<std::string>& UsualSoundFontPlaces() {
  static const std::vector<std::string> places = {
      "/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf3/default-GM.sf3",
      "/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2"};
  return places;
}

namespace {

Music& S() {
  static Music* m = new Music;
  return *m;
}

bool Readable(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), R_OK) == 0;
}

const host::AudioApi& SoundDevice() { return host::Current().audio; }

// The devices follow the sound device's pulls (a real-time device, or a test's RenderAudio);
// otherwise the clock.
bool FollowsRender() { return SoundDevice().realTime || S().renderDriven; }

void Log(const char* what, MusicId id, const std::string& tail = "") {
  if (SoundDevice().keepsLog) S().log.push_back(std::string(what) + " " + std::to_string(id) + tail);
}

Device* Find(MusicId id) {
  for (auto& d : S().devices)
    if (d->id == id) return d.get();
  return nullptr;
}

MidiSink* Sink() { return S().synth ? S().synth.get() : S().testSink; }

void NotesOff() {
  if (MidiSink* s = Sink()) s->AllNotesOff();
}

void Notify(Device* d, uintptr_t code) {
  if (!d->notify) return;
  Window* w = d->notify;
  d->notify = nullptr;
  PostMessage(w, kMsgMciNotify, code, static_cast<intptr_t>(d->id));
}

// End-of-Track reached while sounding.
void OnEnd(Device* d) {
  NotesOff();
  Log("end", d->id);
  if (d->state == Device::Looping || !d->notify) {
    d->state = Device::Stopped;
    if (S().active == d) S().active = nullptr;
    return;
  }
  Notify(d, kMusicNotifySuccessful);
  d->state = Device::Looping;
  d->loopRunUs = 0;
  d->seq.Seek(d->fromUs);
  if (d->seq.AtEnd()) d->state = Device::Stopped;  // an empty song does not run on
}

bool Sounding(const Device* d) {
  return d && (d->state == Device::Playing || d->state == Device::Looping || d->state == Device::StopPending);
}

// A stop held back while looping becomes real once time moves on. True when it did.
bool SettleStop(Device* d) {
  if (d->state != Device::StopPending) return false;
  NotesOff();
  d->state = Device::Stopped;
  if (S().active == d) S().active = nullptr;
  return true;
}

// Moves the active device on by us, firing its events on the way.
void RunFor(Device* d, uint64_t us) {
  if (d->state == Device::Looping) {
    d->loopRunUs += us;
    if (d->loopRunUs > kUnconfirmedLoopUs) {
      NotesOff();
      d->state = Device::Stopped;
      return;
    }
  }
  d->seq.Move(us);
}

void Halt(Device* d, Device::State to, bool soft = false) {
  if (soft && d->state == Device::Looping) {
    d->state = Device::StopPending;
    return;
  }
  if (Sounding(d)) NotesOff();
  d->state = to;
  Notify(d, kMusicNotifyAborted);
  if (S().active == d) S().active = nullptr;
}

// Without pulls the devices follow the (virtual) clock. Mutex held.
void PollLocked() {
  if (FollowsRender()) return;
  uint32_t now = TimeMs();
  uint64_t left = uint64_t(uint32_t(now - S().lastPollMs)) * 1000;
  S().lastPollMs = now;
  for (int guard = 0; guard < 1000; ++guard) {
    Device* d = S().active;
    if (!Sounding(d)) return;
    if (left > 0 && SettleStop(d)) return;
    d->seq.FireDue(Sink());
    if (d->seq.AtEnd()) {
      OnEnd(d);
      continue;
    }
    if (left == 0) return;
    uint64_t step = std::min(left, d->seq.UntilNext());
    RunFor(d, step);
    left -= step;
  }
}

std::unique_lock<std::mutex> Lock() {
  std::unique_lock<std::mutex> lock(audio_internal::Mutex());
  PollLocked();
  return lock;
}

}  // namespace

namespace audio_internal {

void MixMusic(float* acc, int frames) {
  Music& m = S();
  if (!FollowsRender()) return;
  int done = 0;
  for (int guard = 0; done < frames && guard < 100000; ++guard) {
    int n = frames - done;
    Device* d = Sounding(m.active) ? m.active : nullptr;
    if (d && SettleStop(d)) d = nullptr;
    if (d) {
      d->seq.FireDue(Sink());
      if (d->seq.AtEnd()) {
        OnEnd(d);
        continue;
      }
      n = int(std::min<uint64_t>(uint64_t(n), d->clock.FramesFor(d->seq.UntilNext())));
    }
    if (m.synth) m.synth->AddTo(acc + done, n);
    if (d) RunFor(d, d->clock.Advance(uint64_t(n)));
    done += n;
  }
}

void DropMusicSynth() { S().synth.reset(); }

}  // namespace audio_internal

void SetSoundFontSetting(const std::string& hostPath) {
  std::lock_guard<std::mutex> lock(audio_internal::Mutex());
  S().setting = hostPath;
}

std::string FindSoundFont() {
  std::string setting;
  std::vector<std::string> defaults;
  {
    std::lock_guard<std::mutex> lock(audio_internal::Mutex());
    setting = S().setting;
    defaults = S().defaults;
  }
  if (Readable(setting)) return setting;
  if (const char* env = std::getenv(kSoundFontsVariable)) {
    std::string list = env;
    size_t start = 0;
    while (start <= list.size()) {
      size_t end = list.find_first_of(":;", start);
      if (end == std::string::npos) end = list.size();
      std::string one = list.substr(start, end - start);
      if (Readable(one)) return one;
      start = end + 1;
    }
  }
  for (const std::string& p : defaults)
    if (Readable(p)) return p;
  return {};
}

MusicId OpenMusic(const char* programPath, std::string* problem) {
  if (fault::Hit("music.open")) return 0;
  std::string font = FindSoundFont();
  if (font.empty()) {
    if (problem)
      *problem = std::string("MIDI: no General MIDI soundfont found (") + kSoundFontsVariable + " or /usr/share/sounds/sf2)";
    return 0;
  }
  std::vector<uint8_t> bytes;
  auto song = std::make_shared<MidiSong>();
  if (!ReadFile(programPath, &bytes) || !ParseSmf(bytes.data(), bytes.size(), song.get())) return 0;
  if (!OpenAudio()) return 0;
  std::unique_ptr<Synth> fresh;
  bool needSynth;
  {
    std::lock_guard<std::mutex> lock(audio_internal::Mutex());
    needSynth = SoundDevice().realTime && !S().synth;
  }
  if (needSynth) {
    fresh = Synth::Create(font, kMixRate);
    if (!fresh) {
      CloseAudio();
      if (problem) *problem = "MIDI: the soundfont " + font + " could not be loaded";
      return 0;
    }
  }
  auto lock = Lock();
  if (fresh && !S().synth) S().synth = std::move(fresh);
  auto d = std::make_unique<Device>();
  d->id = S().nextId++;
  if (S().nextId == 0) S().nextId = 1;
  d->seq.SetSong(std::move(song));
  Log("open", d->id);
  S().devices.push_back(std::move(d));
  return S().devices.back()->id;
}

bool PlayMusic(MusicId id, int64_t fromMs, Window* notify) {
  auto lock = Lock();
  Device* d = Find(id);
  if (!d) return false;
  Music& m = S();
  if (m.active && m.active != d) Halt(m.active, Device::Stopped);  // one tune sounds at a time
  Notify(d, kMusicNotifySuperseded);
  uint64_t from = fromMs < 0 ? d->seq.Position() : std::min<uint64_t>(uint64_t(fromMs) * 1000, d->seq.End());
  bool loopGoesOn = (d->state == Device::Looping || d->state == Device::StopPending) && from == d->fromUs;
  if (!loopGoesOn) {
    if (Sounding(d)) NotesOff();
    d->seq.Seek(from);
    d->clock = FrameClock(kMixRate);
  }
  d->state = Device::Playing;
  d->fromUs = from;
  d->notify = notify;
  m.active = d;
  m.lastPollMs = TimeMs();
  Log("play", id, (fromMs < 0 ? std::string(" resume") : " from " + std::to_string(fromMs)) + (notify ? " notify" : ""));
  return true;
}

bool StopMusic(MusicId id) {
  auto lock = Lock();
  Device* d = Find(id);
  if (!d) return false;
  Halt(d, Device::Stopped, true);
  Log("stop", id);
  return true;
}

bool PauseMusic(MusicId id) {
  auto lock = Lock();
  Device* d = Find(id);
  if (!d) return false;
  Halt(d, Device::Paused);
  Log("pause", id);
  return true;
}

bool CloseMusicDevice(MusicId id) {
  {
    auto lock = Lock();
    Device* d = Find(id);
    if (!d) return false;
    Halt(d, Device::Stopped);
    Log("close", id);
    auto& v = S().devices;
    v.erase(std::remove_if(v.begin(), v.end(), [&](const auto& p) { return p.get() == d; }), v.end());
  }
  CloseAudio();
  return true;
}

bool MusicIsPlaying(MusicId id) {
  auto lock = Lock();
  Device* d = Find(id);
  return d && (d->state == Device::Playing || d->state == Device::Looping);
}

int64_t MusicPositionMs(MusicId id) {
  auto lock = Lock();
  Device* d = Find(id);
  return d ? int64_t(d->seq.Position() / 1000) : -1;
}

void PollMusic() { auto lock = Lock(); }

namespace headless {
const std::vector<std::string>& MusicLog() { return S().log; }
void ClearMusicLog() { S().log.clear(); }
void SetMusicSink(MidiSink* sink) {
  std::lock_guard<std::mutex> lock(audio_internal::Mutex());
  S().testSink = sink;
}
void SetMusicDrivenByRender(bool byRender) {
  std::lock_guard<std::mutex> lock(audio_internal::Mutex());
  S().renderDriven = byRender;
  S().lastPollMs = TimeMs();
}
void SetSoundFontDefaults(const std::vector<std::string>& hostPaths) {
  std::lock_guard<std::mutex> lock(audio_internal::Mutex());
  S().defaults = hostPaths;
}
}  // namespace headless

}  // namespace plat
