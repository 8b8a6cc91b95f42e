// The SDL host's objects, for the other platform code that draws, plays or reads input on it.
// Only the main thread calls these.
#pragma once

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace plat::sdl {

// SDL_Init(VIDEO | EVENTS) and the signal handlers; audio and joysticks init their own subsystems.
bool StartSdl();
void StopSdl();

// The game window and its renderer; null before CreateMainWindow and after DestroyWindow.
SDL_Window* SdlWindow();
SDL_Renderer* SdlRenderer();

// The presenter sets this to redraw its last frame; modal dialogs call it every frame as the
// picture behind them (the renderer is cleared to black first). Null: black.
void SetBackdropPainter(void (*painter)());
void PaintBackdrop();

// Turns one SDL event into our messages (used by PeekMessage and the modal loops).
// Returns true when the event was a close request or another non-input event it handled.
void TranslateEvent(const SDL_Event& ev);

}  // namespace plat::sdl
