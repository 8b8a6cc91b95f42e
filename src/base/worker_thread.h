// The one worker thread of the stage loader.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

class WorkerThread {
 public:
  using Routine = uint32_t (*)(void*);
  WorkerThread() = default;
  ~WorkerThread();
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  bool Start(Routine routine);   // refused while a thread is set (fault "thread.start" fails it)
  bool Resume();
  void Stop();                   // waits (serving main-thread requests), then joins
  bool IsRunning() const;        // a thread is set and has not finished
  bool HasThread() const;        // a thread is set (finished or not)

  uint32_t m_dwThreadId = 0;

 private:
  std::thread m_hThread;
  std::atomic<bool> m_bFinished{false};
};
