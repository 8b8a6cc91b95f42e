/*
 * Defines the shared play state with its values at program start.
 */
#include "game/play_state.h"

int32_t g_PlayMode = PLAYMODE_NORMAL;
int32_t g_TestPlay = 0;
char g_PlayStagePath[260] = {};
GameProgress g_Progress;
