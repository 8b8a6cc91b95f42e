// The SDL host's objects, for the other platform code that draws, plays or reads input on it.
// Only the main thread calls these.
#pragma once

#include <functional>
#include <string>

#include "platform/dialog.h"
#include "platform/modal.h"
#include "platform/types.h"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace plat {
struct DisplayInfo;
}
namespace plat::host {
struct Host;
}

namespace plat::sdl {

// SDL_Init(VIDEO | EVENTS) and the signal handlers; audio and joysticks init their own subsystems.
bool StartSdl();
void StopSdl();
// The SDL host's table (host/host_api.h).
const host::Host& Table();

// SIGINT and SIGTERM: each becomes a close request of the game window (posted by PumpEvents and
// the modal loops); TerminationSignalled stays true from the first one on.
void PostSignalledClose();
bool TerminationSignalled();

// Keys and buttons that went down since they were last read count as held once (a tap between
// two frames). Modal dialogs drop them: what was pressed there belonged to the dialog.
void ClearInputLatches();

// The game window and its renderer; null before CreateMainWindow and after DestroyWindow.
SDL_Window* SdlWindow();
SDL_Renderer* SdlRenderer();

// The presenter sets this to redraw its last frame; modal dialogs call it every frame as the
// picture behind them (the renderer is cleared to black first). Null: black.
void SetBackdropPainter(void (*painter)());
void PaintBackdrop();

// Turns one SDL event into our messages (used by PeekMessage and the modal loops).
void TranslateEvent(const SDL_Event& ev);

// Window and messages.
bool CreateHostWindow(Window* wnd);
void ReleaseHostWindow(Window* wnd);  // hides it; the SDL window lives until StopSdl
void ShowHostWindow(Window* wnd, bool show);
void MinimizeHostWindow(Window* wnd);
Rect HostClientRect(Window* wnd);
void MoveHostWindow(Window* wnd, int x, int y);
Rect HostDesktopRect();
void PumpEvents();
// Waits up to timeoutMs for a host event or a wake-up, translating what arrives.
void WaitEvents(uint32_t timeoutMs);
void Wake();  // any thread
void SetCursorShown(bool shown);

// The sound device: pulls the mix from its own thread.
bool OpenAudioDevice();
void CloseAudioDevice();

// The desktop's colour depth and refresh rate.
DisplayInfo QueryDisplay();

// A modal dialog alone in a window of its own (a box before the game window is shown), drawn as
// the dialogs are. False when that window cannot be made.
bool RunImGuiBox(const ModalDialogDesc& desc, const std::function<void(ModalUi&)>& body, int* result);

// Message boxes and file dialogs (host/sdl/sdl_dialogs.cpp).
int ShowMessageBox(Window* owner, const char* textCp932, const char* captionCp932, unsigned type);
bool ShowFileDialog(const FileDialogRequest& req, std::string* pathCp932);

}  // namespace plat::sdl
