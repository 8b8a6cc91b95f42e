// Debug log, "Report.txt" and message boxes.
#pragma once

#include <cstdint>

#include "base/base_hooks.h"
#include "platform/message.h"

extern int32_t g_LogEnabled;
extern char g_LogPath[260];
extern int32_t g_LogStarted;
extern char g_ReportPath[260];
// The process's exit status: 1 once a failure has stopped the start-up or closed the program.
extern int32_t g_ExitStatus;

void SetLogFile(int enabled, const char* path);
int DebugLog(const char* text);
void DebugLogString(const char* text);
int DebugLogf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void DebugLogFatal(plat::Window* window, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The close request of a failure: the run then ends with exit status 1.
void PostFatalClose(plat::Window* window);
// One line on standard error, in the host's encoding (every error box also writes its text there).
void WriteErrorLine(const char* text);

bool CreateReport(const char* path);
bool Report(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool ReportLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool ReportError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// From any thread: a box requested on another thread is shown by the main thread (see
// plat::RunOnMainThread) and the caller waits for it. Texts are CP932.
int ShowMessageBox(const char* text, const char* caption, unsigned type);
void ShowError(const char* text);
void ShowErrorf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int ShowDebugErrorf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ShowOutOfMemory();
