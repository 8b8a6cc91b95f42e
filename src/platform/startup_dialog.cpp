/*
 * Shows the dialog through SDL, or on a headless host answers it from a script, and records what
 * was asked in both cases. Script and record share g_mutex, which is not held while the SDL dialog
 * runs. A script stays in force for later dialogs until it is replaced or reset.
 */
#include "platform/startup_dialog.h"

#include <mutex>

#include "platform/fault.h"
#include "platform/host.h"
#include "platform/text.h"

namespace plat {

// SDL host side (host/sdl/startup_dialog_sdl.cpp).
int ShowStartupDialogSdl(Window* owner, const StartupDialogTexts& texts, StartupDialogChoice* choice,
                         Point* pointer);

namespace {

std::mutex g_mutex;
StartupDialogScript g_script;
StartupDialogRecord g_record;

int AnswerFromScript(StartupDialogChoice* choice) {
  std::lock_guard lock(g_mutex);
  // The radio and check settings are applied only with button 1; on 0, or on any other value,
  // which gives -1, choice stays as it was.
  if (g_script.button != 1) return g_script.button == 0 ? 0 : -1;
  if (g_script.radio >= 0) choice->useD3D = g_script.radio == 1;
  if (g_script.check >= 0) choice->hide = g_script.check == 1;
  return 1;
}

}  // namespace

// The start button's centre in dialog pixels (the layout of host/sdl/startup_dialog_sdl.cpp).
Point StartupDialogStartButtonCentre() { return Point{157, 176}; }

int ShowStartupDialog(Window* owner, const StartupDialogTexts& texts, StartupDialogChoice* choice) {
  if (fault::Hit("dialog.create")) return -1;
  {
    std::lock_guard lock(g_mutex);
    ++g_record.shownCount;
    // Copied before the script or the SDL dialog can change choice.
    g_record.initial = *choice;
    g_record.title.clear();
    const char* all[7] = {texts.group, texts.radioD3D, texts.radioDD, texts.note,
                          texts.check, texts.start,    texts.quit};
    for (int i = 0; i < 7; ++i) g_record.textsUtf8[i] = Cp932ToUtf8(all[i] ? all[i] : "");
    g_record.pointer = StartupDialogStartButtonCentre();
  }
  if (IsHeadless()) return AnswerFromScript(choice);
  Point pointer;
  int result = ShowStartupDialogSdl(owner, texts, choice, &pointer);
  std::lock_guard lock(g_mutex);
  // Replaces the layout's centre stored above, which stands only for headless runs.
  g_record.pointer = pointer;
  return result;
}

void ScriptStartupDialog(const StartupDialogScript& script) {
  std::lock_guard lock(g_mutex);
  g_script = script;
}

const StartupDialogRecord& LastStartupDialog() { return g_record; }

void ResetStartupDialogRecord() {
  std::lock_guard lock(g_mutex);
  g_record = StartupDialogRecord{};
  g_script = StartupDialogScript{};
}

}  // namespace plat
