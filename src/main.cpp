/*
 * Runs WinMain between host start-up and shutdown; failed start-up returns 1.
 */
#include "app/app_shell.h"
#include "platform/host.h"

int main() {
  if (!plat::InitHost(plat::HostKind::Sdl)) return 1;
  int code = WinMain();
  plat::ShutdownHost();
  return code;
}
