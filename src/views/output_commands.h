#pragma once
// The commands of the output window's popup menu: copying, moving, repeating and deleting the clip
// under the popup point, shifting the clips of one track or of the whole project in time, deleting
// every clip of a track, and opening the track, clip and master volume dialogs. They act on the
// program's project and set its modified flag when they change it.
#include <cstdint>

class TRACK_DATA_CLASS;

// Length in whole milliseconds of clip `clip` of `track`: trunc(length × 1000 / rate) with its
// source's sample rate. 0 for indexes out of range, a source that is not a slot, or a rate that is
// not positive.
int32_t ClipLengthMs(const TRACK_DATA_CLASS& model, int32_t track, int32_t clip);

// Whether a new clip may occupy a .. b milliseconds of the track. Each other clip, from s = pos_ms
// to e = s + ClipLengthMs, refuses the span when a <= s < b, a <= e < b or s <= a < e: a new clip
// may end exactly where another begins, but must begin at least 1 ms after another ends.
// The clip (skip_track, skip_clip) is left out when skip_track >= 0 and equals the track.
// False for a track out of range.
bool IsSpanFree(const TRACK_DATA_CLASS& model, int32_t track, int64_t a, int64_t b, int32_t skip_track,
                int32_t skip_clip);

// The shortest interval, in seconds, that continuous copy accepts for a clip of `length` frames at
// `rate`: its length raised to the next whole hundredth of a second, worked out in integers so that
// a length of whole hundredths stays as it is (1.10 s gives 1.10, not 1.11). 0 for a rate that is
// not positive.
double MinimumRepeatInterval(uint32_t length, int64_t rate);

// An interval typed in seconds as a step in whole milliseconds: ceil(seconds × 1000), except that a
// product within a millionth of a millisecond of a whole number is taken as that number, so that
// "2.007" gives 2007 and not 2008. 0 for a value that is not positive (or NaN); at most 10^15.
int64_t IntervalSecondsToMs(double seconds);

// Installs the handlers of the nine popup commands (55555, 55554, 55544, 55543, 55573, 55557, 55545,
// 55574, 55547) in the output window (CLWindow1::SetCommandHandler). The program calls it once at
// start-up; calling it again changes nothing.
void InstallOutputCommands();
