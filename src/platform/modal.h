// Modal dialogs in the game window, for message boxes, the file browser, the start-up dialog and
// the editor's text dialogs. Immediate mode: the body is called once per frame and lays out the
// dialog from the caller's own state; widgets return what the user did in that frame. All texts
// are CP932. Main thread only.
//
// Real host: drawn with Dear ImGui over the last presented frame (host/sdl/sdl_host.h),
// centred, the cursor shown; window events keep arriving meanwhile (close requests queue up,
// activation is tracked), keys and mouse belong to the dialog.
// Headless host: the body runs against a script of user actions (headless::ScriptModal), one
// action per frame; when the script runs out before the body closes the dialog, RunModalDialog
// returns desc.abandonResult.
//
//   int choice = 0; bool hide = false;
//   int r = plat::RunModalDialog({"起動設定"}, [&](plat::ModalUi& ui) {
//     ui.RadioButton("DirectDraw", &choice, 0);
//     ui.RadioButton("Direct3D", &choice, 1);
//     ui.CheckBox("次回から表示しない", &hide);
//     if (ui.Button("起動") || ui.AcceptRequested()) ui.Close(1);
//     ui.SameLine();
//     if (ui.Button("終了") || ui.CancelRequested()) ui.Close(0);
//   });
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace plat {

// A multi-line box whose text is stored with CR LF breaks: a break counts as two bytes against
// maxBytes; Enter leaves the box (AcceptRequested) and Ctrl+Enter breaks a line.
constexpr unsigned kInputCrLfBreaks = 1;

class ModalUi {
 public:
  virtual ~ModalUi() = default;
  virtual void Text(const char* cp932) = 0;  // may hold line feeds
  virtual bool Button(const char* labelCp932) = 0;  // true when pressed
  // A row of buttons, centred in the dialog (else right-aligned); the index pressed, or -1.
  virtual int ButtonRow(const std::vector<const char*>& labelsCp932, bool centred = true) = 0;
  // Sets *value = choice and returns true when picked; shown as on while *value == choice.
  virtual bool RadioButton(const char* labelCp932, int* value, int choice) = 0;
  virtual bool CheckBox(const char* labelCp932, bool* value) = 0;
  // An edit box of *textCp932 (lines > 1: a multi-line box, line feeds for its breaks). Characters
  // without a CP932 form are refused and the text never grows past maxBytes CP932 bytes. True when
  // changed. flags: kInputCrLfBreaks.
  virtual bool InputText(const char* labelCp932, std::string* textCp932, size_t maxBytes, int lines = 1,
                         unsigned flags = 0) = 0;
  // The next widget takes the keyboard focus (use in the first frame).
  virtual void FocusNext() = 0;
  // Moves the mouse pointer onto the centre of the widget just laid out, once per dialog (call it
  // every frame: the host waits until the dialog has its size).
  virtual void PointAtLast() = 0;
  // A scrolled list of rows: BeginList, Row for each, EndList.
  virtual void BeginList(const char* idCp932, int widthPx, int heightPx) = 0;
  // True when clicked; *activated set when double-clicked (or Enter on it).
  virtual bool Row(const char* labelCp932, bool selected, bool* activated) = 0;
  virtual void EndList() = 0;
  // A drop-down of items; true when *index changed.
  virtual bool Combo(const char* labelCp932, int* index, const std::vector<std::string>& itemsCp932) = 0;
  virtual void SameLine() = 0;
  virtual void Separator() = 0;
  // A termination signal (SIGTERM, SIGINT) has arrived; the host also queues a close request for it.
  virtual bool TerminationRequested() = 0;
  // Escape / Enter in this frame (Enter not taken by a multi-line box).
  virtual bool CancelRequested() = 0;
  virtual bool AcceptRequested() = 0;
  // Ends the dialog after this frame; RunModalDialog returns result.
  virtual void Close(int result) = 0;
};

struct ModalDialogDesc {
  std::string titleCp932;
  int abandonResult = 0;  // headless: the script ran out
  int minWidthPx = 0;
};

int RunModalDialog(const ModalDialogDesc& desc, const std::function<void(ModalUi&)>& body);

// The in-window file browser behind plat::FileDialog on the real host, on any host's modal
// dialogs (so it can run against a headless script). Returns a CP932 program path.
bool RunFileBrowser(const struct FileDialogRequest& req, std::string* pathCp932);

}  // namespace plat
