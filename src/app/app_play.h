#pragma once
// Hearing the arrangement from the output pane's play cursor: the play menu's commands, the
// toolbar's play and stop buttons, and the timer that follows the sound.
#include <cstdint>

#include "platform/windows.h"

class CLMainWindow;

// How often the output window's timer ticks while a play lasts.
constexpr UINT PLAY_TIMER_MS = 30;

bool IsPlayCommand(UINT command);
// ID_PLAY_TOGGLE, ID_PLAY_LOOP, ID_PLAY_HOME, ID_PLAY_END, ID_PLAY_START, ID_PLAY_STOP.
void RunPlayCommand(CLMainWindow* main, UINT command);
// A play under way stops, the cursor back where it began (before a render, an open, a new
// project, the end of the program).
void StopPlay(CLMainWindow* main);
// The timer's tick: edits taken in, the mix kept ahead, the cursor moved with what is heard.
void PlayTick(CLMainWindow* main);
bool IsPlaying();

// The texts the play shows.
extern const char PLAY_STATUS_FORMAT[];    // "演奏中 %d:%02d.%03d"
extern const char REFUSE_PLAY_NO_OUTPUT[];  // "音声出力を開始できません"
