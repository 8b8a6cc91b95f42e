/*
 * Drives an SDL virtual joystick and checks what SdlPollJoystick reports for it. The fixture
 * attaches the device and keeps its own handle for setting inputs; Poll runs an SDL update first,
 * so that those inputs are visible to the reader. The reader holds a handle of its own between
 * polls, which is why TearDown detaches and polls once more before it shuts the subsystem down.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/host/sdl/input_sdl.h"

namespace {

// An SDL virtual joystick: two axes, four buttons and a hat, driven by the test.
class VirtualJoystick : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    Attach();
  }
  void TearDown() override {
    Detach();
    plat::JoyReading r;
    plat::input_internal::SdlPollJoystick(0, &r);  // lets the reader drop its handle
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  }
  void Attach() {
    int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 4, 1);
    ASSERT_GE(index, 0) << SDL_GetError();
    joy = SDL_JoystickOpen(index);
    ASSERT_NE(joy, nullptr);
  }
  void Detach() {
    if (!joy) return;
    // The instance id is taken while the handle is still open; detaching needs a device index,
    // which is then looked up by that id.
    SDL_JoystickID id = SDL_JoystickInstanceID(joy);
    SDL_JoystickClose(joy);
    joy = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    SDL_JoystickUpdate();
  }
  plat::JoyReading Poll(bool* ok = nullptr) {
    SDL_JoystickUpdate();
    plat::JoyReading r;
    bool answered = plat::input_internal::SdlPollJoystick(0, &r);
    if (ok) *ok = answered;
    // A caller that passes no ok expects an answer, so a failed poll fails the test here.
    EXPECT_TRUE(ok || answered);
    return r;
  }
  SDL_Joystick* joy = nullptr;
};

}  // namespace

TEST_F(VirtualJoystick, AxesButtonsAndTheHat) {
  // Axes are shifted by 32768, so -32768, 0 and 32767 become 0, 32768 and 65535. A deflection of
  // 1000 still counts as rest and leaves the hat in charge.
  struct Case {
    const char* name;
    Sint16 x, y;
    Uint8 hat;
    uint32_t buttonsDown;
    uint32_t wantX, wantY, wantButtons;
  } cases[] = {
      {"rest", 0, 0, SDL_HAT_CENTERED, 0, 32768, 32768, 0},
      {"full left and down", -32768, 32767, SDL_HAT_CENTERED, 0, 0, 65535, 0},
      {"buttons 1 and 4", 0, 0, SDL_HAT_CENTERED, 0b1001, 32768, 32768, 0b1001},
      {"hat steers while the stick rests", 0, 0, SDL_HAT_LEFTUP, 0, 0, 0, 0},
      {"hat right-down", 1000, -1000, SDL_HAT_RIGHTDOWN, 0, 65535, 65535, 0},
      {"a moved stick wins over the hat", 32767, 0, SDL_HAT_LEFT, 0, 65535, 32768, 0},
  };
  for (const Case& c : cases) {
    SDL_JoystickSetVirtualAxis(joy, 0, c.x);
    SDL_JoystickSetVirtualAxis(joy, 1, c.y);
    SDL_JoystickSetVirtualHat(joy, 0, c.hat);
    for (int b = 0; b < 4; ++b) SDL_JoystickSetVirtualButton(joy, b, (c.buttonsDown >> b) & 1);
    plat::JoyReading r = Poll();
    EXPECT_EQ(r.x, c.wantX) << c.name;
    EXPECT_EQ(r.y, c.wantY) << c.name;
    EXPECT_EQ(r.buttons, c.wantButtons) << c.name;
  }
}

TEST_F(VirtualJoystick, UnpluggingFailsThePollAndAnotherDeviceIsOpenedAfresh) {
  // This first poll makes the reader open the device, so the later detach leaves it with an old
  // handle.
  Poll();
  plat::JoyReading r;
  EXPECT_FALSE(plat::input_internal::SdlPollJoystick(1, &r)) << "only one attached";
  Detach();
  bool ok = true;
  Poll(&ok);
  EXPECT_FALSE(ok);
  Attach();
  SDL_JoystickSetVirtualAxis(joy, 0, -32768);
  r = Poll(&ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(r.x, 0u) << "the new device is read, not the old handle";
}
