// The modal loop of the SDL host: Dear ImGui drawn with the game window's renderer.
#pragma once

#include <functional>

#include "platform/modal.h"

namespace plat::sdl {

int RunImGuiModal(const ModalDialogDesc& desc, const std::function<void(ModalUi&)>& body);
// Frees the ImGui context and its font texture (before the renderer goes).
void ShutdownImGui();

}  // namespace plat::sdl
