// The stage loader: reads a stage or replay on a worker thread while the main thread keeps the
// window alive, then commits what was read on the main thread.
#pragma once

#include <cstdint>
#include <string>

#include "base/worker_thread.h"
#include "platform/message.h"
#include "stage/stage_file.h"

// What the loader's wait uses of the message queue and the clock (tests script it).
struct StageLoaderPump {
  bool (*peek)(plat::Msg* out) = nullptr;  // takes one message when there is one
  void (*dispatch)(const plat::Msg& msg) = nullptr;
  void (*postQuit)(int exitCode) = nullptr;
  void (*serve)() = nullptr;  // requests for the main thread
  uint32_t (*clock)() = nullptr;  // milliseconds
  void (*idle)() = nullptr;  // a wait of at most a millisecond when nothing happened
  void (*workerStarted)() = nullptr;  // called on the worker before it reads (tests)
};
// The platform's queue and clock.
StageLoaderPump DefaultStageLoaderPump();
void SetStageLoaderPump(const StageLoaderPump& pump);

class StageLoader {
 public:
  // The worker's thread; the window's close handling stops (joins) it.
  WorkerThread m_Thread;
  int32_t m_nResult = 0;

  // Main thread. True when the file was read and is now in the targets; false leaves them as they were.
  // Refused (false) while a worker of an earlier load still runs.
  bool Load(const StageTargets& targets, const char* path, bool editorFlag);
  // The last Load gave up (ten seconds, or a quit message): the search for older files stops too.
  bool Abandoned() const { return m_bAbandoned; }

 private:
  static uint32_t ThreadMain(void*);
  StageTargets m_Targets;
  std::string m_Path;  // a copy: the caller's buffer may go while a timed-out worker still reads
  bool m_bEditor = false;
  bool m_bAbandoned = false;
  StageLoadResult m_Load;
};
extern StageLoader g_StageLoader;

// Loads the newest file of a stage name into the stage globals: "stgxk" 999..000, then the old
// "stgx_" 299..000; a file that fails gives way to the next older one. 1 when one loaded.
int LoadNewestStageFile(const char* baseName);
