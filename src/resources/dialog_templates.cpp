/*
 * Holds the dialogs as constant tables and hands them to the platform layer. Each dialog has an
 * array of controls giving class, text, id, x, y, width, height and style, and DIALOGS pairs that
 * array with the dialog's own id, style, size, title and font. ProgramDialogs returns the DIALOGS
 * table for reading, and RegisterDialogTemplates registers the same rows under a module instance,
 * so both work from one source. The order inside an array matters: by the Win32 dialog rules it
 * sets the Tab order and decides which radio buttons belong together. The tables have static
 * storage, so pointers to them stay good for the whole run.
 */
#include "resources/dialog_templates.h"

#include "app/version.h"
#include "platform/windlg.h"
#include "resources/resource_ids.h"

namespace {

// The base for every row of DIALOGS, directly or through the volume styles below. DS_SETFONT
// announces that the template carries a font, so it belongs together with the DIALOG_POINTS and
// DIALOG_FACE columns. WS_SYSMENU gives the caption its close box.
constexpr DWORD DIALOG_STYLE = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
// The letters and the space are full-width characters and part of the font's name, so retyping
// them in ASCII would name another font. The font also sets the scale: a horizontal dialog unit is
// a quarter of its average character width, a vertical one an eighth of its character height. A
// label 8 units high thus holds one line of text, and a 40 x 14 button is ten average characters
// wide. Another face or size would therefore stretch or shrink all the layouts, not just their
// text.
constexpr const char* DIALOG_FACE = "ＭＳ Ｐゴシック";
// In points, not dialog units. Changing it rescales the dialogs, since their units are measured
// from the font.
constexpr int DIALOG_POINTS = 9;

// For buttons that are reached with Tab but not drawn as the default. The volume dialogs use it
// even for OK, and so does the output dialog for its close button, which carries IDOK.
constexpr DWORD PUSH = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
// The parameter dialogs' OK: Enter means OK there in any case; this only shows it.
constexpr DWORD DEFAULT_PUSH = WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON;
// SS_NOPREFIX shows an "&" as it stands instead of turning it into an underlined mnemonic. That
// matters for the labels with empty text here, such as IDC_PLAY_LENGTH, whose contents come from
// outside these tables. There is no WS_TABSTOP, so Tab passes labels by.
constexpr DWORD LABEL = WS_VISIBLE | SS_LEFT | SS_NOPREFIX;
// Leaving out WS_VISIBLE is the whole point: the control is created and has a rectangle that can
// be read, but nothing is drawn. Items with this style serve as position or size marks, so their
// coordinates count although the user never sees them.
constexpr DWORD HIDDEN_LABEL = SS_LEFT;
// ES_AUTOHSCROLL lets the text run on past the right edge of the box. Without it typing would stop
// once the box is full, which would cut off long paths in IDC_OUTPUT_FILE.
constexpr DWORD EDIT = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_LEFT | ES_AUTOHSCROLL;
// The automatic kind flips its own check mark when clicked, so the dialog's code need not do so
// and can simply read the state.
constexpr DWORD CHECK = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
// Only a frame with a caption. It does not own the controls drawn inside it: they are siblings
// placed by coordinates, and the radio buttons are grouped by WS_GROUP, not by this frame. Moving
// a box therefore means moving its contents too.
constexpr DWORD GROUP_BOX = WS_VISIBLE | BS_GROUPBOX;
// An automatic radio button clears only the others of its group, which runs from a WS_GROUP
// control to the next one: the first radio of a group and the control after the group carry it.
constexpr DWORD FIRST_RADIO = WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON;
// For the later buttons of a group, which must follow their FIRST_RADIO in the array with no
// WS_GROUP item between them. It has no tab stop because the arrow keys move within a group, while
// Tab enters and leaves it. In OUTPUT_ITEMS, "1 ch" is a FIRST_RADIO and "2 ch" a RADIO, so
// choosing one clears the other.
constexpr DWORD RADIO = WS_VISIBLE | BS_AUTORADIOBUTTON;
// Combined with the normal style of whichever control comes next after a group. In OUTPUT_ITEMS it
// is the frame of the bit-depth buttons, which ends the channel group; in SHIFT_ITEMS it is the
// label after the two method buttons. When inserting a control right after the last radio button,
// move this flag to the new one, or that control joins the group.
constexpr DWORD AFTER_GROUP = WS_GROUP;
// The volume dialogs' sliders: vertical, ticks on both sides, minimum at the top.
constexpr DWORD VERTICAL_SLIDER = WS_VISIBLE | WS_TABSTOP | TBS_VERT | TBS_BOTH | TBS_AUTOTICKS;
// Centres the text within the item's width, so a caption lines up with a slider only if their
// middles agree. In VOLUME_ITEMS the ch0 slider spans x 4 to 28 and its caption 8 to 24, both
// centred on 16.
constexpr DWORD CENTRED_LABEL = WS_VISIBLE | SS_CENTER | SS_NOPREFIX;
// Draws a vertical etched line along the control's edge, so the items using it are 1 unit wide and
// only their height shows.
constexpr DWORD ETCHED_LINE = WS_VISIBLE | SS_ETCHEDVERT;
// The volume dialogs open centred on the pointer; the envelope dialog can be resized.
constexpr DWORD VOLUME_DIALOG_STYLE = DIALOG_STYLE | DS_CENTERMOUSE;
// Builds on the volume style, so this dialog opens at the pointer as well; WS_THICKFRAME adds the
// border that can be dragged.
constexpr DWORD CLIP_VOLUME_DIALOG_STYLE = VOLUME_DIALOG_STYLE | WS_THICKFRAME;

// Takes the array by reference so that the compiler deduces its length, 4 for ABOUT_ITEMS. Adding
// or removing a control thus updates the count in DIALOGS by itself. A pointer does not match the
// parameter and fails to compile, where a sizeof division would give a wrong number.
template <typename T, size_t N>
constexpr size_t CountOf(const T (&)[N])
{
    return N;
}

// 1000, version information.
const DIALOG_ITEM_RESOURCE ABOUT_ITEMS[] = {
    {WC_BUTTON, "OK", IDOK, 156, 8, 40, 14, DEFAULT_PUSH, 0},
    {WC_STATIC, "Sonabind", IDC_STATIC_TEXT, 44, 12, 60, 8, LABEL, 0},
    {WC_STATIC, "Version " SONABIND_VERSION, IDC_STATIC_TEXT, 44, 28, 60, 8, LABEL, 0},
    {WC_STATIC, "#3503", IDC_STATIC_TEXT, 8, 12, 20, 20, WS_VISIBLE | SS_ICON, 0},
};
// "#3503" is the Win32 way to name a resource by number inside a text, and for an SS_ICON static
// the text names the icon to show. The string cannot follow the constant, so a changed
// ICON_PROGRAM stops the build here until the text is changed too.
static_assert(ICON_PROGRAM == 3503, "the about box's icon item names the program icon");

// 1001, WAVE output.
const DIALOG_ITEM_RESOURCE OUTPUT_ITEMS[] = {
    {WC_STATIC, "ｻﾝﾌﾟﾘﾝｸﾞ周波数 [Hz]", IDC_STATIC_TEXT, 5, 4, 76, 8, LABEL, 0},
    {WC_COMBOBOX, "", IDC_OUTPUT_RATE, 4, 12, 94, 72, WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0},
    {WC_STATIC, "ﾃﾞｰﾀ長 [s]", IDC_STATIC_TEXT, 5, 28, 60, 8, LABEL, 0},
    {WC_EDIT, "", IDC_OUTPUT_LENGTH, 4, 36, 94, 12, EDIT, 0},
    {WC_STATIC, "ﾌｧｲﾙ名", IDC_STATIC_TEXT, 5, 52, 60, 8, LABEL, 0},
    {WC_EDIT, "", IDC_OUTPUT_FILE, 4, 60, 196, 12, EDIT, 0},
    {WC_BUTTON, "参照...", IDC_OUTPUT_BROWSE, 149, 76, 25, 14, PUSH, 0},
    {WC_BUTTON, "演奏...", IDC_OUTPUT_PLAY, 176, 76, 25, 14, PUSH, 0},
    {WC_STATIC, "", IDC_OUTPUT_COUNTER, 5, 93, 60, 8, LABEL, 0},
    {PROGRESS_CLASS, "", IDC_OUTPUT_PROGRESS, 4, 101, 104, 14, WS_VISIBLE | WS_BORDER, 0},
    {WC_BUTTON, "出力開始", IDC_OUTPUT_START, 117, 102, 40, 14, PUSH, 0},
    {WC_BUTTON, "閉じる", IDOK, 161, 102, 40, 14, PUSH, 0},
    {WC_BUTTON, "ﾁｬﾝﾈﾙ数", IDC_OUTPUT_CHANNELS_GROUP, 104, 8, 40, 40, GROUP_BOX, 0},
    {WC_BUTTON, "1 ch", IDC_OUTPUT_MONO, 108, 20, 32, 12, FIRST_RADIO, 0},
    {WC_BUTTON, "2 ch", IDC_OUTPUT_STEREO, 108, 32, 32, 12, RADIO, 0},
    {WC_BUTTON, "量子化ﾋﾞｯﾄ数", IDC_OUTPUT_BITS_GROUP, 148, 8, 52, 40, GROUP_BOX | AFTER_GROUP, 0},
    {WC_BUTTON, "8 bit", IDC_OUTPUT_8BIT, 156, 20, 32, 12, FIRST_RADIO, 0},
    {WC_BUTTON, "16 bit", IDC_OUTPUT_16BIT, 156, 32, 32, 12, RADIO, 0},
};

// 1002, the clip's envelopes. The dialog adds its two graphs and moves every control here to
// the right edge; the hidden static 120 only gives the width of that control panel.
const DIALOG_ITEM_RESOURCE CLIP_VOLUME_ITEMS[] = {
    {WC_STATIC, "", IDC_CLIP_VOLUME_PANEL, 0, 0, 92, 148, HIDDEN_LABEL, 0},
    {WC_BUTTON, "OK", IDOK, 4, 108, 40, 14, PUSH, 0},
    {WC_BUTTON, "ｷｬﾝｾﾙ", IDCANCEL, 48, 108, 40, 14, PUSH, 0},
    {WC_BUTTON, "ﾘｾｯﾄ", IDC_CLIP_VOLUME_RESET_UPPER, 4, 8, 40, 14, PUSH, 0},
    {WC_BUTTON, "ｺﾋﾟｰ↓", IDC_CLIP_VOLUME_COPY_DOWN, 4, 24, 40, 14, PUSH, 0},
    {WC_BUTTON, "ﾘｾｯﾄ", IDC_CLIP_VOLUME_RESET_LOWER, 4, 52, 40, 14, PUSH, 0},
    {WC_BUTTON, "ｺﾋﾟｰ↑", IDC_CLIP_VOLUME_COPY_UP, 4, 68, 40, 14, PUSH, 0},
    {TRACKBAR_CLASS, "", IDC_CLIP_VOLUME_RANGE, 56, 4, 24, 80, VERTICAL_SLIDER, 0},
    {WC_STATIC, "ﾚﾝｼﾞ", IDC_STATIC_TEXT, 56, 84, 24, 8, CENTRED_LABEL, 0},
    {WC_STATIC, "", IDC_CLIP_VOLUME_RANGE_VALUE, 46, 94, 44, 8, CENTRED_LABEL, 0},
    {WC_BUTTON, "連動", IDC_CLIP_VOLUME_LINK, 112, 128, 32, 12, WS_TABSTOP | BS_AUTOCHECKBOX, 0},
    {TRACKBAR_CLASS, "", IDC_CLIP_VOLUME_RESERVED, 148, 28, 24, 80, VERTICAL_SLIDER & ~WS_VISIBLE, 0},
};

// 1003, track or master volume.
const DIALOG_ITEM_RESOURCE VOLUME_ITEMS[] = {
    {WC_BUTTON, "OK", IDOK, 76, 8, 40, 14, PUSH, 0},
    {WC_BUTTON, "ｷｬﾝｾﾙ", IDCANCEL, 76, 28, 40, 14, PUSH, 0},
    {TRACKBAR_CLASS, "", IDC_VOLUME_CH0, 4, 4, 24, 100, VERTICAL_SLIDER, 0},
    {TRACKBAR_CLASS, "", IDC_VOLUME_CH1, 40, 4, 24, 100, VERTICAL_SLIDER, 0},
    {TRACKBAR_CLASS, "", IDC_VOLUME_RESERVED, 72, 148, 48, 28, WS_TABSTOP | TBS_HORZ, 0},
    {WC_STATIC, "ch0", IDC_STATIC_TEXT, 8, 104, 16, 8, CENTRED_LABEL, 0},
    {WC_STATIC, "ch1", IDC_STATIC_TEXT, 44, 104, 16, 8, CENTRED_LABEL, 0},
    {WC_STATIC, "", IDC_STATIC_TEXT, 32, 4, 1, 108, ETCHED_LINE, 0},
    {WC_STATIC, "", IDC_STATIC_TEXT, 68, 4, 1, 108, ETCHED_LINE, 0},
    {WC_STATIC, "", IDC_VOLUME_CH0_VALUE, 71, 52, 50, 18, LABEL, 0},
    {WC_STATIC, "", IDC_VOLUME_CH1_VALUE, 71, 76, 50, 18, LABEL, 0},
};

// 1004, play.
const DIALOG_ITEM_RESOURCE PLAY_ITEMS[] = {
    {TRACKBAR_CLASS, "", IDC_PLAY_POSITION, 4, 4, 164, 20, WS_VISIBLE | WS_TABSTOP | TBS_HORZ | TBS_NOTICKS, 0},
    {WC_STATIC, "長さ", IDC_STATIC_TEXT, 8, 28, 52, 8, LABEL, 0},
    {WC_STATIC, "ｻﾝﾌﾟﾘﾝｸﾞ周波数", IDC_STATIC_TEXT, 8, 40, 52, 8, LABEL, 0},
    {WC_STATIC, "ﾁｬﾝﾈﾙ数", IDC_STATIC_TEXT, 8, 52, 52, 8, LABEL, 0},
    {WC_STATIC, "量子化ﾋﾞｯﾄ数", IDC_STATIC_TEXT, 8, 64, 52, 8, LABEL, 0},
    {WC_STATIC, "", IDC_PLAY_LENGTH, 64, 28, 100, 8, LABEL, 0},
    {WC_STATIC, "", IDC_PLAY_RATE, 64, 40, 100, 8, LABEL, 0},
    {WC_STATIC, "", IDC_PLAY_CHANNELS, 64, 52, 100, 8, LABEL, 0},
    {WC_STATIC, "", IDC_PLAY_BITS, 64, 64, 100, 8, LABEL, 0},
    {WC_STATIC, "", IDC_PLAY_TIME, 4, 85, 78, 8, LABEL, 0},
    {WC_BUTTON, "Play", IDC_PLAY_BUTTON, 83, 82, 40, 14, PUSH, 0},
    {WC_BUTTON, "閉じる", IDOK, 127, 82, 40, 14, PUSH, 0},
};

// 1007, continuous copy.
const DIALOG_ITEM_RESOURCE REPEAT_ITEMS[] = {
    {WC_BUTTON, "OK", IDOK, 28, 44, 40, 14, DEFAULT_PUSH, 0},
    {WC_BUTTON, "ｷｬﾝｾﾙ", IDCANCEL, 72, 44, 40, 14, PUSH, 0},
    {WC_EDIT, "", IDC_REPEAT_COUNT, 4, 4, 40, 12, EDIT, 0},
    {WC_EDIT, "", IDC_REPEAT_INTERVAL, 4, 20, 40, 12, EDIT, 0},
    {WC_STATIC, "ｺﾋﾟｰする回数", IDC_STATIC_TEXT, 48, 8, 60, 8, LABEL, 0},
    {WC_STATIC, "ｺﾋﾟｰする時間間隔 [s]", IDC_STATIC_TEXT, 48, 24, 68, 8, LABEL, 0},
};

// 1008, copy/move.
const DIALOG_ITEM_RESOURCE COPY_MOVE_ITEMS[] = {
    {WC_BUTTON, "OK", IDOK, 28, 56, 40, 14, DEFAULT_PUSH, 0},
    {WC_BUTTON, "ｷｬﾝｾﾙ", IDCANCEL, 72, 56, 40, 14, PUSH, 0},
    {WC_EDIT, "", IDC_COPY_TRACK, 4, 4, 40, 12, EDIT, 0},
    {WC_EDIT, "", IDC_COPY_POSITION, 4, 20, 40, 12, EDIT, 0},
    {WC_STATIC, "ｺﾋﾟｰ先ﾄﾗｯｸ番号", IDC_STATIC_TEXT, 48, 8, 56, 8, LABEL, 0},
    {WC_STATIC, "ｺﾋﾟｰ先位置 [s]", IDC_STATIC_TEXT, 48, 24, 52, 8, LABEL, 0},
    {WC_BUTTON, "移動", IDC_COPY_MOVE, 4, 36, 60, 12, CHECK, 0},
};

// 1010, select.
const DIALOG_ITEM_RESOURCE SELECT_ITEMS[] = {
    {WC_BUTTON, "OK", IDOK, 28, 28, 40, 14, DEFAULT_PUSH, 0},
    {WC_BUTTON, "ｷｬﾝｾﾙ", IDCANCEL, 72, 28, 40, 14, PUSH, 0},
    {WC_EDIT, "", IDC_SELECT_FROM, 4, 4, 40, 12, EDIT, 0},
    {WC_EDIT, "", IDC_SELECT_TO, 60, 4, 40, 12, EDIT, 0},
    {WC_STATIC, "～", IDC_STATIC_TEXT, 48, 8, 8, 8, LABEL, 0},
    {WC_STATIC, "[s]", IDC_STATIC_TEXT, 104, 8, 12, 8, LABEL, 0},
};

// 1012, settings. The four hidden statics only mark where the colour swatches go.
const DIALOG_ITEM_RESOURCE SETTINGS_ITEMS[] = {
    {WC_BUTTON, "OK", IDOK, 64, 116, 40, 14, DEFAULT_PUSH, 0},
    {WC_BUTTON, "ｷｬﾝｾﾙ", IDCANCEL, 108, 116, 40, 14, PUSH, 0},
    {WC_EDIT, "", IDC_SETTINGS_INTERVAL, 4, 4, 40, 12, EDIT, 0},
    {WC_STATIC, "ﾃﾞｰﾀ表示間隔 [s]", IDC_STATIC_TEXT, 48, 8, 60, 8, LABEL, 0},
    {WC_BUTTON, "ﾃﾞｰﾀ変更時確認用ﾀﾞｲｱﾛｸﾞﾎﾞｯｸｽ表示", IDC_SETTINGS_CONFIRM, 4, 24, 128, 12, CHECK, 0},
    {WC_STATIC, "", IDC_SETTINGS_SWATCH0, 4, 44, 12, 12, HIDDEN_LABEL, 0},
    {WC_STATIC, "", IDC_SETTINGS_SWATCH1, 4, 60, 12, 12, HIDDEN_LABEL, 0},
    {WC_STATIC, "", IDC_SETTINGS_SWATCH2, 4, 76, 12, 12, HIDDEN_LABEL, 0},
    {WC_STATIC, "", IDC_SETTINGS_SWATCH3, 4, 92, 12, 12, HIDDEN_LABEL, 0},
    {WC_STATIC, "ﾃﾞｰﾀの色", IDC_STATIC_TEXT, 20, 48, 60, 8, LABEL, 0},
    {WC_STATIC, "ﾃﾞｰﾀの背景色", IDC_STATIC_TEXT, 20, 64, 60, 8, LABEL, 0},
    {WC_STATIC, "ﾄﾗｯｸの色", IDC_STATIC_TEXT, 20, 80, 60, 8, LABEL, 0},
    {WC_STATIC, "選択領域の色 (他の色と組み合わせて描画)", IDC_STATIC_TEXT, 20, 96, 132, 8, LABEL, 0},
    {WC_BUTTON, "高品質ﾚｰﾄ変換", IDC_SETTINGS_HQ_RESAMPLE, 4, 104, 128, 12, CHECK, 0},
};

// 1013, data shift.
const DIALOG_ITEM_RESOURCE SHIFT_ITEMS[] = {
    {WC_BUTTON, "指定方法", IDC_SHIFT_METHOD_GROUP, 8, 32, 64, 44, GROUP_BOX, 0},
    {WC_BUTTON, "OK", IDOK, 100, 8, 40, 14, DEFAULT_PUSH, 0},
    {WC_BUTTON, "ｷｬﾝｾﾙ", IDCANCEL, 100, 28, 40, 14, PUSH, 0},
    {WC_EDIT, "", IDC_SHIFT_VALUE, 8, 8, 40, 12, EDIT, 0},
    {WC_BUTTON, "位置指定", IDC_SHIFT_BY_POSITION, 12, 44, 56, 12, FIRST_RADIO, 0},
    {WC_BUTTON, "ｼﾌﾄ量指定", IDC_SHIFT_BY_AMOUNT, 12, 60, 48, 12, RADIO, 0},
    {WC_STATIC, "位置/量 [s]", IDC_STATIC_TEXT, 52, 12, 40, 8, LABEL | AFTER_GROUP, 0},
    {WC_STATIC, "", IDC_SHIFT_INFO, 8, 84, 130, 8, LABEL, 0},
};

// One row per template, in id order.
const DIALOG_RESOURCE DIALOGS[] = {
    {WORD(DIALOG_ABOUT), DIALOG_STYLE, 0, 0, 0, 202, 63, "ﾊﾞｰｼﾞｮﾝ情報", DIALOG_POINTS, DIALOG_FACE, ABOUT_ITEMS,
     CountOf(ABOUT_ITEMS)},
    {WORD(DIALOG_OUTPUT), DIALOG_STYLE, 0, 0, 0, 206, 124, "WAVEﾌｧｲﾙ出力", DIALOG_POINTS, DIALOG_FACE, OUTPUT_ITEMS,
     CountOf(OUTPUT_ITEMS)},
    {WORD(DIALOG_CLIP_VOLUME), CLIP_VOLUME_DIALOG_STYLE, 0, 0, 0, 297, 182, "ﾎﾞﾘｭｰﾑ", DIALOG_POINTS, DIALOG_FACE,
     CLIP_VOLUME_ITEMS, CountOf(CLIP_VOLUME_ITEMS)},
    {WORD(DIALOG_VOLUME), VOLUME_DIALOG_STYLE, 0, 0, 0, 122, 116, "ﾎﾞﾘｭｰﾑ", DIALOG_POINTS, DIALOG_FACE, VOLUME_ITEMS,
     CountOf(VOLUME_ITEMS)},
    {WORD(DIALOG_PLAY), DIALOG_STYLE, 0, 0, 0, 172, 102, "演奏", DIALOG_POINTS, DIALOG_FACE, PLAY_ITEMS,
     CountOf(PLAY_ITEMS)},
    {WORD(DIALOG_REPEAT), DIALOG_STYLE, 0, 0, 0, 116, 63, "連続ｺﾋﾟｰ", DIALOG_POINTS, DIALOG_FACE, REPEAT_ITEMS,
     CountOf(REPEAT_ITEMS)},
    {WORD(DIALOG_COPY_MOVE), DIALOG_STYLE, 0, 0, 0, 116, 77, "ｺﾋﾟｰ/移動", DIALOG_POINTS, DIALOG_FACE,
     COPY_MOVE_ITEMS, CountOf(COPY_MOVE_ITEMS)},
    {WORD(DIALOG_SELECT), DIALOG_STYLE, 0, 0, 0, 116, 47, "選択", DIALOG_POINTS, DIALOG_FACE, SELECT_ITEMS,
     CountOf(SELECT_ITEMS)},
    {WORD(DIALOG_SETTINGS), DIALOG_STYLE, 0, 0, 0, 154, 138, "設定", DIALOG_POINTS, DIALOG_FACE, SETTINGS_ITEMS,
     CountOf(SETTINGS_ITEMS)},
    {WORD(DIALOG_SHIFT), DIALOG_STYLE, 0, 0, 0, 145, 101, "ﾃﾞｰﾀｼﾌﾄ", DIALOG_POINTS, DIALOG_FACE, SHIFT_ITEMS,
     CountOf(SHIFT_ITEMS)},
};

}  // namespace

// Returns the table's address and its row count, 10 at present. The caller owns nothing and has
// nothing to free.
RESOURCE_LIST<DIALOG_RESOURCE> ProgramDialogs() { return {DIALOGS, CountOf(DIALOGS)}; }

// RegisterProgramResources calls this as its last step, so the dialogs are registered along with
// the menus, strings and images.
void RegisterDialogTemplates(HINSTANCE instance) { RegisterDialogResources(instance, DIALOGS, CountOf(DIALOGS)); }
