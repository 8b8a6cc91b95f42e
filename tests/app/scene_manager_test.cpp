#include "app/scene_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/app_shell.h"
#include "base/frame_timing.h"
#include "fake_services.h"
#include "platform/clock.h"
#include "platform/host/headless/headless.h"
#include "platform/message.h"

namespace {

std::vector<std::string> s_events;
int s_failCreate = -1;  // scene number whose creation fails
// How it fails: no object, or a constructor that throws.
enum class Failure { kNoObject, kBadAlloc, kRuntimeError, kOther };
Failure s_failure = Failure::kNoObject;
std::function<void(int id, int state)> s_onUpdate;

// A scene of the program's shape: cleared by its constructor with state -1, Start on the first
// update, then the state function.
template <int N>
struct TestScene {
  TestScene() {
    if (s_failCreate == N) {
      if (s_failure == Failure::kBadAlloc) throw std::bad_alloc();
      if (s_failure == Failure::kRuntimeError) throw std::runtime_error("scene");
      if (s_failure == Failure::kOther) throw 42;
    }
    s_events.push_back("new " + std::to_string(N));
  }
  ~TestScene() { s_events.push_back("delete " + std::to_string(N)); }
  void Update() {
    if (m_nState == -1) {
      s_events.push_back("start " + std::to_string(N));
      m_nState = 0;
    }
    s_events.push_back("update " + std::to_string(N) + " fps " + std::to_string(m_nFps));
    if (s_onUpdate) s_onUpdate(N, m_nState);
  }
  int32_t m_nState = -1;
  int32_t m_nFps = -7;
};

// A scene number whose class is not built.
struct NotBuilt;

}  // namespace

template <int N>
struct SceneTraits<TestScene<N>> {
  static constexpr bool kBuilt = true;
  static TestScene<N>* Create() {
    return s_failCreate == N && s_failure == Failure::kNoObject ? nullptr : new TestScene<N>();
  }
};
template <>
struct SceneTraits<NotBuilt> {
  static constexpr bool kBuilt = false;
};

namespace {

using Manager = SceneManagerOf<TestScene<0>, TestScene<1>, TestScene<2>, TestScene<3>>;
using PartialManager = SceneManagerOf<TestScene<0>, NotBuilt, TestScene<2>, NotBuilt>;

class SceneManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    s_events.clear();
    s_failCreate = -1;
    s_failure = Failure::kNoObject;
    s_onUpdate = nullptr;
    g_CurrentScene = g_NextScene = g_PrevScene = 0;
    g_BltPresent = 0;
    g_TargetFps = 60;
    g_Settings = Settings{0, 0, 8, 1, 0, 0, 0};
    ResetFrameTiming();
    window = plat::CreateMainWindow("Game", 640, 480, WndProc);
    ASSERT_NE(window, nullptr);
    g_hWnd = g_hWndLive = window;
    g_Fake.backendActive = true;  // DirectDraw full screen unless a test says otherwise
  }
  void TearDown() override {
    s_onUpdate = nullptr;
    if (g_hWndLive) plat::DestroyWindow(g_hWndLive);
    g_hWnd = g_hWndLive = nullptr;
    plat::Msg m;
    while (plat::PeekMessage(&m, true)) {
    }
  }
  bool ClosePosted() {
    plat::Msg m;
    bool found = false;
    while (plat::PeekMessage(&m, true)) found |= m.message == plat::kMsgClose;
    return found;
  }

  FakeServicesScope fakes;
  plat::Window* window = nullptr;
  TestScene<2>* liveGame = nullptr;
};

TEST_F(SceneManagerTest, FirstFrameCreatesTheTitleAndStartsItInTheSameFrame) {
  Manager m(&liveGame);
  ASSERT_TRUE(m.Frame());
  EXPECT_EQ(s_events, (std::vector<std::string>{"new 0", "start 0", "update 0 fps -7"}));
  ASSERT_NE(m.m_lpTitle, nullptr);
  EXPECT_EQ(m.m_lpSelect, nullptr);
  // Frame order under DirectDraw: restore, input, (switch, update), present.
  EXPECT_EQ(g_Fake.calls, (std::vector<std::string>{"DDRestore", "ReadPad", "DDPresentDD"}));
}

TEST_F(SceneManagerTest, HandOverTakesEffectAtTheNextFrame) {
  Manager m(&liveGame);
  int titleFrames = 0;
  s_onUpdate = [&](int id, int) {
    if (id == 0 && ++titleFrames == 2) g_CurrentScene = 1;  // the title's fade-out ends
  };
  ASSERT_TRUE(m.Frame());
  s_events.clear();
  g_Fake.calls.clear();
  ASSERT_TRUE(m.Frame());
  // The frame that ends the fade-out still runs with the title and presents.
  EXPECT_EQ(s_events, (std::vector<std::string>{"update 0 fps -7"}));  // only the game scene gets the count
  EXPECT_EQ(g_Fake.Count("DDPresentDD"), 1);
  EXPECT_NE(m.m_lpTitle, nullptr);
  s_events.clear();
  ASSERT_TRUE(m.Frame());
  EXPECT_EQ(s_events, (std::vector<std::string>{"delete 0", "new 1", "start 1", "update 1 fps -7"}));
  EXPECT_EQ(m.m_lpTitle, nullptr);
  EXPECT_NE(m.m_lpSelect, nullptr);
}

TEST_F(SceneManagerTest, SameNumberKeepsTheObjectWhichRestartsThroughItsStartState) {
  Manager m(&liveGame);
  g_CurrentScene = 2;
  ASSERT_TRUE(m.Frame());
  TestScene<2>* game = m.m_lpGame;
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(liveGame, game);  // both ways to the game scene hold the same object
  game->m_nState = -1;        // the game scene hands over to itself
  s_events.clear();
  ASSERT_TRUE(m.Frame());
  EXPECT_EQ(m.m_lpGame, game);
  EXPECT_EQ(s_events, (std::vector<std::string>{"start 2", "update 2 fps 0"}));

  g_CurrentScene = 3;
  ASSERT_TRUE(m.Frame());
  EXPECT_EQ(m.m_lpGame, nullptr);
  EXPECT_EQ(liveGame, nullptr);
  EXPECT_NE(m.m_lpEdit, nullptr);
}

TEST_F(SceneManagerTest, NumberOutsideTheScenesDestroysAllAndTheFrameStillRuns) {
  g_Settings.nFpsDisplay = 1;
  for (int id : {-1, 4, 1000}) {
    Manager m(&liveGame);
    g_CurrentScene = 2;
    ASSERT_TRUE(m.Frame());
    s_events.clear();
    g_Fake.calls.clear();
    g_Fake.fpsTexts.clear();
    g_CurrentScene = id;
    ASSERT_TRUE(m.Frame()) << id;
    EXPECT_EQ(s_events, (std::vector<std::string>{"delete 2"})) << id;
    EXPECT_EQ(m.m_lpTitle, nullptr);
    EXPECT_EQ(m.m_lpGame, nullptr);
    EXPECT_EQ(liveGame, nullptr);
    EXPECT_EQ(g_Fake.fpsTexts.size(), 1u) << id;
    EXPECT_EQ(g_Fake.Count("DDPresentDD"), 1) << id;
    EXPECT_FALSE(ClosePosted()) << id;
    g_CurrentScene = 0;
  }
}

// A constructor that throws used to end the process from the frame; every failure to make a scene now
// takes the "Create Error" path.
TEST_F(SceneManagerTest, CreateErrorAsksTheWindowToCloseAndRunsNoUpdate) {
  for (Failure f : {Failure::kNoObject, Failure::kBadAlloc, Failure::kRuntimeError, Failure::kOther}) {
    SCOPED_TRACE(static_cast<int>(f));
    Manager m(&liveGame);
    s_failCreate = 1;
    s_failure = f;
    g_CurrentScene = 1;
    const int presents = g_Fake.Count("DDPresentDD");
    ASSERT_TRUE(m.Frame());
    EXPECT_EQ(m.m_lpSelect, nullptr);
    EXPECT_TRUE(s_events.empty());
    EXPECT_TRUE(ClosePosted());
    EXPECT_EQ(g_Fake.Count("DDPresentDD"), presents + 1);  // the frame is still shown
  }
  s_failure = Failure::kNoObject;
}

TEST_F(SceneManagerTest, SceneWithoutItsClassCreatesNothingAndIsHarmless) {
  TestScene<2>* live = nullptr;
  PartialManager m(&live);
  g_CurrentScene = 1;
  ASSERT_TRUE(m.Frame());
  EXPECT_TRUE(s_events.empty());
  EXPECT_FALSE(ClosePosted());
  g_CurrentScene = 2;
  ASSERT_TRUE(m.Frame());
  EXPECT_EQ(live, m.m_lpGame);
  g_CurrentScene = 3;
  ASSERT_TRUE(m.Frame());
  EXPECT_EQ(live, nullptr);
  EXPECT_FALSE(ClosePosted());
}

TEST_F(SceneManagerTest, FpsTextOnlyForDisplayValueOneAndCountStoredAfterTheUpdate) {
  for (int value : {0, 1, 2}) {
    g_Settings.nFpsDisplay = value;
    g_Fake.fpsTexts.clear();
    Manager m(&liveGame);
    ASSERT_TRUE(m.Frame());
    if (value == 1) {
      EXPECT_EQ(g_Fake.fpsTexts, (std::vector<std::string>{"FPS  0"}));
    } else {
      EXPECT_TRUE(g_Fake.fpsTexts.empty()) << value;
    }
  }
  // The game scene sees the count of the previous frame.
  g_CurrentScene = 2;
  Manager m(&liveGame);
  ASSERT_TRUE(m.Frame());
  EXPECT_EQ(m.m_lpGame->m_nFps, 0);
  for (int i = 0; i < 70; ++i) ASSERT_TRUE(m.Frame());  // over a second of the virtual clock
  int seenByUpdate = -1;
  s_onUpdate = [&](int, int) { seenByUpdate = m.m_lpGame->m_nFps; };
  ASSERT_TRUE(m.Frame());
  EXPECT_GT(m.m_lpGame->m_nFps, 50);
  EXPECT_EQ(seenByUpdate, m.m_lpGame->m_nFps);
}

// The manager paces under DirectDraw only; the Direct3D present paces itself.
TEST_F(SceneManagerTest, PacingFollowsTheTargetRateUnderDirectDrawOnly) {
  struct Case {
    bool d3d;
    int fps;
    uint32_t minMs, maxMs;  // virtual time that 30 frames take
  };
  const Case cases[] = {{false, 60, 29 * 16, 30 * 17}, {false, 30, 29 * 33, 30 * 34}, {false, 120, 29 * 8, 30 * 9},
                        {true, 60, 0, 0}};
  for (const Case& c : cases) {
    g_Fake.d3d = c.d3d;
    g_TargetFps = c.fps;
    ResetFrameTiming();
    Manager m(&liveGame);
    const uint32_t start = plat::TimeMs();
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(m.Frame());
    const uint32_t took = plat::TimeMs() - start;
    EXPECT_GE(took, c.minMs) << c.d3d << " " << c.fps;
    EXPECT_LE(took, c.maxMs) << c.d3d << " " << c.fps;
  }
}

// One sleep to the due time; polling the limiter with 1 ms sleeps woke the program 16 times a frame.
TEST_F(SceneManagerTest, DirectDrawPacingSleepsOncePerFrame) {
  g_Fake.d3d = false;
  g_TargetFps = 60;
  ResetFrameTiming();
  Manager m(&liveGame);
  ASSERT_TRUE(m.Frame());
  const int before = plat::headless::ClockWaits();
  for (int i = 0; i < 30; ++i) ASSERT_TRUE(m.Frame());
  EXPECT_EQ(plat::headless::ClockWaits() - before, 30);
}

TEST_F(SceneManagerTest, FailedRestoreEndsTheFrameAtOnce) {
  Manager m(&liveGame);
  g_Fake.fail.insert("DDRestore");
  EXPECT_FALSE(m.Frame());
  EXPECT_EQ(g_Fake.calls, (std::vector<std::string>{"DDRestore"}));
  EXPECT_TRUE(s_events.empty());
}

TEST_F(SceneManagerTest, PresentRoutesToTheActiveBackEnd) {
  struct Case {
    bool active, d3d;
    int bltPresent, fps;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {false, false, 0, 60, {}},
      {true, true, 1, 60, {"DDPresentD3D"}},
      {true, false, 0, 60, {"DDPresentDD"}},
      {true, false, 1, 120, {"DDPresentDD"}},
  };
  for (const Case& c : cases) {
    Manager m(&liveGame);
    g_Fake.backendActive = c.active;
    g_Fake.d3d = c.d3d;
    g_BltPresent = c.bltPresent;
    g_TargetFps = c.fps;
    g_Fake.calls.clear();
    g_Fake.ddPresents.clear();
    m.Present();
    EXPECT_EQ(g_Fake.calls, c.want) << c.active << c.d3d;
    if (!c.active || c.d3d) continue;
    ASSERT_EQ(g_Fake.ddPresents.size(), 1u);
    EXPECT_EQ(g_Fake.ddPresents[0].first, c.bltPresent);
    EXPECT_EQ(g_Fake.ddPresents[0].second, static_cast<unsigned>(c.fps));
  }
}

TEST_F(SceneManagerTest, LostDeviceSendsOneRestorePerFailedPresent) {
  g_Fake.d3d = true;
  g_Fake.lostPresents = 2;
  Manager m(&liveGame);
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(m.Frame());
  EXPECT_EQ(g_Fake.Count("DDPresentD3D"), 4);
  EXPECT_EQ(g_Fake.Count("RestoreSurface"), 2);
  EXPECT_EQ(g_Fake.Count("DDRestore"), 0);  // the DirectDraw restore is not used under Direct3D
}

TEST_F(SceneManagerTest, DestroyAllEmptiesEverySlotAndLeavesTheLiveGamePointer) {
  Manager m(&liveGame);
  g_CurrentScene = 2;
  ASSERT_TRUE(m.Frame());
  TestScene<2>* game = liveGame;
  s_events.clear();
  m.DestroyAll();
  EXPECT_EQ(s_events, (std::vector<std::string>{"delete 2"}));
  EXPECT_EQ(m.m_lpGame, nullptr);
  EXPECT_EQ(liveGame, game);  // not touched, as the shutdown expects
  m.DestroyAll();             // again, as at program exit: nothing left
  EXPECT_EQ(s_events.size(), 1u);
  liveGame = nullptr;
}

}  // namespace
