/*
 * Holds the scripted answers and the records that stand in for a user's dialogs, plus the instance
 * lock, the termination flag and the idle handler. A test queues answers first; the program's
 * requests then come in through the internal functions, which log the request and take the next
 * answer; the Take functions hand the log over and empty it. All of this sits in one State guarded
 * by s_mutex, while window events go straight to the message queue.
 */
#include "platform/host/headless/headless.h"

#include <deque>
#include <mutex>
#include <set>
#include <utility>

#include "platform/fault.h"
#include "platform/host/headless/headless_internal.h"
#include "platform/host/window_internal.h"

namespace plat::headless {
namespace {

struct State {
  std::deque<int> boxAnswers;
  std::vector<BoxRecord> boxes;
  std::deque<std::pair<bool, std::string>> fileAnswers;
  std::vector<FileDialogRecord> fileDialogs;
  bool otherInstance = false;
  bool terminated = false;
  std::set<std::string> heldLocks;  // in-process: names taken by AcquireInstanceLock
  std::function<void()> idle;
};

std::mutex s_mutex;
State& S() {
  static State s;
  return s;
}

}  // namespace

void Reset() {
  // The clock and the modal script keep their own state, so they are reset outside this lock.
  // Scripted input and captured frames are not touched.
  internal::ResetClock();
  internal::ResetModals();
  std::lock_guard lock(s_mutex);
  S() = State{};
}

void ScriptMessageBox(int answer) {
  std::lock_guard lock(s_mutex);
  S().boxAnswers.push_back(answer);
}

std::vector<BoxRecord> TakeMessageBoxes() {
  std::lock_guard lock(s_mutex);
  return std::exchange(S().boxes, {});
}

void ScriptFileDialog(bool ok, const std::string& pathCp932) {
  std::lock_guard lock(s_mutex);
  S().fileAnswers.emplace_back(ok, pathCp932);
}

std::vector<FileDialogRecord> TakeFileDialogs() {
  std::lock_guard lock(s_mutex);
  return std::exchange(S().fileDialogs, {});
}

void SetOtherInstanceRunning(bool running) {
  std::lock_guard lock(s_mutex);
  S().otherInstance = running;
}

void SetWindowActive(Window* wnd, bool active) { plat::internal::SetActive(wnd, active); }

void RequestClose() {
  if (Window* w = MainWindow()) plat::internal::PostFromHost(w, kMsgClose, kCloseByUser, 0);
}

void SignalTermination() {
  {
    // The flag is set before the message is posted, so whoever handles the close already sees it.
    // The lock is released before the post.
    std::lock_guard lock(s_mutex);
    S().terminated = true;
  }
  if (Window* w = MainWindow()) plat::internal::PostFromHost(w, kMsgClose, 0, 0);
}

void SetIdleHandler(std::function<void()> handler) {
  std::lock_guard lock(s_mutex);
  S().idle = std::move(handler);
}

namespace internal {

bool TerminationSignalled() {
  std::lock_guard lock(s_mutex);
  return S().terminated;
}

std::function<void()> IdleHandler() {
  std::lock_guard lock(s_mutex);
  // Returned as a copy, so the caller runs it without the lock held; a handler may then call the
  // scripting functions, which take this same non-recursive mutex.
  return S().idle;
}

int AnswerMessageBox(Window* owner, const char* text, const char* caption, unsigned type) {
  std::lock_guard lock(s_mutex);
  // Logged before the answer is looked up, so a box with no scripted answer is recorded too.
  S().boxes.push_back(BoxRecord{text ? text : "", caption ? caption : "", type, owner,
                                std::this_thread::get_id(), RequestingThread()});
  if (S().boxAnswers.empty()) return kIdOk;
  int answer = S().boxAnswers.front();
  S().boxAnswers.pop_front();
  return answer;
}

bool AnswerFileDialog(const FileDialogRequest& req, std::string* pathCp932) {
  std::lock_guard lock(s_mutex);
  S().fileDialogs.push_back(FileDialogRecord{req, std::this_thread::get_id()});
  if (S().fileAnswers.empty()) return false;
  auto [ok, path] = S().fileAnswers.front();
  S().fileAnswers.pop_front();
  // A cancelled dialog leaves the caller's path as it was.
  if (ok) *pathCp932 = path;
  return ok;
}

LockResult AcquireInstanceLock(const char* name, std::string* failure) {
  if (fault::Hit("lock.open")) {
    *failure = "user_data/.lock: injected";
    return LockResult::Failed;
  }
  std::lock_guard lock(s_mutex);
  if (S().otherInstance) return LockResult::OtherInstance;
  // insert reports false for a name already held, so a second request for the same name looks like
  // another instance. Reset frees the names.
  return S().heldLocks.insert(name).second ? LockResult::Acquired : LockResult::OtherInstance;
}

}  // namespace internal
}  // namespace plat::headless
