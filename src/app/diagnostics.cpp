/*
 * Formats printf-style messages and sends them to two text files and to message boxes. The debug
 * log is gated by g_LogEnabled, while a report line needs only that g_ReportPath can be opened;
 * CreateReport empties that file and sets the path. ReportLog and ReportError write the report
 * first and go on to the log, and for errors to the box, only if that worked. Each line opens and
 * closes its file under one shared mutex, so a line is in the file before the call returns.
 */
#include "app/diagnostics.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/dialog.h"
#include "platform/file.h"

int32_t g_LogEnabled = 0;
char g_LogPath[260] = "Zv_Game.txt";
int32_t g_LogStarted = 0;
char g_ReportPath[260] = "";
int (*g_pfnFullScreenMesBox)(const char* text, const char* caption, unsigned type) = nullptr;

namespace {

// The worker thread reports too; one line at a time.
std::recursive_mutex g_fileMutex;

constexpr size_t kLineBuffer = 1024;

void CopyPath(char* dst, const char* src) {
  // At most 259 characters are kept and the result is always terminated. Null becomes an empty
  // path.
  std::snprintf(dst, 260, "%s", src ? src : "");
}

std::string FormatV(const char* format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  // This pass only measures. It uses up its va_list, so it runs on a copy and leaves args fresh
  // for the second pass.
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (n <= 0) return std::string();
  // The extra byte takes the terminator, and the resize below drops it again: "abc" gives n = 3, a
  // buffer of 4 and a string of 3.
  std::string out(static_cast<size_t>(n) + 1, '\0');
  std::vsnprintf(out.data(), out.size(), format, args);
  out.resize(static_cast<size_t>(n));
  return out;
}

// Opens the report for appending one line; null when it cannot be opened.
std::FILE* OpenReport() {
  std::FILE* f = plat::OpenFile(g_ReportPath, "rt+");
  if (f) std::fseek(f, 0, SEEK_END);
  return f;
}

bool ReportLine(const char* text) {
  std::lock_guard lock(g_fileMutex);
  std::FILE* f = OpenReport();
  if (!f) return false;
  std::fputs(text, f);
  std::fputc('\n', f);
  std::fclose(f);
  return true;
}

}  // namespace

void SetLogFile(int enabled, const char* path) {
  g_LogEnabled = enabled;
  CopyPath(g_LogPath, path);
}

int DebugLog(const char* text) {
  if (!g_LogEnabled) return 0;
  std::lock_guard lock(g_fileMutex);
  std::FILE* f;
  // The first line of a run replaces what the log file held; later lines reopen it and go to the
  // end.
  if (!g_LogStarted) {
    f = plat::OpenFile(g_LogPath, "wt");
    g_LogStarted = 1;
  } else {
    f = plat::OpenFile(g_LogPath, "rt+");
    if (f) std::fseek(f, 0, SEEK_END);
  }
  if (!f) return 0;
  std::fputs(text, f);
  std::fputc('\n', f);
  std::fclose(f);
  return 1;
}

void DebugLogString(const char* text) { DebugLog(text); }

int DebugLogf(const char* format, ...) {
  if (!g_LogEnabled) return 0;
  va_list args;
  va_start(args, format);
  std::string text = FormatV(format, args);
  va_end(args);
  return DebugLog(text.c_str());
}

void DebugLogFatal(plat::Window* window, const char* format, ...) {
  if (g_LogEnabled) {
    va_list args;
    va_start(args, format);
    std::string text = FormatV(format, args);
    va_end(args);
    DebugLog(text.c_str());
  }
  // The close is posted even with the log off: only the writing depends on g_LogEnabled, not the
  // end of the program.
  plat::PostMessage(window, plat::kMsgClose, 0, 0);
}

bool CreateReport(const char* path) {
  std::lock_guard lock(g_fileMutex);
  std::FILE* f = plat::OpenFile(path, "wt");
  if (!f) return false;
  std::fclose(f);
  // The path is taken over only once the file exists, so a failed call leaves an earlier report in
  // use.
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
  char buf[kLineBuffer];
  va_list args;
  va_start(args, format);
  // Text beyond 1023 bytes is cut here, unlike in Report, which sizes its string to fit.
  std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  if (!ReportLine(buf)) return false;
  DebugLog(buf);
  return true;
}

bool ReportError(const char* format, ...) {
  char buf[kLineBuffer];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  if (!ReportLine(buf)) return false;
  DebugLog(buf);
  // The text is shown as it is: it was formatted once already (a '%' in a file name stays).
  ShowError(buf);
  return true;
}

int ShowMessageBox(const char* text, const char* caption, unsigned type) {
  int result = 0;
  // The lambda writes result through a reference, so it has to have run before the return below
  // reads it.
  plat::RunOnMainThread([&] {
    if (g_pfnFullScreenMesBox) result = g_pfnFullScreenMesBox(text, caption, type);
    else result = plat::MessageBox(plat::GetActiveWindow(), text, caption, type);
  });
  return result;
}

void ShowError(const char* text) { ShowMessageBox(text, "エラー", plat::kBoxOk); }

void ShowErrorf(const char* format, ...) {
  char buf[kLineBuffer];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  ShowError(buf);
}

int ShowDebugErrorf(const char* format, ...) {
  if (!g_LogEnabled) return 0;
  char buf[kLineBuffer];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  return ShowMessageBox(buf, "エラー", plat::kBoxOk);
}

void ShowOutOfMemory() {
  ShowError("メモリが不足しています！");
  plat::PostMessage(plat::MainWindow(), plat::kMsgClose, 0, 0);
}
