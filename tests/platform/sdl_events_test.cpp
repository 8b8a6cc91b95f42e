// The SDL host on SDL's dummy video driver: no display, but real windows, renderer and events.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/dialog.h"
#include "platform/host.h"
#include "platform/host/sdl/sdl_host.h"
#include "platform/input.h"
#include "platform/keys.h"
#include "platform/message.h"
#include "platform/modal.h"
#include "platform/text.h"

namespace {

// Messages that reached the window procedure, in order. It outlives each test and the fixture does
// not clear it, so a test that reads it must clear it first.
std::vector<uint32_t> s_dispatched;
intptr_t NoProc(plat::Window*, uint32_t msg, uintptr_t, intptr_t) {
  s_dispatched.push_back(msg);
  return 0;
}

// Gives each test a fresh SDL host with one main window, not yet shown, and takes both down
// afterwards. Tests feed in raw SDL events with Push and read the resulting messages with Take.
class SdlHost : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come before InitHost, because SDL picks its video driver when video starts.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    // A skip here leaves out the test body, but TearDown still runs, with `wnd` null.
    if (!plat::InitHost(plat::HostKind::Sdl)) GTEST_SKIP() << SDL_GetError();
    wnd = plat::CreateMainWindow("Game", 640, 480, NoProc);
    ASSERT_NE(wnd, nullptr);
    ASSERT_NE(plat::sdl::SdlWindow(), nullptr);
    ASSERT_NE(plat::sdl::SdlRenderer(), nullptr);
  }
  void TearDown() override {
    // The window may be gone already, either destroyed by the test or never made.
    if (plat::MainWindow()) plat::DestroyWindow(wnd);
    plat::Msg m;
    // Empties the queue so that nothing left over reaches the next test.
    while (plat::PeekMessage(&m, true)) {
    }
    plat::ShutdownHost();
  }
  // SDL copies the event into its queue, so passing the address of a parameter is enough. Tests
  // also call this from helper threads.
  static void Push(SDL_Event ev) { SDL_PushEvent(&ev); }
  // Builds a key press. Pushing it does not change SDL's own keyboard or modifier state, so a test
  // that needs Ctrl to count as held also calls SDL_SetModState. For a release, callers change the
  // type to SDL_KEYUP.
  static SDL_Event Key(SDL_Scancode sc, Uint16 mod = 0) {
    SDL_Event ev{};
    ev.type = SDL_KEYDOWN;
    ev.key.keysym.scancode = sc;
    ev.key.keysym.sym = SDL_GetKeyFromScancode(sc);
    ev.key.keysym.mod = mod;
    return ev;
  }
  static SDL_Event WindowEvent(Uint8 what, int a = 0, int b = 0) {
    SDL_Event ev{};
    ev.type = SDL_WINDOWEVENT;
    ev.window.event = what;
    ev.window.data1 = a;
    ev.window.data2 = b;
    return ev;
  }
  // Peeking turns waiting SDL events into messages, and `true` removes them. It does not block, so
  // tests also call it first to throw away what opening or showing the window produced.
  std::vector<plat::Msg> Take() {
    std::vector<plat::Msg> out;
    plat::Msg m;
    while (plat::PeekMessage(&m, true)) out.push_back(m);
    return out;
  }
  plat::Window* wnd = nullptr;
};

TEST_F(SdlHost, HostEventsBecomeOurMessages) {
  Take();
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  Push(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
  Push(Key(SDL_SCANCODE_ESCAPE));
  Push(Key(SDL_SCANCODE_RSHIFT));
  Push(Key(SDL_SCANCODE_X, KMOD_LALT));  // a system key: no key-down message
  Push(Key(SDL_SCANCODE_F4, KMOD_LALT));
  Push(WindowEvent(SDL_WINDOWEVENT_MOVED, 12, 34));
  Push(WindowEvent(SDL_WINDOWEVENT_CLOSE));
  Push(quit);  // also what SIGINT and SIGTERM turn into
  Push(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
  struct Expect {
    uint32_t msg;
    uintptr_t wParam;
    intptr_t lParam;
  };
  // Nine events go in and eight messages come out, since Alt+X gives none. Right Shift arrives as
  // plain Shift, and Alt+F4, the window's close button and SDL_QUIT all become the same close
  // request. A move packs y above x: (34 << 16) | 12 = 2228236.
  const Expect expect[] = {
      {plat::kMsgActivateApp, 1, 0}, {plat::kMsgKeyDown, plat::kVkEscape, 1},
      {plat::kMsgKeyDown, plat::kVkShift, 1}, {plat::kMsgClose, plat::kCloseByUser, 0},
      {plat::kMsgMove, 0, (34 << 16) | 12}, {plat::kMsgClose, plat::kCloseByUser, 0},
      {plat::kMsgClose, plat::kCloseByUser, 0}, {plat::kMsgActivateApp, 0, 0},
  };
  std::vector<plat::Msg> got;
  // Paint messages are left out because they are not answers to the pushed events.
  for (const auto& m : Take())
    if (m.message != plat::kMsgPaint) got.push_back(m);
  // Stops here on a mismatch, as the loop below indexes both lists with the same number.
  ASSERT_EQ(got.size(), std::size(expect));
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].message, expect[i].msg) << i;
    EXPECT_EQ(got[i].wParam, expect[i].wParam) << i;
    EXPECT_EQ(got[i].lParam, expect[i].lParam) << i;
    EXPECT_EQ(got[i].wnd, wnd) << i;
  }
  EXPECT_FALSE(plat::IsWindowActive(wnd));
}

TEST_F(SdlHost, PostFromAnotherThreadWakesTheWait) {
  // A message still queued from startup would end the wait before the other thread has posted.
  Take();
  std::thread poster([&] {
    // Gives the main thread time to be inside WaitMessage, so that the post really has to wake it.
    SDL_Delay(5);
    plat::PostMessage(wnd, plat::kMsgUser, 9, 0);
  });
  plat::WaitMessage();
  // Joining before the read makes sure the message has been posted, even if the wait ended for
  // another reason. For the same reason only the last message is checked.
  poster.join();
  auto got = Take();
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.back().message, plat::kMsgUser);
}

TEST_F(SdlHost, AModalBoxEndsOnEscapeAndCloseRequestsQueueUpMeanwhile) {
  plat::ShowWindow(wnd, true);
  Take();
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  Push(quit);
  // Both events are queued before the box opens, so its own loop has to sort them: the quit is
  // kept for later and the Escape is used up. With OK as the only button, Escape returns kIdOk.
  Push(Key(SDL_SCANCODE_ESCAPE));
  plat::PostMessage(wnd, plat::kMsgMciNotify, 1, 0);
  s_dispatched.clear();
  EXPECT_EQ(plat::MessageBox(wnd, "text", "caption", plat::kBoxOk), plat::kIdOk);
  std::vector<uint32_t> msgs;
  for (const auto& m : Take())
    if (m.message != plat::kMsgPaint) msgs.push_back(m.message);
  // The close request waited for the box; the Escape belonged to the box, not to the game;
  // the music notice was handled while the box was up.
  EXPECT_EQ(msgs, std::vector<uint32_t>{plat::kMsgClose});
  EXPECT_NE(std::find(s_dispatched.begin(), s_dispatched.end(), plat::kMsgMciNotify), s_dispatched.end());
}

TEST_F(SdlHost, ATerminationSignalAnswersAMessageBoxInTheWindowAndInItsOwn) {
  for (bool shown : {true, false}) {
    SCOPED_TRACE(shown ? "in the game window" : "in its own window");
    plat::ShowWindow(wnd, shown);
    Take();
    // The signal arrives before the box exists, so the request has to be remembered until the box
    // runs. The host's handler must be in place by now, as SIGTERM would otherwise end the test
    // program.
    std::raise(SIGTERM);
    // Atomic because the main thread and the guard thread both use them while the box is open.
    std::atomic<bool> done{false}, answered{false};
    std::thread guard([&] {  // never hang the suite: answers the box when the signal did not
      // Waits at most 600 * 5 ms = 3 seconds, and leaves early once the box has returned.
      for (int i = 0; i < 600 && !done; ++i) SDL_Delay(5);
      if (!done) {
        answered = true;
        Push(Key(SDL_SCANCODE_ESCAPE));
      }
    });
    EXPECT_EQ(plat::MessageBox(shown ? wnd : nullptr, "text", "caption", plat::kBoxOk), plat::kIdOk);
    done = true;
    guard.join();
    // The return value cannot tell the two endings apart, since the guard's Escape also gives
    // kIdOk. Only this flag shows that the signal did not close the box.
    EXPECT_FALSE(answered) << "the box waited for an answer";
  }
}

TEST_F(SdlHost, EnterInAMultiLineBoxIsALineFeedNotTheOk) {
  plat::ShowWindow(wnd, true);
  std::string text, typed;
  int frame = 0;
  bool accepted = false;
  // The callback runs once per frame, so `frame` acts as a script: an event pushed in one frame is
  // seen by the box in a later one. Focus is asked for just before the field is made, so that the
  // typed keys go to it.
  int r = plat::RunModalDialog({"t", -1}, [&](plat::ModalUi& ui) {
    if (frame == 0) ui.FocusNext();
    ui.InputText("msg", &text, 64, 3);
    if (ui.AcceptRequested()) accepted = true;
    if (ui.CancelRequested()) ui.Close(0);
    if (frame == 3) {
      SDL_Event t{};
      t.type = SDL_TEXTINPUT;
      std::strcpy(t.text.text, "x");
      Push(t);
      Push(Key(SDL_SCANCODE_RETURN));
    }
    if (frame == 6) {
      // Releases Enter before Escape is pressed, so the box closes with no key left down.
      SDL_Event up = Key(SDL_SCANCODE_RETURN);
      up.type = SDL_KEYUP;
      Push(up);
      Push(Key(SDL_SCANCODE_ESCAPE));
    }
    if (frame == 5) typed = text;  // Escape later restores the box's old text, as ImGui does
    if (++frame > 200) ui.Close(-2);  // never hang the suite
  });
  // Only the cancel branch closes with 0; a box that ran out of frames gives -2 and fails here.
  EXPECT_EQ(r, 0);
  EXPECT_FALSE(accepted);
  EXPECT_EQ(typed, "x\n");
}

TEST_F(SdlHost, ABoxWithCrLfBreaksTakesCtrlEnterForABreakAndEnterForTheOk) {
  plat::ShowWindow(wnd, true);
  std::string text, typed;  // 9 bytes: "12345ab" and a break (two bytes) fit, then nothing more
  int frame = 0;
  bool accepted = false;
  auto type = [](const char* s) {
    SDL_Event t{};
    t.type = SDL_TEXTINPUT;
    std::strcpy(t.text.text, s);
    Push(t);
  };
  int r = plat::RunModalDialog({"t", -1}, [&](plat::ModalUi& ui) {
    if (frame == 0) ui.FocusNext();
    // The limit counts a break as two bytes though `text` holds a single '\n'. The 7 letters and
    // the break use up 7 + 2 = 9, while the string is only 8 long.
    ui.InputText("msg", &text, 9, 3, plat::kInputCrLfBreaks);
    if (ui.AcceptRequested()) {
      accepted = true;
      ui.Close(1);
    }
    if (ui.CancelRequested()) ui.Close(0);
    if (frame == 3) type("12345ab");
    if (frame == 5) {
      // The event alone does not make Ctrl count as held in SDL's state, so both are set.
      SDL_SetModState(KMOD_LCTRL);
      Push(Key(SDL_SCANCODE_RETURN, KMOD_LCTRL));
    }
    if (frame == 7) {
      SDL_Event up = Key(SDL_SCANCODE_RETURN, KMOD_LCTRL);
      up.type = SDL_KEYUP;
      Push(up);
      // Ctrl must be let go again, or the Enter in frame 11 would be another break and not the OK.
      SDL_SetModState(KMOD_NONE);
    }
    // The field is full by now, so this letter must be refused; the expected text ends with the
    // break.
    if (frame == 9) type("c");
    if (frame == 11) {
      typed = text;
      Push(Key(SDL_SCANCODE_RETURN));
    }
    if (++frame > 200) ui.Close(-2);  // never hang the suite
  });
  EXPECT_EQ(typed, "12345ab\n");
  EXPECT_TRUE(accepted) << "Enter reached the dialog";
  EXPECT_EQ(r, 1);
}

// A box closed by the press of Enter never sees its release (the game's loop takes it): the next
// box's text field still took Enter for held, and gave up its keyboard focus on every repeat.
TEST_F(SdlHost, AKeyReleasedBetweenTwoBoxesIsNotHeldInTheNext) {
  plat::ShowWindow(wnd, true);
  int frame = 0;
  int first = plat::RunModalDialog({"t", -1}, [&](plat::ModalUi& ui) {
    // Only the press is pushed. The box closes on it, which leaves the release for the code after
    // the box.
    if (frame == 2) Push(Key(SDL_SCANCODE_RETURN));
    if (ui.AcceptRequested()) ui.Close(1);
    if (++frame > 200) ui.Close(-2);
  });
  ASSERT_EQ(first, 1);
  SDL_Event up = Key(SDL_SCANCODE_RETURN);
  up.type = SDL_KEYUP;
  Push(up);
  // Takes the release in through the ordinary message loop while no box is open.
  Take();
  std::string name, typed;
  frame = 0;
  plat::RunModalDialog({"t", -1}, [&](plat::ModalUi& ui) {
    if (frame == 0) ui.FocusNext();
    ui.InputText("name", &name, 32);
    if (frame == 40) {  // past the key repeat's delay
      SDL_Event t{};
      t.type = SDL_TEXTINPUT;
      std::strcpy(t.text.text, "ab");
      Push(t);
    }
    if (frame == 44) {
      typed = name;
      // Four frames after the typing, which leaves the field time to take the text. It is copied
      // before closing.
      ui.Close(0);
    }
    if (++frame > 200) ui.Close(-2);
  });
  EXPECT_EQ(typed, "ab");
}

// Destroying the window only hides the SDL window beneath it; that window and its renderer live on
// until ShutdownHost.
TEST_F(SdlHost, DestroyKeepsTheRendererUntilShutdown) {
  plat::DestroyWindow(wnd);
  EXPECT_EQ(plat::MainWindow(), nullptr);
  EXPECT_NE(plat::sdl::SdlRenderer(), nullptr);  // textures can still be released
  EXPECT_TRUE(SDL_GetWindowFlags(plat::sdl::SdlWindow()) & SDL_WINDOW_HIDDEN);
}

}  // namespace

TEST_F(SdlHost, ATapBetweenTwoReadsCountsOnceForKeysButtonsAndTheMouse) {
  SDL_Event up = Key(SDL_SCANCODE_Z);
  up.type = SDL_KEYUP;
  SDL_Event down{};
  down.type = SDL_MOUSEBUTTONDOWN;
  down.button.button = SDL_BUTTON_LEFT;
  down.button.state = SDL_PRESSED;
  SDL_Event release = down;
  release.type = SDL_MOUSEBUTTONUP;
  release.button.state = SDL_RELEASED;
  Push(Key(SDL_SCANCODE_Z));
  Push(up);
  Push(down);
  Push(release);
  Take();  // one pump: both halves of each tap arrive before the next read
  // The key is already up again, so only a latch set by the press can report it. Reading clears
  // that latch, and the second read shows the true state.
  EXPECT_TRUE(plat::KeyHeld('Z'));
  EXPECT_FALSE(plat::KeyHeld('Z')) << "cleared when read";
  EXPECT_TRUE(plat::KeyHeld(plat::kVkLButton));
  EXPECT_FALSE(plat::KeyHeld(plat::kVkLButton));
  plat::MouseReading m;
  // KeyHeld has used up its own latch for the left button by now, yet the mouse must still report
  // the click once.
  plat::ReadMouse(&m);
  EXPECT_TRUE(m.left) << "the mouse reading keeps its own latch";
  plat::ReadMouse(&m);
  EXPECT_FALSE(m.left);
}

TEST_F(SdlHost, ATerminationSignalIsACloseRequestAndEndsADialogThatAsksForIt) {
  plat::ShowWindow(wnd, true);
  Take();
  std::raise(SIGTERM);
  int frame = 0;
  int r = plat::RunModalDialog({"t", -1}, [&](plat::ModalUi& ui) {
    ui.Text("text");
    // No other branch closes with 7, so the result proves that the dialog saw the signal.
    if (ui.TerminationRequested()) ui.Close(7);
    if (++frame > 200) ui.Close(-2);  // never hang the suite
  });
  EXPECT_EQ(r, 7);
  std::vector<uint32_t> msgs;
  for (const auto& m : Take())
    if (m.message == plat::kMsgClose) msgs.push_back(m.message);
  // Asking for the termination does not use it up: the game still gets its close request, and
  // exactly one.
  EXPECT_EQ(msgs.size(), 1u);
}

namespace {

// What the box's own window showed when it appeared (read from the event watch, on the main thread).
struct BoxSeen {
  // Written last by the watch and polled by the answering thread. The other fields are plain
  // because only the main thread touches them.
  std::atomic<bool> shown{false};
  std::string title;
  int w = 0, h = 0;
  // The number of different pixel values in the window, a rough measure of whether anything was
  // drawn.
  size_t colours = 0;
  bool gameWindowShown = false;
};

// Runs inside SDL as events are added, before the box's loop handles them. It ignores the game
// window and every window after the first match. SDL disregards the return value of an event
// watch.
int WatchForTheBox(void* data, SDL_Event* ev) {
  auto* seen = static_cast<BoxSeen*>(data);
  if (ev->type != SDL_WINDOWEVENT || ev->window.event != SDL_WINDOWEVENT_SHOWN) return 1;
  SDL_Window* w = SDL_GetWindowFromID(ev->window.windowID);
  if (!w || w == plat::sdl::SdlWindow() || seen->shown) return 1;
  seen->title = SDL_GetWindowTitle(w);
  SDL_GetWindowSize(w, &seen->w, &seen->h);
  std::vector<uint32_t> px(size_t(seen->w) * size_t(seen->h));
  // The pixels are read at the moment the window is reported shown, so the box has to be drawn
  // before it appears. Should the read fail, `colours` stays 0 and the test fails.
  if (SDL_RenderReadPixels(SDL_GetRenderer(w), nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), seen->w * 4) == 0)
    seen->colours = std::set<uint32_t>(px.begin(), px.end()).size();
  seen->gameWindowShown = !(SDL_GetWindowFlags(plat::sdl::SdlWindow()) & SDL_WINDOW_HIDDEN);
  // Set last, because it lets the other thread press Enter and close the box.
  seen->shown = true;
  return 1;
}

}  // namespace

// Before the game window is shown a box used the desktop's plain box, which drew the Japanese as
// garbage (and under the dummy driver showed nothing at all).
TEST_F(SdlHost, ABoxBeforeTheWindowIsShownIsDrawnInAWindowOfItsOwn) {
  for (bool gameWindow : {true, false}) {
    SCOPED_TRACE(gameWindow ? "game window hidden" : "no game window");
    // The second round has no game window at all. The SDL window beneath still exists but is
    // hidden, so the watch can go on asking for its flags.
    if (!gameWindow) plat::DestroyWindow(wnd);
    BoxSeen seen;
    SDL_AddEventWatch(WatchForTheBox, &seen);
    std::thread answer([&] {
      // Enter is pushed after 3 seconds at the latest, so a box that was never seen still ends and
      // the check on `shown` reports it.
      for (int i = 0; i < 600 && !seen.shown; ++i) SDL_Delay(5);
      Push(Key(SDL_SCANCODE_RETURN));
    });
    std::string text, caption;
    // MessageBox takes CP932 text while SDL window titles are UTF-8, so the title check below also
    // covers the conversion back.
    ASSERT_TRUE(plat::Utf8ToCp932("既に起動しています", &text));
    ASSERT_TRUE(plat::Utf8ToCp932("二重起動", &caption));
    EXPECT_EQ(plat::MessageBox(nullptr, text.c_str(), caption.c_str(), plat::kBoxOk), plat::kIdOk);
    answer.join();
    // The watch holds a pointer to `seen` and must be removed before that goes out of scope at the
    // end of the round.
    SDL_DelEventWatch(WatchForTheBox, &seen);
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.title, "二重起動");
    EXPECT_GE(seen.w, 240);
    EXPECT_GT(seen.h, 40);
    EXPECT_GT(seen.colours, 4u) << "text, title bar and button drawn";
    EXPECT_FALSE(seen.gameWindowShown);
  }
}
