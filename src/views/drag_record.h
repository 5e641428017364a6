#pragma once
// The state of one drag in the output window. The input window fills one to hand its selected
// range over (kind 2) and sends its address with WM_USER; the output window copies the 39 bytes
// into its own record, so both sides share this one layout, fields packed without gaps. A zeroed
// record means no drag.
#include <cstdint>

constexpr int32_t DRAG_KIND_CLIP = 1;   // a clip of the output window is moved or copied
constexpr int32_t DRAG_KIND_RANGE = 2;  // a range of a source becomes a new clip

#pragma pack(push, 1)
struct DRAG_RECORD {
    uint8_t dragging = 0;      // a drag is under way
    int32_t kind = 0;          // DRAG_KIND_CLIP or DRAG_KIND_RANGE
    int32_t origin_track = 0;  // kind 1: track of the dragged clip
    int32_t origin_clip = 0;   // kind 1: its index in that track's clip list
    uint8_t copy = 0;          // Ctrl was down when the drag began: copy instead of move
    int32_t source = 0;        // source slot (input window row) of the data
    int32_t first_frame = 0;   // first frame of the data within the source
    int32_t length = 0;        // frames
    int32_t grab_x = 0;        // the clip's left edge minus the pointer's x when the drag began (<= 0)
    int32_t grab_y = 0;        // kind 2 from the input window: 1 + the range's frame under the pointer
                               // (0: not known, the outline is centred on the pointer); else unused
    int32_t width = 0;         // the clip's width in pixels at the current zoom
    uint8_t visible = 0;       // the outline may be drawn and the drop may happen
};
#pragma pack(pop)

constexpr int DRAG_RECORD_BYTES = 39;
static_assert(sizeof(DRAG_RECORD) == DRAG_RECORD_BYTES, "the input window hands over exactly these bytes");
