/*
 * Sets a view's position and zoom to defaults and converts the record to and from its 40 file
 * bytes; writer and reader must keep identical offsets.
 */
#include "model/view_scale.h"

#include "wave/byte_order.h"

void ResetViewScale(VIEW_SCALE* view)
{
    if (!view) return;
    *view = VIEW_SCALE();
    // Has to follow the assignment above, which leaves scale at 0.
    view->scale = VIEW_SCALE_DEFAULT;
}

void PutViewScale(uint8_t* bytes, const VIEW_SCALE& view)
{
    PutI32LE(bytes + 0, view.top_row);
    PutI32LE(bytes + 4, view.reserved);
    PutI32LE(bytes + 8, view.left_ms);
    // Starts at 12, straight after three 4-byte fields; a compiler may pad the struct here, the
    // file does not.
    PutF64LE(bytes + 12, view.scale);
    PutF64LE(bytes + 20, view.saved_scale);
    PutU32LE(bytes + 28, view.length_ms);
    PutI32LE(bytes + 32, view.hscroll_ms);
    PutI32LE(bytes + 36, view.vscroll_step);
}

VIEW_SCALE GetViewScale(const uint8_t* bytes)
{
    VIEW_SCALE view;
    view.top_row = GetI32LE(bytes + 0);
    view.reserved = GetI32LE(bytes + 4);
    view.left_ms = GetI32LE(bytes + 8);
    view.scale = GetF64LE(bytes + 12);
    view.saved_scale = GetF64LE(bytes + 20);
    view.length_ms = GetU32LE(bytes + 28);
    view.hscroll_ms = GetI32LE(bytes + 32);
    view.vscroll_step = GetI32LE(bytes + 36);
    // The last field ends at 36 + 4 = 40, so bytes must hold VIEW_SCALE_BYTES.
    return view;
}
