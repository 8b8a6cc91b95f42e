// The headless host's parts, for its table (headless_host.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/dialog.h"
#include "platform/input.h"
#include "platform/lock.h"
#include "platform/modal.h"

namespace plat::host {
struct Host;
}

namespace plat::headless::internal {

const host::Host& Table();

// Clock
void ResetClock();
uint32_t TimeMs();
// Moves the clock by the full ms after a short real sleep's worth of yielding is requested; the
// table also uses it for waitFor, so timed waits count in ClockWaits.
void SleepMs(uint32_t ms);

// Input
bool KeyHeld(int vk);
bool ReadMouse(MouseReading* out);
// Returns the steps added since the last call and sets them back to zero.
int TakeWheel();
// id must be below kMaxJoysticks. out is written only when the joystick is attached.
bool PollJoystick(unsigned id, JoyReading* out);

// Dialogs and modal loops
std::function<void()> IdleHandler();
int AnswerMessageBox(Window* owner, const char* text, const char* caption, unsigned type);
bool AnswerFileDialog(const FileDialogRequest& req, std::string* pathCp932);
int RunModal(const ModalDialogDesc& desc, const std::function<void(ModalUi&)>& body);
// Drops the queued actions and the records; Reset calls it.
void ResetModals();
bool TerminationSignalled();

// Single-instance lock
LockResult AcquireInstanceLock(const char* name, std::string* failure);

}  // namespace plat::headless::internal
