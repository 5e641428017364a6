#pragma once
// The program's own pictures: the toolbar bitmaps and the program icon, as palette pictures.
#include "resources/palette_picture.h"
#include "resources/resource_list.h"

// Bitmaps 3002, 3003, 3004, 3005, 3007 and 3008: 16 x 16, light-grey background, no transparency.
RESOURCE_LIST<PALETTE_PICTURE> ToolbarPictures();

// Icon 3503 in each of its sizes, smallest first (16 x 16, then 32 x 32); transparent outside the
// drawing.
RESOURCE_LIST<PALETTE_PICTURE> ProgramIconPictures();

// The toolbar bitmap with that number, or nullptr.
const PALETTE_PICTURE* FindToolbarPicture(int id);
