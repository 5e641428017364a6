/*
 * Stores the toolbar bitmaps and the program icon as rows of text, one character per pixel, and
 * lists them in two constant tables with their ids and sizes. Nothing is decoded here:
 * PictureIndexes and ExpandPicture turn the rows into palette indexes or pixels when asked.
 * BuildImageTables walks both lists to fill what is registered with the platform, while
 * FindToolbarPicture looks up a single toolbar entry by id. The tables are static, so the lists
 * and pointers handed out stay valid for the whole run.
 */
#include "resources/program_pictures.h"

#include "resources/resource_ids.h"

namespace {

// A white page with its top right corner folded. The 7s around it are the light grey that the
// toolbar shows as the button face. The fourth row reads as 3 background pixels, a black edge, 5
// white, the black fold line, 1 white, the black edge and 4 background, 16 in all. The compiler
// rejects a seventeenth row, but a missing one becomes a null pointer and a row of the wrong
// length goes unnoticed until PictureIndexes refuses the picture, which then is left out of the
// registered images.
const char* const NEW_ROWS[16] = {
    "7777777777777777",
    "7770000000777777",
    "7770FFFFF0077777",
    "7770FFFFF0F07777",
    "7770FFFFF0000777",
    "7770FFFFFFFF0777",
    "7770FFFFFFFF0777",
    "7770FFFFFFFF0777",
    "7770FFFFFFFF0777",
    "7770FFFFFFFF0777",
    "7770FFFFFFFF0777",
    "7770FFFFFFFF0777",
    "7770FFFFFFFF0777",
    "7770FFFFFFFF0777",
    "7770000000000777",
    "7777777777777777",
};

// The back of the folder in dark yellow, its front flap tilted open in yellow.
const char* const OPEN_ROWS[16] = {
    "7777777777777777",
    "7777777777777777",
    "7000007777777777",
    "0333330777777777",
    "0333333000000777",
    "0333333333330777",
    "0333333333330777",
    "0333000000000000",
    "0330BBBBBBBBBB07",
    "0330BBBBBBBBB077",
    "030BBBBBBBBBB077",
    "030BBBBBBBBB0777",
    "00BBBBBBBBBB0777",
    "0000000000007777",
    "7777777777777777",
    "7777777777777777",
};

// A dark blue disk with its white shutter (and the slot in it) at the top and a label below.
const char* const SAVE_ROWS[16] = {
    "7777777777777777",
    "7000000000000007",
    "7044FFFFF44F4407",
    "7044FFFFF44F4407",
    "7044FFFFF44F4407",
    "7044FFFFFFFF4407",
    "7044444444444407",
    "7044444444444407",
    "704FFFFFFFFFF407",
    "704F88888888F407",
    "704FFFFFFFFFF407",
    "704F88888888F407",
    "704FFFFFFFFFF407",
    "704FFFFFFFFFF407",
    "7000000000000007",
    "7777777777777777",
};

// A loudspeaker, magnet and cone, in front of a written page: sound into a file.
const char* const OUTPUT_ROWS[16] = {
    "7777777777777777",
    "7777770000000007",
    "77777700FFFFFF07",
    "77777700FFFFFF07",
    "77777080F8888F07",
    "77770880FFFFFF07",
    "70008880F8888F07",
    "70808880FFFFFF07",
    "70808880F8888F07",
    "70008880FFFFFF07",
    "77770880F8888F07",
    "77777080FFFFFF07",
    "77777700F8888F07",
    "77777700FFFFFF07",
    "7777770000000007",
    "7777777777777777",
};

// Two triangles pointing at each other: the view shrinks.
const char* const ZOOM_OUT_ROWS[16] = {
    "7777777777777777",
    "7777777777777777",
    "7777777777777777",
    "7707777777777077",
    "7700777777770077",
    "7700077777700077",
    "7700007777000077",
    "7700000770000077",
    "7700007777000077",
    "7700077777700077",
    "7700777777770077",
    "7707777777777077",
    "7777777777777777",
    "7777777777777777",
    "7777777777777777",
    "7777777777777777",
};

// Two triangles pointing away from each other: the view grows.
const char* const ZOOM_IN_ROWS[16] = {
    "7777777777777777",
    "7777777777777777",
    "7777777777777777",
    "7777770770777777",
    "7777700770077777",
    "7777000770007777",
    "7770000770000777",
    "7700000770000077",
    "7770000770000777",
    "7777000770007777",
    "7777700770077777",
    "7777770770777777",
    "7777777777777777",
    "7777777777777777",
    "7777777777777777",
    "7777777777777777",
};

// The icon: a waveform running between two clips.
const char* const ICON16_ROWS[16] = {
    "................",
    "................",
    "0000...2....0000",
    "0CC0...2.2..0CC0",
    "0CC0..22.2..0CC0",
    "0CC0..2222..0CC0",
    "0CC0.222222.0CC0",
    "0CC0222222220CC0",
    "0CC0222222220CC0",
    "0CC0.222222.0CC0",
    "0CC0..2222..0CC0",
    "0CC0..22.2..0CC0",
    "0CC0...2.2..0CC0",
    "0000...2....0000",
    "................",
    "................",
};

// Drawn separately for this size rather than scaled up from the small icon, so a change of design
// has to be made in both. The extra room gives each blue clip a cyan line along its top. The
// waveform is widest in the two middle rows, where its 14 pixels touch both clips. The dots are
// transparent, unlike the 7s of the toolbar pictures.
const char* const ICON32_ROWS[32] = {
    "................................",
    "................................",
    "................................",
    "................2...............",
    ".............2..2...............",
    ".............2..2.2.............",
    ".00000000....2.22.2....00000000.",
    ".0EEEEEE0...22.22.2....0EEEEEE0.",
    ".0CCCCCC0...22.2222....0CCCCCC0.",
    ".0CCCCCC0...2222222.2..0CCCCCC0.",
    ".0CCCCCC0..22222222.2..0CCCCCC0.",
    ".0CCCCCC0..2222222222..0CCCCCC0.",
    ".0CCCCCC0..2222222222..0CCCCCC0.",
    ".0CCCCCC0.222222222222.0CCCCCC0.",
    ".0CCCCCC0.222222222222.0CCCCCC0.",
    ".0CCCCCC0222222222222220CCCCCC0.",
    ".0CCCCCC0222222222222220CCCCCC0.",
    ".0CCCCCC0.222222222222.0CCCCCC0.",
    ".0CCCCCC0.222222222222.0CCCCCC0.",
    ".0CCCCCC0..2222222222..0CCCCCC0.",
    ".0CCCCCC0..2222222222..0CCCCCC0.",
    ".0CCCCCC0..22222222.2..0CCCCCC0.",
    ".0CCCCCC0...2222222.2..0CCCCCC0.",
    ".0CCCCCC0...22.2222....0CCCCCC0.",
    ".0CCCCCC0...22.22.2....0CCCCCC0.",
    ".00000000....2.22.2....00000000.",
    ".............2..2.2.............",
    ".............2..2...............",
    "................2...............",
    "................................",
    "................................",
    "................................",
};

// A dark green triangle pointing right.
const char* const PLAY_ROWS[16] = {
    "7777777777777777",
    "7777777777777777",
    "7777077777777777",
    "7777007777777777",
    "7777020777777777",
    "7777022077777777",
    "7777022207777777",
    "7777022220777777",
    "7777022220777777",
    "7777022207777777",
    "7777022077777777",
    "7777020777777777",
    "7777007777777777",
    "7777077777777777",
    "7777777777777777",
    "7777777777777777",
};

// A dark red square.
const char* const STOP_ROWS[16] = {
    "7777777777777777",
    "7777777777777777",
    "7777777777777777",
    "7770000000000777",
    "7770111111110777",
    "7770111111110777",
    "7770111111110777",
    "7770111111110777",
    "7770111111110777",
    "7770111111110777",
    "7770111111110777",
    "7770111111110777",
    "7770000000000777",
    "7777777777777777",
    "7777777777777777",
    "7777777777777777",
};

// The stated width and height must agree with the row array: the pointer carries no length, so a
// height above 16 would read past the end. Ids must be unique, since FindToolbarPicture stops at
// the first match. The order has no effect on that lookup.
const PALETTE_PICTURE TOOLBAR_PICTURES[] = {
    {BITMAP_ZOOM_IN, 16, 16, ZOOM_IN_ROWS},
    {BITMAP_ZOOM_OUT, 16, 16, ZOOM_OUT_ROWS},
    {BITMAP_SAVE, 16, 16, SAVE_ROWS},
    {BITMAP_OPEN, 16, 16, OPEN_ROWS},
    {BITMAP_OUTPUT, 16, 16, OUTPUT_ROWS},
    {BITMAP_NEW, 16, 16, NEW_ROWS},
    {BITMAP_PLAY, 16, 16, PLAY_ROWS},
    {BITMAP_STOP, 16, 16, STOP_ROWS},
};

// Both entries carry the same id because they are two sizes of one icon; BuildImageTables collects
// them into a single icon resource. An id alone therefore cannot tell them apart, only the size
// can.
const PALETTE_PICTURE ICON_PICTURES[] = {
    {ICON_PROGRAM, 16, 16, ICON16_ROWS},
    {ICON_PROGRAM, 32, 32, ICON32_ROWS},
};

}  // namespace

// Gives access to the table without copying it, in the order written above. BuildImageTables
// relies on the count to size its storage before it takes pointers into it.
RESOURCE_LIST<PALETTE_PICTURE> ToolbarPictures()
{
    // Dividing the sizes gives the number of entries, 8 at present, at compile time, so a new
    // entry is counted by itself. This works only because the name still refers to the array here,
    // not to a pointer.
    return {TOOLBAR_PICTURES, sizeof TOOLBAR_PICTURES / sizeof TOOLBAR_PICTURES[0]};
}

// Kept apart from the toolbar list because these entries end up as images of one icon, while each
// toolbar entry becomes a bitmap of its own.
RESOURCE_LIST<PALETTE_PICTURE> ProgramIconPictures()
{
    // Comes to 2, one entry for each size drawn.
    return {ICON_PICTURES, sizeof ICON_PICTURES / sizeof ICON_PICTURES[0]};
}

// Searches from the front, which is cheap for so short a table. The result points into the static
// table, so the caller must not free it and may keep it.
const PALETTE_PICTURE* FindToolbarPicture(int id)
{
    // The loop variable has to be a reference: with a copy, the address returned below would be
    // that of a local that is gone after the return.
    for (const PALETTE_PICTURE& p : ToolbarPictures())
        if (p.id == id)
            return &p;
    // Reached for an id with no toolbar entry. The icon's pictures are not searched, so callers
    // must check for null before using the result.
    return nullptr;
}
