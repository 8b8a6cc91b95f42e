// The headless host's controls for tests and benchmarks: the virtual clock, scripted dialog
// answers with a record of every request, the single-instance lock and simulated window events.
// The headless host is current until InitHost(HostKind::Sdl) and again after ShutdownHost().
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/dialog.h"
#include "platform/message.h"

namespace plat::headless {

// Back to a fresh headless state: clock at 0, 60 presents a second, no scripts, no records,
// no lock held, no idle handler. Windows are not touched.
void Reset();

// --- Virtual clock -------------------------------------------------------------------------
void SetTimeMs(uint32_t ms);  // also drops the fraction of a frame
void AdvanceMs(uint32_t ms);
// One presented frame: 1000/fps ms, accumulated exactly (60 presents at 60 are 1000 ms).
void OnPresent();
void SetPresentRate(unsigned fps);
// Real time each SleepMs call gives other threads (default 50 us; the virtual clock advances
// by the full amount). Keeps wait loops that poll a worker from racing the virtual clock.
void SetRealSleepMicros(unsigned us);
// Sleeps and timed waits on the clock since the last Reset: how often the program would have
// woken on a real host.
int ClockWaits();

// --- Message boxes -------------------------------------------------------------------------
struct BoxRecord {
  std::string text;     // CP932 bytes as given
  std::string caption;  // CP932 bytes as given
  unsigned type = 0;
  Window* owner = nullptr;
  std::thread::id thread;       // the thread that showed it (always the main thread)
  std::thread::id requestedBy;  // the thread that asked for it (a worker's, when handed over)
};
// Answers for the next boxes, in order; kIdOk when none is scripted.
void ScriptMessageBox(int answer);
std::vector<BoxRecord> TakeMessageBoxes();

// --- File dialogs --------------------------------------------------------------------------
struct FileDialogRecord {
  FileDialogRequest request;
  std::thread::id thread;
};
// The next dialog's answer: chosen (a program path) or cancelled. Cancelled when none is scripted.
void ScriptFileDialog(bool ok, const std::string& pathCp932 = "");
std::vector<FileDialogRecord> TakeFileDialogs();

// --- Single-instance lock ------------------------------------------------------------------
// Makes the next AcquireInstanceLock calls find another instance running.
void SetOtherInstanceRunning(bool running);

// --- Window events -------------------------------------------------------------------------
// As the user switching to or away from the program: sets the active flag, posts kMsgActivateApp.
void SetWindowActive(Window* wnd, bool active);
// As the close box: posts kMsgClose (kCloseByUser) to the main window.
void RequestClose();
// As SIGTERM or SIGINT: posts kMsgClose to the main window; dialogs that ask see the signal.
void SignalTermination();
// Called by WaitMessage when nothing waits (instead of blocking forever in a test).
void SetIdleHandler(std::function<void()> handler);

}  // namespace plat::headless

namespace plat::headless {

// --- Modal dialogs -------------------------------------------------------------------------
// One user action per frame of the next RunModalDialog calls; labels are CP932.
struct ModalAction {
  // Press a button; Pick a radio button or list row; Activate (double-click) a row; Check or
  // Uncheck a box; Type into an edit box; Choose a drop-down item; Cancel (Escape); Accept (Enter);
  // Terminate: a termination signal arrives (as SignalTermination).
  enum Kind { Wait, Press, Pick, Activate, Check, Uncheck, Type, Choose, Cancel, Accept, Terminate };
  ModalAction(Kind k, std::string l = {}, std::string t = {}, int i = 0)
      : kind(k), label(std::move(l)), text(std::move(t)), index(i) {}
  Kind kind;
  std::string label;
  std::string text;  // Type: the new text (CP932)
  int index;         // Choose: the item
};
void ScriptModal(std::vector<ModalAction> actions);
struct ModalRecord {
  std::string titleCp932;
  std::vector<std::string> shown;  // texts and labels of the last frame, in order
  int result = 0;
  bool abandoned = false;
  std::string pointedAtCp932;  // the widget the pointer was moved onto, if any
  bool listLeftOpen = false;   // a frame ended inside BeginList (the real dialog aborts on that)
};
std::vector<ModalRecord> TakeModals();

}  // namespace plat::headless
