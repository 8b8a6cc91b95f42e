#include "app/startup_dialog.h"

#include "app/settings.h"
#include "platform/startup_dialog.h"

int RunStartupDialog(plat::Window* owner) {
  static const plat::StartupDialogTexts kTexts = {
      "描画モード",
      "Direct3D",
      "DirectDraw",
      "詳細な設定は環境設定ファイル「System.ini」で行って下さい。",
      "次回からこのダイアログを表示しない",
      "ゲーム開始",
      "ゲーム中止",
  };
  plat::StartupDialogChoice choice;
  choice.useD3D = g_BootConfig.nUseD3D == 1;
  choice.hide = g_BootConfig.nHideDialog != 0;
  int result = plat::ShowStartupDialog(owner, kTexts, &choice);
  if (result != 1) return result;
  g_BootConfig.nHideDialog = choice.hide ? 1 : 0;
  g_BootConfig.nUseD3D = choice.useD3D ? 1 : 0;
  WriteBootConfig(&g_BootConfig);
  return 1;
}
