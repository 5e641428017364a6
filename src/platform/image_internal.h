#pragma once
// Platform-internal: the pictures behind bitmap resources and icon handles, for the toolbar, the
// window icon and the dialogs' icon statics.
#include <QIcon>
#include <QImage>

#include "platform/image_resources.h"

namespace layer {
// The bitmap resource as RGB32 pixels; false when the instance has no bitmap of that number.
bool BitmapResourceImage(HINSTANCE instance, WORD id, QImage* out);
// The icon's images as a Qt icon; a null icon for a stale or NULL handle.
QIcon QtIconOf(HICON icon);
// The icon's image nearest to size x size (ARGB32, transparent where the icon is); false when stale.
bool IconImage(HICON icon, int size, QImage* out);
}  // namespace layer
