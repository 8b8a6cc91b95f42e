// The program's entry.
#pragma once

int WinMain();
