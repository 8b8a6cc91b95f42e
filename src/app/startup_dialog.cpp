#include "app/startup_dialog.h"

#include "base/diagnostics.h"
#include "base/settings.h"
#include "platform/modal.h"

int RunStartupDialog(plat::Window*) {
  int radio = g_BootConfig.nUseD3D == 1 ? 1 : 0;
  bool hide = g_BootConfig.nHideDialog != 0;
  plat::ModalDialogDesc desc;
  desc.titleCp932 = "";
  desc.abandonResult = -1;
  desc.minWidthPx = 333;
  int result = plat::RunModalDialog(desc, [&](plat::ModalUi& ui) {
    ui.Text("描画モード");
    ui.RadioButton("Direct3D", &radio, 1);
    ui.SameLine();
    ui.RadioButton("DirectDraw", &radio, 0);
    ui.Text("詳細な設定は環境設定ファイル「System.ini」で行って下さい。");
    ui.Separator();
    ui.CheckBox("次回からこのダイアログを表示しない", &hide);
    ui.Separator();
    bool start = ui.Button("ゲーム開始");
    ui.PointAtLast();  // the pointer starts on the default button
    if (start || ui.AcceptRequested()) ui.Close(1);
    ui.SameLine();
    // A termination signal quits as the button does (it used to wait for an answer); the close
    // box still does nothing here.
    if (ui.Button("ゲーム中止") || ui.TerminationRequested()) ui.Close(0);
  });
  if (result != 1) return result;
  g_BootConfig.nHideDialog = hide ? 1 : 0;
  g_BootConfig.nUseD3D = radio;
  // A failed write used to pass unseen; the choice still holds for this run.
  if (!WriteBootConfig(&g_BootConfig)) ShowErrorf("%s の書き込みに失敗！", kBootConfigPath);
  return 1;
}
