// Paths, bits, character count and the open/save dialogs.
#pragma once

#include <cstddef>

#include "platform/message.h"

bool MakeRelativePath(char* path);  // path: 260-byte buffer
// Works in place; unchanged without a backslash.
void StripDirectory(char* path);
bool ChangeExtension(char* out, const char* in, const char* ext);  // out: 260 bytes
// Gives the extension without its dot; false when it does not fit.
bool GetExtension(char* out, size_t outSize, const char* in);
bool InsertNumberSuffix(char* out, const char* in, int a, int b);  // out: 260 bytes
int GetBitIndex(int value);
int GetPowerOfTwo(int n);
int GetBitMask(int n);
int CountMbcsChars(const char* text);

// path: 260 bytes, cleared before the dialog opens.
bool ShowOpenDialog(plat::Window* owner, char* path, const char* initialDir, const char* title,
                    const char* filter, const char* defExt);
// path: 260 bytes; nonzero keepPath proposes its present text as the name.
bool ShowSaveDialog(plat::Window* owner, char* path, const char* initialDir, const char* title,
                    const char* filter, const char* defExt, int keepPath);
