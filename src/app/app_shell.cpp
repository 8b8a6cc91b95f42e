#include "app/app_shell.h"

int WinMain() { return 0; }
