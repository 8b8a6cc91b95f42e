/*
 * Writes one fixed line to the debug log, only while logging is enabled.
 */
#include "base/guarded_access.h"

#include "base/diagnostics.h"

void LogOutOfRange() {
  if (!g_LogEnabled) return;
  DebugLog("||||||||||||||||||||||| 配列外参照 |||||||||||||||||||||||");
}
