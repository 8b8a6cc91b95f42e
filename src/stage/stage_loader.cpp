#include "stage/stage_loader.h"

#include <cstdio>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "base/diagnostics.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "platform/text.h"
#include "stage/stage_hooks.h"

StageLoader g_StageLoader;

namespace {

bool PlatPeek(plat::Msg* out) { return plat::PeekMessage(out, true); }
void PlatDispatch(const plat::Msg& msg) { plat::DispatchMessage(msg); }
void PlatIdle() { plat::SleepMs(1); }

StageLoaderPump s_pump = DefaultStageLoaderPump();
StageLoader* s_running = nullptr;

}  // namespace

StageLoaderPump DefaultStageLoaderPump() {
  StageLoaderPump p;
  p.peek = PlatPeek;
  p.dispatch = PlatDispatch;
  p.postQuit = plat::PostQuitMessage;
  p.serve = plat::ServeMainThreadRequests;
  p.clock = plat::TimeMs;
  p.idle = PlatIdle;
  return p;
}

void SetStageLoaderPump(const StageLoaderPump& pump) { s_pump = pump; }

uint32_t StageLoader::ThreadMain(void*) {
  StageLoader* self = s_running;
  if (s_pump.workerStarted) s_pump.workerStarted();
  LoadStageData(self->m_Path.c_str(), self->m_Targets.inputLog != nullptr, self->m_bEditor, &self->m_Load);
  self->m_nResult = self->m_Load.result;
  return 0;
}

bool StageLoader::Load(const StageTargets& targets, const char* path, bool editorFlag) {
  // A worker still running from a timed-out load owns its data: a second one would race it.
  if (m_Thread.HasThread()) return false;
  m_Targets = targets;
  m_Path = path;
  m_bEditor = editorFlag;
  m_bAbandoned = false;
  m_nResult = 0;
  m_Load = StageLoadResult{};
  s_running = this;
  if (!m_Thread.Start(&StageLoader::ThreadMain)) {
    // The start used to go unchecked and the wait polled no thread.
    ShowErrorf("%s", kLoadNoMemory);
    return false;
  }
  const StageLoaderScreen& screen = GetStageLoaderScreen();
  if (editorFlag && screen.drawLoading) screen.drawLoading();
  if (screen.present) screen.present();

  uint32_t start = s_pump.clock();
  while (m_Thread.IsRunning()) {
    if (s_pump.serve) s_pump.serve();
    plat::Msg msg;
    if (s_pump.peek(&msg)) {
      if (msg.message == plat::kMsgQuit) {
        // The main loop must still see the quit; the worker is joined at shutdown.
        s_pump.postQuit(static_cast<int>(msg.wParam));
        m_bAbandoned = true;
        return false;
      }
      s_pump.dispatch(msg);
    } else if (s_pump.idle) {
      s_pump.idle();
    }
    if ((s_pump.clock() - start) / 1000 > 9) {
      ShowErrorf("%s", kLoadNoMemory);
      RequestMainWindowClose();
      m_bAbandoned = true;
      return false;
    }
  }
  // The close handling may already have joined the worker inside the pump; a cleared thread has ended.
  if (m_Thread.HasThread()) m_Thread.Stop();
  bool ok = m_nResult != 0;
  CommitStageLoad(m_Load, m_Targets);
  return ok;
}

namespace {

// Offsets of the file name and of its last dot (npos when none) in a CP932 path.
void SplitPath(const std::string& p, size_t* nameStart, size_t* dot) {
  *nameStart = 0;
  *dot = std::string::npos;
  for (size_t i = 0; i < p.size();) {
    unsigned char c = static_cast<unsigned char>(p[i]);
    if (plat::IsCp932Lead(c) && i + 1 < p.size()) {
      i += 2;
      continue;
    }
    if (c == '\\' || c == '/') {
      *nameStart = i + 1;
      *dot = std::string::npos;
    } else if (c == '.') {
      *dot = i;
    }
    ++i;
  }
}

// ASCII letters folded; the second byte of a double-byte character is left alone.
std::string FoldCase(const std::string& s) {
  std::string out = s;
  for (size_t i = 0; i < out.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    if (plat::IsCp932Lead(c)) {
      ++i;
      continue;
    }
    if (c >= 'A' && c <= 'Z') out[i] = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace

int LoadNewestStageFile(const char* baseName) {
  std::string base = baseName;
  size_t nameStart, dot;
  SplitPath(base, &nameStart, &dot);
  // The stem keeps its final dot; a name without one gets it.
  std::string stem = dot == std::string::npos ? base + "." : base.substr(0, dot + 1);
  std::string folder = nameStart == 0 ? "." : base.substr(0, nameStart);
  std::string stemName = stem.substr(nameStart);

  // One listing of the folder stands in for up to 1,300 existence probes.
  std::vector<plat::DirEntry> entries;
  if (!plat::ListDirectory(folder.c_str(), &entries)) return 0;
  std::unordered_set<std::string> names;
  for (const plat::DirEntry& e : entries) {
    if (!e.isDirectory) names.insert(FoldCase(e.nameCp932));
  }
  auto tryTag = [&](const char* tag, int newest) -> int {
    for (int v = newest; v >= 0; --v) {
      char digits[4];
      std::snprintf(digits, sizeof digits, "%d%d%d", v / 100, v / 10 % 10, v % 10);
      std::string file = stemName + tag + digits;
      if (!names.count(FoldCase(file))) continue;
      std::string path = stem + tag + digits;
      if (g_StageLoader.Load(StageGlobals(nullptr), path.c_str(), false)) return 1;
      if (g_StageLoader.Abandoned()) return -1;  // a timed-out load ends the search at once
    }
    return 0;
  };
  int r = tryTag("stgxk", 999);
  if (r == 0) r = tryTag("stgx_", 299);
  return r == 1 ? 1 : 0;
}
