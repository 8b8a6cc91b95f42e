// What the title and select scenes share: the start with the title tune and their table surfaces,
// the screen fades and the menu cursor.
#pragma once

#include <cstdint>

// The title tune, not forced (a tune that already plays goes on; without its file the scene runs
// silent), then the table surfaces of the bitmap-list rows; throws the text the update turns into
// the fatal close when they cannot be made.
void StartFrontScene(const int32_t* bitmapIds, int count);
void ReleaseFrontScene(const int32_t* bitmapIds, int count);

// One frame of the fade from or to black over the whole palette; true when it has ended.
bool FadeInFrame();
bool FadeOutFrame();

// The 32 x 32 menu cursor of Accessory.bmp at the menu cursor's position.
void DrawMenuCursor();
