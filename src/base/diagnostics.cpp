#include "base/diagnostics.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "base/frame_timing.h"
#include "platform/dialog.h"
#include "platform/file.h"
#include "platform/text.h"

int32_t g_LogEnabled = 0;
char g_LogPath[260] = "Zv_Game.txt";
int32_t g_LogStarted = 0;
char g_ReportPath[260] = "";
int32_t g_ExitStatus = 0;
int (*g_pfnFullScreenMesBox)(const char* text, const char* caption, unsigned type) = nullptr;

namespace {

// The worker thread reports too; one line at a time.
std::recursive_mutex s_fileMutex;

constexpr size_t kLineBuffer = 1024;

void CopyPath(char* dst, const char* src) {
  std::snprintf(dst, 260, "%s", src ? src : "");
}

std::string FormatV(const char* format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (n <= 0) return std::string();
  std::string out(static_cast<size_t>(n) + 1, '\0');
  std::vsnprintf(out.data(), out.size(), format, args);
  out.resize(static_cast<size_t>(n));
  return out;
}

// Opens a file to append to; null when it cannot be opened.
std::FILE* OpenToAppend(const char* path) {
  std::FILE* f = plat::OpenFile(path, "rt+");
  if (f) std::fseek(f, 0, SEEK_END);
  return f;
}

// Writes one line and closes the file; false when there is no file.
bool PutLine(std::FILE* f, const char* text) {
  if (!f) return false;
  std::fputs(text, f);
  std::fputc('\n', f);
  std::fclose(f);
  return true;
}

bool ReportLine(const char* text) {
  std::lock_guard lock(s_fileMutex);
  return PutLine(OpenToAppend(g_ReportPath), text);
}

// Formats into a line of kLineBuffer bytes; a longer text is cut.
void FormatLine(char (&line)[kLineBuffer], const char* format, va_list args) {
  std::vsnprintf(line, sizeof line, format, args);
}

// The line into the report and then the debug log; false when the report cannot be opened.
bool ReportAndLog(const char* line) {
  if (!ReportLine(line)) return false;
  DebugLog(line);
  return true;
}

int DebugLogV(const char* format, va_list args) {
  if (!g_LogEnabled) return 0;
  return DebugLog(FormatV(format, args).c_str());
}

int ShowErrorBox(const char* text) {
  WriteErrorLine(text);
  return ShowMessageBox(text, "エラー", plat::kBoxOk);
}

}  // namespace

void SetLogFile(int enabled, const char* path) {
  g_LogEnabled = enabled;
  CopyPath(g_LogPath, path);
}

int DebugLog(const char* text) {
  if (!g_LogEnabled) return 0;
  std::lock_guard lock(s_fileMutex);
  // The first line of a run starts the file afresh.
  std::FILE* f = g_LogStarted ? OpenToAppend(g_LogPath) : plat::OpenFile(g_LogPath, "wt");
  g_LogStarted = 1;
  return PutLine(f, text) ? 1 : 0;
}

void DebugLogString(const char* text) { DebugLog(text); }

int DebugLogf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int result = DebugLogV(format, args);
  va_end(args);
  return result;
}

void DebugLogFatal(plat::Window* window, const char* format, ...) {
  va_list args;
  va_start(args, format);
  DebugLogV(format, args);
  va_end(args);
  PostFatalClose(window);
}

void PostFatalClose(plat::Window* window) {
  // A fatal error used to end the run with status 0, like a normal close.
  g_ExitStatus = 1;
  plat::PostMessage(window, plat::kMsgClose, 0, 0);
}

void WriteErrorLine(const char* text) {
  std::string line = plat::Cp932ToUtf8(text ? text : "") + "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

bool CreateReport(const char* path) {
  std::lock_guard lock(s_fileMutex);
  std::FILE* f = plat::OpenFile(path, "wt");
  if (!f) {
    g_ReportPath[0] = 0;  // no report this run, not an older one's
    return false;
  }
  std::fclose(f);
  CopyPath(g_ReportPath, path);
  return true;
}

bool Report(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatV(format, args);
  va_end(args);
  return ReportLine(text.c_str());
}

bool ReportLog(const char* format, ...) {
  char line[kLineBuffer];
  va_list args;
  va_start(args, format);
  FormatLine(line, format, args);
  va_end(args);
  return ReportAndLog(line);
}

bool ReportError(const char* format, ...) {
  char line[kLineBuffer];
  va_list args;
  va_start(args, format);
  FormatLine(line, format, args);
  va_end(args);
  if (!ReportAndLog(line)) return false;
  // The text is shown as it is: it was formatted once already (a '%' in a file name stays).
  ShowError(line);
  return true;
}

int ShowMessageBox(const char* text, const char* caption, unsigned type) {
  int result = 0;
  plat::RunOnMainThread([&] {
    if (g_pfnFullScreenMesBox) result = g_pfnFullScreenMesBox(text, caption, type);
    else result = plat::MessageBox(plat::GetActiveWindow(), text, caption, type);
    RestartFpsWindow();
  });
  return result;
}

void ShowError(const char* text) { ShowErrorBox(text); }

void ShowErrorf(const char* format, ...) {
  char line[kLineBuffer];
  va_list args;
  va_start(args, format);
  FormatLine(line, format, args);
  va_end(args);
  ShowError(line);
}

int ShowDebugErrorf(const char* format, ...) {
  if (!g_LogEnabled) return 0;
  char line[kLineBuffer];
  va_list args;
  va_start(args, format);
  FormatLine(line, format, args);
  va_end(args);
  return ShowErrorBox(line);
}

void ShowOutOfMemory() {
  ShowError("メモリが不足しています！");
  PostFatalClose(plat::MainWindow());
}
