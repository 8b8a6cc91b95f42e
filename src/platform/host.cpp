#include "platform/host.h"

#include <atomic>

#include "platform/host/headless/headless.h"
#include "platform/host/sdl/sdl_host.h"

namespace plat {
namespace {
// Headless until InitHost(Sdl): tests and tools need no set-up.
std::atomic<HostKind> s_kind{HostKind::Headless};
}  // namespace

bool InitHost(HostKind kind) {
  if (kind == HostKind::Sdl) {
    if (s_kind.load() == HostKind::Sdl) return true;
    if (!sdl::StartSdl()) return false;
    s_kind.store(HostKind::Sdl);
    return true;
  }
  ShutdownHost();
  headless::Reset();
  return true;
}

void ShutdownHost() {
  if (s_kind.load() == HostKind::Sdl) {
    sdl::StopSdl();
    s_kind.store(HostKind::Headless);
  }
}

HostKind CurrentHost() { return s_kind.load(); }
bool IsHeadless() { return s_kind.load() == HostKind::Headless; }

}  // namespace plat
