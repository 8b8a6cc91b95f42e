// The window object and the queue's internals, shared by the queue and the host back ends.
#pragma once

#include <string>

#include "platform/message.h"

namespace plat {

struct Window {
  std::string titleUtf8;
  int clientW = 0, clientH = 0;
  int x = 100, y = 100;  // client area's top-left on the screen (headless)
  WindowProc proc = nullptr;
  bool shown = false;
  bool active = false;
};

namespace internal {
// Appends a message from the host (any thread), waking a waiting main thread.
void PostFromHost(Window* wnd, uint32_t msg, uintptr_t wParam, intptr_t lParam);
// Sets the active flag and posts kMsgActivateApp when it changes.
void SetActive(Window* wnd, bool active);
// For modal loops: dispatches the queued messages that are not input or requests (activation,
// moves, paints, music notices) and leaves the rest (close requests, keys ...) queued in order.
void DispatchWhileModal();
}  // namespace internal

}  // namespace plat
