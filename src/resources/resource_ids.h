#pragma once
// The numbers of the program's resources: commands, menus, accelerators, dialogs and their
// controls, bitmaps and the icon. Plain integers, so that the windows, the resource tables and the
// tests share one set of names without pulling in the platform layer.

// ---- Commands ----
// Every menu item, accelerator and toolbar button sends one of these as the low word of
// WM_COMMAND's wParam. The status-bar help of a command is the string of the same number.
constexpr int COMMAND_FIRST = 55530;
constexpr int COMMAND_LAST = 55574;

// Menu 2000, "ﾌｧｲﾙ(&F)"
constexpr int ID_FILE_NEW = 55561;
constexpr int ID_FILE_OPEN = 55560;
constexpr int ID_FILE_SAVE = 55570;
constexpr int ID_FILE_SAVE_AS = 55556;
constexpr int ID_FILE_OUTPUT = 55542;  // the WAVE output dialog
constexpr int ID_FILE_SETTINGS = 55572;
constexpr int ID_FILE_EXIT = 55541;

// Menu 2000, "ﾌｧｲﾙ(&F)": the recently used projects, shown before the exit item, newest first.
constexpr int ID_FILE_RECENT_FIRST = 56300;
constexpr int ID_FILE_RECENT_LAST = 56307;

// Menu 2000, "演奏(&P)", and the toolbar's play and stop buttons: hearing the arrangement from the
// output pane's play cursor. Beyond COMMAND_LAST, as undo and redo are.
constexpr int ID_PLAY_TOGGLE = 56000;  // Space: plays from the cursor (the range once), or stops
constexpr int ID_PLAY_LOOP = 56001;    // Shift+Space: the range (or cursor to end) over and over
constexpr int ID_PLAY_HOME = 56002;    // Home: the cursor to 0
constexpr int ID_PLAY_END = 56003;     // End: the cursor to the end of the latest clip
constexpr int ID_PLAY_START = 56004;   // toolbar: plays unless already playing
constexpr int ID_PLAY_STOP = 56005;    // toolbar: stops
constexpr int ID_PLAY_FIRST = 56000;
constexpr int ID_PLAY_LAST = 56099;

// Menu 2000, "編集(&E)": undo and redo of the arrangement. Beyond COMMAND_LAST, so that no number
// the other menus and keys send changes its meaning.
constexpr int ID_EDIT_UNDO = 55575;
constexpr int ID_EDIT_REDO = 55576;

// Menu 2000, "編集(&E)": the clips selected in the output window; the clipboard is the program's.
constexpr int ID_EDIT_CUT = 56100;
constexpr int ID_EDIT_COPY = 56101;
constexpr int ID_EDIT_PASTE = 56102;       // at the play cursor, on the selection's track
constexpr int ID_EDIT_DELETE = 56103;
constexpr int ID_EDIT_SELECT_ALL = 56104;  // every clip
// Menu 2000, "表示(&V)": snapping of moved edges (checked when on), the output pane zoomed to the
// selected clips.
constexpr int ID_VIEW_SNAP = 56105;
constexpr int ID_VIEW_ZOOM_SELECTION = 56106;
// Menu 2001: cut the clip under the popup point in two there.
constexpr int ID_CLIP_SPLIT = 56107;
constexpr int CLIP_EDIT_FIRST = 56100;  // the numbers above
constexpr int CLIP_EDIT_LAST = 56107;

// Menu 2000, "表示(&V)", and the two show-all commands
constexpr int ID_VIEW_OUTPUT_ZOOM_OUT = 55551;
constexpr int ID_VIEW_OUTPUT_ZOOM_IN = 55546;
constexpr int ID_VIEW_INPUT_ZOOM_OUT = 55549;
constexpr int ID_VIEW_INPUT_ZOOM_IN = 55552;
constexpr int ID_VIEW_OUTPUT_SHOW_ALL = 55550;
constexpr int ID_VIEW_INPUT_SHOW_ALL = 55548;

// Menu 2000, "ﾍﾙﾌﾟ(&H)"
constexpr int ID_HELP_README = 55553;
constexpr int ID_HELP_ABOUT = 55530;  // version information

// Menu 2001, the output window's popup: the clip or track under the popup point, or the whole mix
constexpr int ID_CLIP_COPY_MOVE = 55555;
constexpr int ID_CLIP_REPEAT = 55554;  // continuous copy
constexpr int ID_CLIP_DELETE = 55544;
constexpr int ID_CLIP_VOLUME = 55543;  // the clip's envelopes
constexpr int ID_TRACK_SHIFT = 55573;
constexpr int ID_TRACK_CLEAR = 55557;  // delete every clip of the track
constexpr int ID_TRACK_VOLUME = 55545;
constexpr int ID_ALL_SHIFT = 55574;
constexpr int ID_MASTER_VOLUME = 55547;

// Status-bar help of the output pane's header buttons (no command sends these numbers)
constexpr int ID_HELP_HEADER_SWAP = 56200;
constexpr int ID_HELP_HEADER_MUTE = 56201;

// Menu 2002, the input window's popup: the source row under the popup point
constexpr int ID_SOURCE_OPEN = 55537;
constexpr int ID_SOURCE_DELETE = 55539;
constexpr int ID_SOURCE_SELECT_ALL = 55540;
constexpr int ID_SOURCE_SELECT_RANGE = 55558;
constexpr int ID_SOURCE_PLAY = 55538;
// Another file for the row, its clips kept when they can be.
constexpr int ID_SOURCE_RELOCATE = 56310;

// ---- Menus and accelerators ----
constexpr int MENU_FRAME = 2000;         // the frame's menu bar
constexpr int MENU_OUTPUT_POPUP = 2001;  // shown as its first submenu
constexpr int MENU_INPUT_POPUP = 2002;   // shown as its first submenu
constexpr int ACCEL_FRAME = 2000;

// ---- Dialog templates ----
constexpr int DIALOG_ABOUT = 1000;
constexpr int DIALOG_OUTPUT = 1001;       // WAVE output
constexpr int DIALOG_CLIP_VOLUME = 1002;  // the clip's two envelopes
constexpr int DIALOG_VOLUME = 1003;       // track or master volume
constexpr int DIALOG_PLAY = 1004;
constexpr int DIALOG_REPEAT = 1007;  // continuous copy
constexpr int DIALOG_COPY_MOVE = 1008;
constexpr int DIALOG_SELECT = 1010;
constexpr int DIALOG_SETTINGS = 1012;
constexpr int DIALOG_SHIFT = 1013;

// ---- Controls ----
// Children of the frame
constexpr int IDC_STATUS_BAR = 102;
constexpr int IDC_TOOLBAR = 103;

// Dialog 1001, WAVE output
constexpr int IDC_OUTPUT_RATE = 114;  // drop-down list of the nine rates
constexpr int IDC_OUTPUT_LENGTH = 108;  // seconds
constexpr int IDC_OUTPUT_FILE = 111;
constexpr int IDC_OUTPUT_BROWSE = 112;
constexpr int IDC_OUTPUT_PLAY = 139;
constexpr int IDC_OUTPUT_CHANNELS_GROUP = 117;
constexpr int IDC_OUTPUT_MONO = 115;
constexpr int IDC_OUTPUT_STEREO = 116;
constexpr int IDC_OUTPUT_BITS_GROUP = 105;
constexpr int IDC_OUTPUT_8BIT = 106;
constexpr int IDC_OUTPUT_16BIT = 107;
constexpr int IDC_OUTPUT_PROGRESS = 118;
constexpr int IDC_OUTPUT_COUNTER = 119;  // "%d/%d" clips during a mixdown
constexpr int IDC_OUTPUT_START = 113;

// Dialog 1002, the clip's envelopes
constexpr int IDC_CLIP_VOLUME_PANEL = 120;  // hidden; its width is the control panel's
constexpr int IDC_CLIP_VOLUME_RESET_UPPER = 123;
constexpr int IDC_CLIP_VOLUME_COPY_DOWN = 126;
constexpr int IDC_CLIP_VOLUME_RESET_LOWER = 121;
constexpr int IDC_CLIP_VOLUME_COPY_UP = 127;
constexpr int IDC_CLIP_VOLUME_RANGE = 132;
constexpr int IDC_CLIP_VOLUME_LINK = 124;      // hidden, never read
constexpr int IDC_CLIP_VOLUME_RESERVED = 122;  // hidden slider of the clip's reserved value
constexpr int IDC_CLIP_VOLUME_RANGE_VALUE = 56212;  // the range slider's value, under it

// Dialog 1003, track or master volume
constexpr int IDC_VOLUME_CH0 = 129;
constexpr int IDC_VOLUME_CH1 = 130;
constexpr int IDC_VOLUME_RESERVED = 131;  // hidden slider of the third volume value
constexpr int IDC_VOLUME_CH0_VALUE = 56210;  // the sliders' values, beside them
constexpr int IDC_VOLUME_CH1_VALUE = 56211;

// Dialog 1004, play
constexpr int IDC_PLAY_POSITION = 133;  // trackbar, a step a pixel of its width
constexpr int IDC_PLAY_BUTTON = 134;
constexpr int IDC_PLAY_LENGTH = 135;
constexpr int IDC_PLAY_RATE = 136;
constexpr int IDC_PLAY_CHANNELS = 137;
constexpr int IDC_PLAY_BITS = 138;
constexpr int IDC_PLAY_TIME = 56010;  // "0:12.345 / 1:00.000", the position and the length

// Dialog 1007, continuous copy
constexpr int IDC_REPEAT_COUNT = 140;
constexpr int IDC_REPEAT_INTERVAL = 141;  // seconds

// Dialog 1008, copy/move
constexpr int IDC_COPY_TRACK = 142;
constexpr int IDC_COPY_POSITION = 143;  // seconds
constexpr int IDC_COPY_MOVE = 145;      // check box: move instead of copy

// Dialog 1010, select
constexpr int IDC_SELECT_FROM = 146;  // seconds
constexpr int IDC_SELECT_TO = 147;    // seconds

// Dialog 1012, settings; the swatch ids are not consecutive
constexpr int IDC_SETTINGS_INTERVAL = 152;  // seconds
constexpr int IDC_SETTINGS_CONFIRM = 158;
constexpr int IDC_SETTINGS_SWATCH0 = 159;  // data colour
constexpr int IDC_SETTINGS_SWATCH1 = 170;  // data background
constexpr int IDC_SETTINGS_SWATCH2 = 171;  // track
constexpr int IDC_SETTINGS_SWATCH3 = 172;  // selection
constexpr int IDC_SETTINGS_HQ_RESAMPLE = 56400;  // check box: clips at other rates through libsoxr

// Dialog 1013, data shift
constexpr int IDC_SHIFT_INFO = 173;
constexpr int IDC_SHIFT_VALUE = 174;  // seconds
constexpr int IDC_SHIFT_BY_POSITION = 175;
constexpr int IDC_SHIFT_BY_AMOUNT = 176;
constexpr int IDC_SHIFT_METHOD_GROUP = 177;

// ---- Pictures ----
// Toolbar bitmaps, 16 x 16 in the standard 16-colour palette
constexpr int BITMAP_ZOOM_IN = 3002;   // two triangles pointing away from each other
constexpr int BITMAP_ZOOM_OUT = 3003;  // two triangles pointing at each other
constexpr int BITMAP_SAVE = 3004;
constexpr int BITMAP_OPEN = 3005;
constexpr int BITMAP_OUTPUT = 3007;
constexpr int BITMAP_NEW = 3008;
constexpr int BITMAP_PLAY = 3009;  // a triangle pointing right
constexpr int BITMAP_STOP = 3010;  // a square

constexpr int ICON_PROGRAM = 3503;
