#include "game/input_log.h"

#include <cstring>

#include "base/diagnostics.h"
#include "base/helpers.h"
#include "gfx/dd_present.h"
#include "platform/message.h"

InputLog g_InputLog;
InputLog g_PrevInputLog;

int SelectReplayFile(char* path) {
  char chosen[260];
  DDSetDialogMode(1);
  const bool ok = ShowOpenDialog(plat::MainWindow(), chosen, "user_data\\rplx", "読み込むファイルの選択",
                                 "ReplayFile ( *.rplxk*;*.rplx_* )\0*.rplxk*;*.rplx_*\0", "rplxk*;rplx_*");
  if (!ok) {
    DDSetDialogMode(0);
    return 0;
  }
  if (!MakeRelativePath(chosen)) {
    // The cursor is not hidden here: it was never shown, and hiding it upset the display's cursor count.
    ShowErrorf("%s", kOtherDriveText);
    DDSetDialogMode(0);
    return 0;
  }
  std::memcpy(path, chosen, sizeof chosen);
  DDSetDialogMode(0);
  return 1;
}
