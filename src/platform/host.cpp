#include "platform/host.h"

#include <atomic>
#include <csignal>

#include "platform/host/headless/headless.h"
#include "platform/host/headless/headless_internal.h"
#include "platform/host/host_api.h"
#include "platform/host/sdl/sdl_host.h"

namespace plat {
namespace {
// Headless until InitHost(Sdl): tests and tools need no set-up.
std::atomic<HostKind> s_kind{HostKind::Headless};
std::atomic<const host::Host*> s_table{nullptr};  // null: the headless table
}  // namespace

bool InitHost(HostKind kind) {
  // A write past the file-size limit used to kill the process; now it fails with EFBIG and the
  // writer reports it.
  std::signal(SIGXFSZ, SIG_IGN);
  if (kind == HostKind::Sdl) {
    if (s_kind.load() == HostKind::Sdl) return true;
    if (!sdl::StartSdl()) return false;
    s_table.store(&sdl::Table());
    s_kind.store(HostKind::Sdl);
    return true;
  }
  ShutdownHost();
  headless::Reset();
  return true;
}

void ShutdownHost() {
  if (s_kind.load() == HostKind::Sdl) {
    s_table.store(nullptr);
    sdl::StopSdl();
    s_kind.store(HostKind::Headless);
  }
}

HostKind CurrentHost() { return s_kind.load(); }

const host::Host& host::Current() {
  const Host* table = s_table.load(std::memory_order_acquire);
  return table ? *table : headless::internal::Table();
}

}  // namespace plat
