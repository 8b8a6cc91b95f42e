#include "app/app_shell.h"

int main() { return WinMain(); }
