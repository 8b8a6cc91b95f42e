#include "base/worker_thread.h"

#include <system_error>

#include "platform/clock.h"
#include "platform/fault.h"
#include "platform/message.h"

namespace {
std::atomic<uint32_t> s_nextThreadId{1};
}

WorkerThread::~WorkerThread() { Stop(); }

// Refused while a thread is set, finished or not: starting over a joinable std::thread would
// terminate the program, and the old code leaked the previous handle.
bool WorkerThread::Start(Routine routine) {
  if (m_hThread.joinable() || !routine) return false;
  if (plat::fault::Hit("thread.start")) return false;
  m_bFinished.store(false);
  try {
    m_hThread = std::thread([this, routine] {
      routine(nullptr);
      m_bFinished.store(true);
    });
  } catch (const std::system_error&) {
    return false;
  }
  m_dwThreadId = s_nextThreadId.fetch_add(1);
  return true;
}

bool WorkerThread::Resume() { return true; }

void WorkerThread::Stop() {
  if (!m_hThread.joinable()) return;
  // The worker may be waiting for the main thread to show its box: keep serving while waiting.
  while (!m_bFinished.load()) {
    plat::ServeMainThreadRequests();
    plat::SleepMs(1);
  }
  m_hThread.join();
}

bool WorkerThread::IsRunning() const { return m_hThread.joinable() && !m_bFinished.load(); }

bool WorkerThread::HasThread() const { return m_hThread.joinable(); }
