// MIDI music devices, in the manner of a sequencer the program opens, plays, stops and closes by
// id. A play that asks for notice posts kMsgMciNotify to its window (wParam a kMusicNotify* code,
// lParam the device id): kMusicNotifySuccessful at the song's End-of-Track, superseded or aborted
// when another command ends it first. Rendered on the shared sound device; all notes off on
// stop, pause, close and loop.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/message.h"

namespace plat {

class MidiSink;

enum : uintptr_t {
  kMusicNotifySuccessful = 1,
  kMusicNotifySuperseded = 2,
  kMusicNotifyAborted = 4,
};

using MusicId = uint32_t;  // non-zero, never reused within a run

// The soundfont is the setting when it names a readable file, else the first readable entry of
// the soundfont list variable (kSoundFontsVariable), else the first of the usual Debian places.
void SetSoundFontSetting(const std::string& hostPath);
std::string FindSoundFont();  // empty when none
const std::vector<std::string>& UsualSoundFontPlaces();

// Opens a standard MIDI file (program path). 0 on failure: the file is missing or not a MIDI file
// (fault "music.open"), or no soundfont can be used; in the last case *problem gets one line
// for the report.
MusicId OpenMusic(const char* programPath, std::string* problem);
// fromMs < 0: resume where it stopped. notify null: no notice.
bool PlayMusic(MusicId id, int64_t fromMs, Window* notify);
bool StopMusic(MusicId id);
bool PauseMusic(MusicId id);
bool CloseMusicDevice(MusicId id);  // id 0 or unknown: false, harmless
bool MusicIsPlaying(MusicId id);
int64_t MusicPositionMs(MusicId id);  // -1 for an unknown id
// Headless host: advances the devices to the virtual clock (posting due notices). A real-time
// sound device: nothing (the devices follow it).
void PollMusic();

namespace headless {
// Commands the devices took since the last clear: "open 3", "play 3 from 0 notify",
// "play 3 resume", "stop 3", "pause 3", "close 3", "end 3" (End-of-Track reached).
const std::vector<std::string>& MusicLog();
void ClearMusicLog();
// Without a synthesiser (the headless host) the events go to this sink (null: nowhere).
void SetMusicSink(MidiSink* sink);
// Makes the devices follow RenderAudio, frame by frame as a real device does, instead of the clock.
void SetMusicDrivenByRender(bool byRender);
// Replaces the usual places searched after the setting and the soundfont list variable.
void SetSoundFontDefaults(const std::vector<std::string>& hostPaths);
}  // namespace headless

}  // namespace plat
