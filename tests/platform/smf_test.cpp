/*
 * These tests run the MIDI file reader on songs built in memory by the fixture's helpers. Each
 * builds the bytes of a file, passes them through Parse and checks the events, their times in
 * microseconds and the song's end. The first tests cover valid input: tempo changes, merged
 * tracks, skipped data, running status and the RIFF wrapping. The last ones feed in broken,
 * shortened and altered files, where the reader must refuse the input or still give ordered times.
 */
#include <gtest/gtest.h>

#include "platform/smf.h"
#include "smf_fixture.h"

using namespace smffix;

namespace {

// Passes the string's size along, since MIDI data contains zero bytes and cannot be measured as C
// text.
bool Parse(const std::string& bytes, plat::MidiSong* out) {
  return plat::ParseSmf(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out);
}

}  // namespace

TEST(SmfReader, TimesFollowTheTempoMap) {
  // 480 ticks a quarter; 120 bpm for the first beat, then 60 bpm.
  std::string body = Ev(0, {0x90, 60, 100}) + Tempo(480, 1000000) + Ev(0, {0x80, 60, 0}) + Ev(480, {0x90, 62, 90}) +
                     Ev(240, {0x62, 0}) /* running status */ + Eot(240);
  plat::MidiSong song;
  // No tempo is set at the start, so the standard 120 bpm holds: 480 ticks take 500000 us. After
  // the change a quarter takes 1000000 us, which puts the next notes at 1500000 and, 240 ticks
  // later, 2000000. The tempo event itself is not in the list, hence four events.
  ASSERT_TRUE(Parse(File(0, 480, {body}), &song));
  ASSERT_EQ(song.events.size(), 4u);
  EXPECT_EQ(song.events[0].timeUs, 0u);
  EXPECT_EQ(song.events[1].timeUs, 500000u);
  EXPECT_EQ(song.events[2].timeUs, 1500000u);
  EXPECT_EQ(song.events[3].timeUs, 2000000u);
  EXPECT_EQ(song.events[3].status, 0x90);
  EXPECT_EQ(song.events[3].data1, 0x62);
  EXPECT_EQ(song.endUs, 2500000u) << "the end is the End-of-Track, not the last note";
}

TEST(SmfReader, Format1MergesTracksAndUsesTheLatestEnd) {
  std::string tempo = Tempo(0, 250000) + Eot(960);  // 240 bpm: 960 ticks = 0.5 s
  std::string a = Ev(0, {0xC0, 5}) + Ev(480, {0x90, 60, 1}) + Eot(0);
  std::string b = Ev(240, {0x91, 64, 1}) + Eot(1920);
  plat::MidiSong song;
  // The tempo from the first track governs the others: 250000 us a quarter puts tick 240 at 125000
  // and tick 480 at 250000. The second note track ends last, at 240 + 1920 = 2160 ticks, which is
  // 4.5 quarters or 1125000 us.
  ASSERT_TRUE(Parse(File(1, 480, {tempo, a, b}), &song));
  ASSERT_EQ(song.events.size(), 3u);
  EXPECT_EQ(song.events[0].status, 0xC0);
  EXPECT_EQ(song.events[1].status, 0x91);
  EXPECT_EQ(song.events[1].timeUs, 125000u);
  EXPECT_EQ(song.events[2].timeUs, 250000u);
  EXPECT_EQ(song.endUs, 1125000u);
}

TEST(SmfReader, SkipsSysexMetaAndForeignChunks) {
  std::string body = Ev(0, {0xF0, 3, 1, 2, 0xF7}) + Var(0) + "\xFF\x03\x04name" + Ev(10, {0xB0, 7, 100}) + Eot(0);
  std::string file = File(0, 96, {body});
  // The header chunk is 8 bytes of name and length plus 6 of data, so offset 14 is where the first
  // track begins.
  file.insert(14, "XFIH" + Be(3, 4) + "abc");  // unknown chunk between header and track
  plat::MidiSong song;
  ASSERT_TRUE(Parse(file, &song));
  ASSERT_EQ(song.events.size(), 1u);
  EXPECT_EQ(song.events[0].status, 0xB0);
}

TEST(SmfReader, RunningStatusGoesOnOverMetaAndSysex) {
  // Some sequencers write a text event or a sysex between notes and go on with data bytes.
  std::string body = Ev(0, {0x91, 60, 100}) + Var(0) + "\xFF\x01\x03" "abc" + Ev(10, {62, 90}) +
                     Ev(0, {0xF0, 2, 0x7E, 0xF7}) + Ev(10, {64, 0}) + Eot(0);
  plat::MidiSong song;
  ASSERT_TRUE(Parse(File(0, 96, {body}), &song));
  ASSERT_EQ(song.events.size(), 3u);
  // Only the first note carries its status byte. The second takes it over across the text event,
  // the third across the sysex.
  for (const plat::MidiEvent& e : song.events) EXPECT_EQ(e.status, 0x91);
  EXPECT_EQ(song.events[1].data1, 62);
  EXPECT_EQ(song.events[2].data1, 64);
  // A note-on with velocity 0 is kept as it stands and not turned into a note-off.
  EXPECT_EQ(song.events[2].data2, 0);
}

TEST(SmfReader, ReadsTheRiffMidiForm) {
  std::string smf = File(1, 480, {Tempo(0, 250000) + Eot(0), Ev(0, {0x90, 60, 1}) + Eot(960)});
  plat::MidiSong bare, wrapped;
  ASSERT_TRUE(Parse(smf, &bare));
  ASSERT_TRUE(Parse(Rmid(smf), &wrapped));
  ASSERT_EQ(wrapped.events.size(), 1u);
  EXPECT_EQ(wrapped.events[0].status, 0x90);
  EXPECT_EQ(wrapped.endUs, bare.endUs);
  ASSERT_TRUE(Parse(Rmid(Beats(1) + "x"), &wrapped)) << "odd data chunk with its pad byte";
  // What a bare file may not be, a wrapped one may not be either; nor may it be cut short.
  for (const std::string& bad : {Rmid(File(2, 480, {Eot(0)})), Rmid(File(0, 480, {Eot(0), Eot(0)})),
                                 Rmid("MThd"), "RIFF" + Le32(4) + "RMID"}) {
    // The four are a format 2 file, a format 0 file with two tracks, a song cut off after its
    // first four bytes, and a form without a data chunk.
    EXPECT_FALSE(Parse(bad, &wrapped));
  }
  std::string rmid = Rmid(Beats(2));
  // The song starts after 20 bytes: "RIFF", a size, "RMID", "data" and another size, 4 bytes each.
  // Every cut before the song's end must be refused.
  size_t smfEnd = 20 + Beats(2).size();
  for (size_t n = 0; n < smfEnd; ++n) EXPECT_FALSE(Parse(rmid.substr(0, n), &wrapped)) << n;
}

TEST(SmfReader, RefusesBrokenFiles) {
  std::string good = Beats(2);
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"not MThd", "MThx" + good.substr(4)},
      {"format 2", File(2, 480, {Eot(0)})},
      {"format 0 with two tracks", File(0, 480, {Eot(0), Eot(0)})},
      {"no tracks", File(1, 480, {})},
      {"division 0", File(0, 0, {Eot(0)})},
      {"running status without a status", File(0, 480, {Ev(0, {60, 100}) + Eot(0)})},
      {"variable length of five bytes", File(0, 480, {std::string("\x81\x81\x81\x81\x01\x90\x3C\x40", 8) + Eot(0)})},
      {"track length beyond the file", good.substr(0, good.size() - 3)},
      {"data byte with the top bit", File(0, 480, {Ev(0, {0x90, 0x80, 1}) + Eot(0)})},
      {"system common message", File(0, 480, {Ev(0, {0xF2, 1, 1}) + Eot(0)})},
  };
  for (const Case& c : cases) {
    plat::MidiSong song;
    // A marker value: a refused file must leave the caller's song as it was, so results may be
    // handed over only on success.
    song.endUs = 77;
    EXPECT_FALSE(Parse(c.bytes, &song)) << c.name;
    EXPECT_EQ(song.endUs, 77u) << c.name;
  }
  plat::MidiSong song;
  // The song is 44 bytes long, so lengths from 0 to 42 are tried. Each leaves the track shorter
  // than its header says, or cuts into the headers themselves.
  for (size_t n = 0; n + 1 < good.size(); ++n) EXPECT_FALSE(Parse(good.substr(0, n), &song)) << n;
}

TEST(SmfReader, SurvivesMutatedFiles) {
  // Every byte of a small format 1 file set to a few telling values; nothing may read out of bounds.
  std::string good = File(1, 480, {Tempo(0, 400000) + Eot(0), Ev(0, {0xC0, 1}) + Ev(100, {0x90, 60, 1}) +
                                                                   Ev(100, {0x40, 0}) + Eot(10)});
  int parsed = 0;
  for (size_t i = 0; i < good.size(); ++i) {
    for (int v : {0x00, 0x7F, 0x80, 0xFF, 0x2F, 0x51}) {
      std::string bad = good;
      bad[i] = char(v);
      plat::MidiSong song;
      parsed += Parse(bad, &song);
      // Holds whether or not the file was accepted, as a refused one leaves the new song without
      // events. Altered delta times may move events but never put them out of order.
      for (size_t k = 1; k < song.events.size(); ++k) EXPECT_LE(song.events[k - 1].timeUs, song.events[k].timeUs);
      EXPECT_GE(song.endUs, song.events.empty() ? 0 : song.events.back().timeUs);
    }
  }
  // Guards against a reader that refuses everything, which would pass the checks above. Some
  // changes write the value a byte already has, such as 0x00 over a zero in the header, and leave
  // a valid file.
  EXPECT_GT(parsed, 0);
}
