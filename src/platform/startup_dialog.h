// The start-up dialog: drawing back end and "do not ask again", modal in the game window (SDL host)
// or answered from a script (headless host). Texts are CP932.
#pragma once

#include <string>

#include "platform/message.h"
#include "platform/types.h"

namespace plat {

struct StartupDialogTexts {
  const char* group;     // frame around the two radio buttons
  const char* radioD3D;
  const char* radioDD;
  const char* note;      // static text under the radio buttons
  const char* check;     // "do not show again"
  const char* start;     // default button, also Enter
  const char* quit;
};

struct StartupDialogChoice {
  bool useD3D = true;
  bool hide = false;
};

// Returns 1 for the start button (choice holds the controls' state), 0 for the quit button, -1 when the
// dialog cannot be shown (fault "dialog.create"). Escape and the close box do nothing. Main thread only.
int ShowStartupDialog(Window* owner, const StartupDialogTexts& texts, StartupDialogChoice* choice);

// Headless: the answer of the next dialogs and a record of the last one shown.
struct StartupDialogScript {
  int button = 1;   // 1 start, 0 quit
  int radio = -1;   // -1 unchanged, 1 Direct3D, 0 DirectDraw
  int check = -1;   // -1 unchanged, 0 clear, 1 set
};
struct StartupDialogRecord {
  int shownCount = 0;
  StartupDialogChoice initial;
  std::string title;          // the dialog's caption (UTF-8)
  std::string textsUtf8[7];   // group, radio D3D, radio DD, note, check, start, quit
  Point pointer;              // where the pointer was moved: the start button's centre, dialog coordinates
};
void ScriptStartupDialog(const StartupDialogScript& script);
const StartupDialogRecord& LastStartupDialog();
void ResetStartupDialogRecord();

}  // namespace plat
