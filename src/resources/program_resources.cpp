#include "resources/program_resources.h"

#include <vector>

#include "platform/image_resources.h"
#include "resources/dialog_templates.h"
#include "resources/program_pictures.h"
#include "resources/resource_ids.h"

static_assert(PICTURE_TRANSPARENT_INDEX == ICON_TRANSPARENT_INDEX, "icons mark transparency alike");

namespace {

constexpr UINT Id(int command) { return static_cast<UINT>(command); }

// The frame's menu bar. Texts keep their half-width katakana, "&" mnemonics and "\t" shortcuts
// exactly; the tooltips and the status bar are derived from them at run time.
const MENU_ITEM_RESOURCE FRAME_MENU_ITEMS[] = {
    {0, "ﾌｧｲﾙ(&F)", 0, MF_POPUP},
    {1, "新規作成(&N)\tCtrl+N", Id(ID_FILE_NEW), 0},
    {1, "開く(&O)...\tCtrl+O", Id(ID_FILE_OPEN), 0},
    {1, "上書き保存(&S)\tCtrl+S", Id(ID_FILE_SAVE), 0},
    {1, "名前を付けて保存(&A)...\tCtrl+Shift+S", Id(ID_FILE_SAVE_AS), 0},
    {1, "", 0, MF_SEPARATOR},
    {1, "出力(&W)...\tF4", Id(ID_FILE_OUTPUT), 0},
    {1, "", 0, MF_SEPARATOR},
    {1, "設定(&P)...", Id(ID_FILE_SETTINGS), 0},
    {1, "", 0, MF_SEPARATOR},
    {1, "終了(&X)\tCtrl+Q", Id(ID_FILE_EXIT), 0},
    // The frame names the step beside each item and greys what cannot be done (CLMainWindow).
    {0, "編集(&E)", 0, MF_POPUP},
    {1, "元に戻す(&U)\tCtrl+Z", Id(ID_EDIT_UNDO), MF_GRAYED},
    {1, "やり直し(&R)\tCtrl+Y", Id(ID_EDIT_REDO), MF_GRAYED},
    {1, "", 0, MF_SEPARATOR},
    {1, "切り取り(&T)\tCtrl+X", Id(ID_EDIT_CUT), MF_GRAYED},
    {1, "ｺﾋﾟｰ(&C)\tCtrl+C", Id(ID_EDIT_COPY), MF_GRAYED},
    {1, "貼り付け(&P)\tCtrl+V", Id(ID_EDIT_PASTE), MF_GRAYED},
    {1, "削除(&D)\tDelete", Id(ID_EDIT_DELETE), MF_GRAYED},
    {1, "", 0, MF_SEPARATOR},
    {1, "すべて選択(&A)\tCtrl+A", Id(ID_EDIT_SELECT_ALL), 0},
    {0, "表示(&V)", 0, MF_POPUP},
    {1, "出力ｳｲﾝﾄﾞｳ 縮小表示(&S)\tF5", Id(ID_VIEW_OUTPUT_ZOOM_OUT), 0},
    {1, "出力ｳｲﾝﾄﾞｳ 拡大表示(&B)\tF6", Id(ID_VIEW_OUTPUT_ZOOM_IN), 0},
    {1, "", 0, MF_SEPARATOR},
    {1, "入力ｳｲﾝﾄﾞｳ 縮小表示(&D)\tF7", Id(ID_VIEW_INPUT_ZOOM_OUT), 0},
    {1, "入力ｳｲﾝﾄﾞｳ 拡大表示(&U)\tF8", Id(ID_VIEW_INPUT_ZOOM_IN), 0},
    {1, "", 0, MF_SEPARATOR},
    {1, "出力ｳｲﾝﾄﾞｳ 全体表示(&A)\tCtrl+F", Id(ID_VIEW_OUTPUT_SHOW_ALL), 0},
    {1, "入力ｳｲﾝﾄﾞｳ 全体表示(&L)", Id(ID_VIEW_INPUT_SHOW_ALL), 0},
    {1, "選択範囲を表示(&Z)\tCtrl+E", Id(ID_VIEW_ZOOM_SELECTION), 0},
    {1, "", 0, MF_SEPARATOR},
    {1, "ｽﾅｯﾌﾟ(&G)", Id(ID_VIEW_SNAP), MF_CHECKED},
    {0, "演奏(&P)", 0, MF_POPUP},
    {1, "演奏/停止(&P)\tSpace", Id(ID_PLAY_TOGGLE), 0},
    {1, "ﾙｰﾌﾟ演奏(&L)\tShift+Space", Id(ID_PLAY_LOOP), 0},
    {1, "", 0, MF_SEPARATOR},
    {1, "先頭へ(&H)\tHome", Id(ID_PLAY_HOME), 0},
    {1, "末尾へ(&E)\tEnd", Id(ID_PLAY_END), 0},
    {0, "ﾍﾙﾌﾟ(&H)", 0, MF_POPUP},
    {1, "ﾍﾙﾌﾟ(&H)\tF1", Id(ID_HELP_README), 0},
    {1, "", 0, MF_SEPARATOR},
    {1, "ﾊﾞｰｼﾞｮﾝ情報(&A)...", Id(ID_HELP_ABOUT), 0},
};

// The output window's popup; the window shows the first submenu. The Delete key is not an
// accelerator: the output window handles it as a key.
const MENU_ITEM_RESOURCE OUTPUT_POPUP_ITEMS[] = {
    {0, "ﾎﾟｯﾌﾟｱｯﾌﾟ(&P)", 0, MF_POPUP},
    {1, "ﾃﾞｰﾀ ｺﾋﾟｰ/移動(&C)...", Id(ID_CLIP_COPY_MOVE), 0},
    {1, "ﾃﾞｰﾀ 連続ｺﾋﾟｰ(&S)...", Id(ID_CLIP_REPEAT), 0},
    {1, "ﾃﾞｰﾀ 削除(&D)\tDelete", Id(ID_CLIP_DELETE), 0},
    {1, "ﾃﾞｰﾀ ﾎﾞﾘｭｰﾑ(&V)...", Id(ID_CLIP_VOLUME), 0},
    {1, "ﾃﾞｰﾀ 分割(&K)", Id(ID_CLIP_SPLIT), 0},
    {1, "", 0, MF_SEPARATOR},
    {1, "ﾄﾗｯｸ ﾃﾞｰﾀｼﾌﾄ(&P)...", Id(ID_TRACK_SHIFT), 0},
    {1, "ﾄﾗｯｸ ﾃﾞｰﾀ 全削除(&R)", Id(ID_TRACK_CLEAR), 0},
    {1, "ﾄﾗｯｸ ﾎﾞﾘｭｰﾑ(&T)...", Id(ID_TRACK_VOLUME), 0},
    {1, "", 0, MF_SEPARATOR},
    {1, "全てのﾃﾞｰﾀｼﾌﾄ(&A)...", Id(ID_ALL_SHIFT), 0},
    // The one item without an "&": its "M" is shown, not a mnemonic.
    {1, "ﾏｽﾀｰﾎﾞﾘｭｰﾑ(M)...", Id(ID_MASTER_VOLUME), 0},
};

// The input window's popup; the window shows the first submenu.
const MENU_ITEM_RESOURCE INPUT_POPUP_ITEMS[] = {
    {0, "ﾎﾟｯﾌﾟｱｯﾌﾟ(&P)", 0, MF_POPUP},
    {1, "開く(&O)...", Id(ID_SOURCE_OPEN), 0},
    {1, "場所を変更(&M)...", Id(ID_SOURCE_RELOCATE), 0},
    {1, "削除(&D)", Id(ID_SOURCE_DELETE), 0},
    {1, "", 0, MF_SEPARATOR},
    {1, "全て選択(&A)", Id(ID_SOURCE_SELECT_ALL), 0},
    {1, "選択(&S)...", Id(ID_SOURCE_SELECT_RANGE), 0},
    {1, "", 0, MF_SEPARATOR},
    {1, "演奏(&P)...", Id(ID_SOURCE_PLAY), 0},
};

template <typename T, size_t N>
constexpr size_t CountOf(const T (&)[N])
{
    return N;
}

const MENU_RESOURCE MENUS[] = {
    {WORD(MENU_FRAME), FRAME_MENU_ITEMS, CountOf(FRAME_MENU_ITEMS)},
    {WORD(MENU_OUTPUT_POPUP), OUTPUT_POPUP_ITEMS, CountOf(OUTPUT_POPUP_ITEMS)},
    {WORD(MENU_INPUT_POPUP), INPUT_POPUP_ITEMS, CountOf(INPUT_POPUP_ITEMS)},
};

// Exactly the shortcuts that menu 2000 shows after its tabs.
const ACCEL FRAME_ACCELERATORS[] = {
    {FVIRTKEY | FCONTROL, 'S', ID_FILE_SAVE},
    {FVIRTKEY, VK_F4, ID_FILE_OUTPUT},
    {FVIRTKEY, VK_F5, ID_VIEW_OUTPUT_ZOOM_OUT},
    {FVIRTKEY, VK_F6, ID_VIEW_OUTPUT_ZOOM_IN},
    {FVIRTKEY, VK_F7, ID_VIEW_INPUT_ZOOM_OUT},
    {FVIRTKEY, VK_F8, ID_VIEW_INPUT_ZOOM_IN},
    // The keys users bring from other desktop programs.
    {FVIRTKEY | FCONTROL, 'N', ID_FILE_NEW},
    {FVIRTKEY | FCONTROL, 'O', ID_FILE_OPEN},
    {FVIRTKEY | FCONTROL, 'Q', ID_FILE_EXIT},
    {FVIRTKEY, VK_F1, ID_HELP_README},
    {FVIRTKEY | FCONTROL, 'Z', ID_EDIT_UNDO},
    {FVIRTKEY | FCONTROL, 'Y', ID_EDIT_REDO},
    {FVIRTKEY | FCONTROL | FSHIFT, 'Z', ID_EDIT_REDO},  // the second key many programs give redo
    {FVIRTKEY, VK_SPACE, ID_PLAY_TOGGLE},
    {FVIRTKEY | FSHIFT, VK_SPACE, ID_PLAY_LOOP},
    {FVIRTKEY, VK_HOME, ID_PLAY_HOME},
    {FVIRTKEY, VK_END, ID_PLAY_END},
    {FVIRTKEY | FCONTROL | FSHIFT, 'S', ID_FILE_SAVE_AS},
    {FVIRTKEY | FCONTROL, 'X', ID_EDIT_CUT},
    {FVIRTKEY | FCONTROL, 'C', ID_EDIT_COPY},
    {FVIRTKEY | FCONTROL, 'V', ID_EDIT_PASTE},
    {FVIRTKEY | FCONTROL, 'A', ID_EDIT_SELECT_ALL},
    {FVIRTKEY | FCONTROL, 'F', ID_VIEW_OUTPUT_SHOW_ALL},
    {FVIRTKEY | FCONTROL, 'E', ID_VIEW_ZOOM_SELECTION},
};

const ACCELERATOR_RESOURCE ACCELERATORS[] = {
    {WORD(ACCEL_FRAME), FRAME_ACCELERATORS, CountOf(FRAME_ACCELERATORS)},
};

// The status-bar help of each command. Some end with "。" and some do not; they are shown as they
// stand.
const STRING_RESOURCE STRINGS[] = {
    {Id(ID_HELP_ABOUT), "ﾊﾞｰｼﾞｮﾝ情報を表示します。"},
    {Id(ID_SOURCE_OPEN), "WAVEﾌｧｲﾙを読み込みます"},
    {Id(ID_SOURCE_PLAY), "WAVEﾌｧｲﾙを演奏します"},
    {Id(ID_SOURCE_DELETE), "WAVEﾌｧｲﾙを削除します"},
    {Id(ID_SOURCE_SELECT_ALL), "すべての範囲を選択します"},
    {Id(ID_FILE_EXIT), "ｱﾌﾟﾘｹｰｼｮﾝを終了します。"},
    {Id(ID_FILE_OUTPUT), "ﾃﾞｰﾀをWAVEﾌｧｲﾙに出力します。"},
    {Id(ID_CLIP_VOLUME), "指定したﾃﾞｰﾀのﾎﾞﾘｭｰﾑを調整します"},
    {Id(ID_CLIP_DELETE), "指定したﾃﾞｰﾀを削除します"},
    {Id(ID_TRACK_VOLUME), "ﾄﾗｯｸ全体のﾎﾞﾘｭｰﾑを調整します"},
    {Id(ID_VIEW_OUTPUT_ZOOM_IN), "出力ｳｲﾝﾄﾞｳの表示ｻｲｽﾞを拡大します。"},
    {Id(ID_MASTER_VOLUME), "ﾃﾞｰﾀ全体のﾎﾞﾘｭｰﾑを調整します"},
    {Id(ID_VIEW_INPUT_SHOW_ALL), "入力ｳｲﾝﾄﾞｳのﾃﾞｰﾀが全て表示されるように表示ｻｲｽﾞを変更します"},
    {Id(ID_VIEW_INPUT_ZOOM_OUT), "入力ｳｲﾝﾄﾞｳの表示ｻｲｽﾞを縮小します。"},
    {Id(ID_VIEW_OUTPUT_SHOW_ALL), "出力ｳｲﾝﾄﾞｳのﾃﾞｰﾀが全て表示されるように表示ｻｲｽﾞを変更します"},
    {Id(ID_VIEW_OUTPUT_ZOOM_OUT), "出力ｳｲﾝﾄﾞｳの表示ｻｲｽﾞを縮小します。"},
    {Id(ID_VIEW_INPUT_ZOOM_IN), "入力ｳｲﾝﾄﾞｳの表示ｻｲｽﾞを拡大します。"},
    {Id(ID_HELP_README), "ﾍﾙﾌﾟを表示します。"},
    {Id(ID_CLIP_REPEAT), "指定したﾃﾞｰﾀを連続してｺﾋﾟｰします"},
    {Id(ID_CLIP_COPY_MOVE), "指定したﾃﾞｰﾀをｺﾋﾟｰまたは移動します"},
    {Id(ID_FILE_SAVE_AS), "新しい名前でﾌﾟﾛｼﾞｪｸﾄを保存します。"},
    {Id(ID_TRACK_CLEAR), "ﾄﾗｯｸに含まれるﾃﾞｰﾀを全て削除します"},
    {Id(ID_SOURCE_SELECT_RANGE), "領域を選択します"},
    {Id(ID_FILE_OPEN), "ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙを読み込みます。"},
    {Id(ID_FILE_NEW), "新しくﾌﾟﾛｼﾞｪｸﾄを作成します。"},
    {Id(ID_FILE_SAVE), "ﾌﾟﾛｼﾞｪｸﾄを保存します。"},
    {Id(ID_FILE_SETTINGS), "ｱﾌﾟﾘｹｰｼｮﾝの動作設定を行います。"},
    {Id(ID_TRACK_SHIFT), "ﾄﾗｯｸに含まれるﾃﾞｰﾀの位置をずらします"},
    {Id(ID_ALL_SHIFT), "全てのﾃﾞｰﾀの位置をずらします"},
    {Id(ID_EDIT_UNDO), "直前の編集を元に戻します。"},
    {Id(ID_EDIT_REDO), "元に戻した編集をやり直します。"},
    {Id(ID_PLAY_TOGGLE), "ｶｰｿﾙの位置から演奏します。演奏中は停止します。"},
    {Id(ID_PLAY_LOOP), "範囲またはｶｰｿﾙから末尾までを繰り返し演奏します。"},
    {Id(ID_PLAY_HOME), "ｶｰｿﾙを先頭に移動します。"},
    {Id(ID_PLAY_END), "ｶｰｿﾙを末尾に移動します。"},
    {Id(ID_PLAY_START), "演奏"},
    {Id(ID_PLAY_STOP), "停止"},
    {Id(ID_SOURCE_RELOCATE), "WAVEﾌｧｲﾙの場所を変更します"},
    {Id(ID_FILE_RECENT_FIRST), "最近使ったﾌﾟﾛｼﾞｪｸﾄを開きます。"},
    {Id(ID_FILE_RECENT_FIRST + 1), "最近使ったﾌﾟﾛｼﾞｪｸﾄを開きます。"},
    {Id(ID_FILE_RECENT_FIRST + 2), "最近使ったﾌﾟﾛｼﾞｪｸﾄを開きます。"},
    {Id(ID_FILE_RECENT_FIRST + 3), "最近使ったﾌﾟﾛｼﾞｪｸﾄを開きます。"},
    {Id(ID_FILE_RECENT_FIRST + 4), "最近使ったﾌﾟﾛｼﾞｪｸﾄを開きます。"},
    {Id(ID_FILE_RECENT_FIRST + 5), "最近使ったﾌﾟﾛｼﾞｪｸﾄを開きます。"},
    {Id(ID_FILE_RECENT_FIRST + 6), "最近使ったﾌﾟﾛｼﾞｪｸﾄを開きます。"},
    {Id(ID_FILE_RECENT_LAST), "最近使ったﾌﾟﾛｼﾞｪｸﾄを開きます。"},
    {Id(ID_HELP_HEADER_SWAP), "ﾁｬﾝﾈﾙを入れ替えます"},
    {Id(ID_HELP_HEADER_MUTE), "ﾄﾗｯｸをﾐｭｰﾄします"},
    {Id(ID_EDIT_CUT), "選択したﾃﾞｰﾀを切り取ります"},
    {Id(ID_EDIT_COPY), "選択したﾃﾞｰﾀをｺﾋﾟｰします"},
    {Id(ID_EDIT_PASTE), "ｺﾋﾟｰしたﾃﾞｰﾀを演奏位置に貼り付けます"},
    {Id(ID_EDIT_DELETE), "選択したﾃﾞｰﾀを削除します"},
    {Id(ID_EDIT_SELECT_ALL), "全てのﾃﾞｰﾀを選択します"},
    {Id(ID_VIEW_SNAP), "ﾃﾞｰﾀの端を他のﾃﾞｰﾀの端や演奏位置に合わせます"},
    {Id(ID_VIEW_ZOOM_SELECTION), "選択したﾃﾞｰﾀが全て表示されるように出力ｳｲﾝﾄﾞｳの表示ｻｲｽﾞを変更します"},
    {Id(ID_CLIP_SPLIT), "指定したﾃﾞｰﾀを指定した位置で2つに分割します"},
};

// The pictures as the platform takes them, palette indexes, built from their rows once and kept for
// the whole run, since the platform keeps pointers into them.
struct IMAGE_TABLES {
    std::vector<std::vector<BYTE>> indexes;  // one per picture: the toolbar's, then the icon's sizes
    std::vector<BITMAP_RESOURCE> bitmaps;
    std::vector<ICON_IMAGE> icon_images;
    ICON_RESOURCE icon;
};

void BuildImageTables(IMAGE_TABLES& t)
{
    RESOURCE_LIST<PALETTE_PICTURE> toolbar = ToolbarPictures();
    RESOURCE_LIST<PALETTE_PICTURE> icon = ProgramIconPictures();
    // Sized up front: the tables below point into these vectors.
    t.indexes.resize(toolbar.count + icon.count);
    size_t k = 0;
    // A picture whose rows do not parse is left out rather than shown garbled.
    for (const PALETTE_PICTURE& p : toolbar) {
        std::vector<BYTE>& ix = t.indexes[k++];
        if (PictureIndexes(p, ix))
            t.bitmaps.push_back({WORD(p.id), p.width, p.height, ix.data()});
    }
    for (const PALETTE_PICTURE& p : icon) {
        std::vector<BYTE>& ix = t.indexes[k++];
        if (PictureIndexes(p, ix))
            t.icon_images.push_back({p.width, p.height, ix.data(), nullptr});
    }
    t.icon = {WORD(ICON_PROGRAM), t.icon_images.data(), t.icon_images.size()};
}

// Built in place, never copied, so that the pointers inside stay valid.
const IMAGE_TABLES& ImageTables()
{
    static IMAGE_TABLES tables;
    static const bool built = (BuildImageTables(tables), true);
    (void)built;
    return tables;
}

}  // namespace

RESOURCE_LIST<MENU_RESOURCE> ProgramMenus() { return {MENUS, CountOf(MENUS)}; }

RESOURCE_LIST<ACCELERATOR_RESOURCE> ProgramAccelerators() { return {ACCELERATORS, CountOf(ACCELERATORS)}; }

RESOURCE_LIST<STRING_RESOURCE> ProgramStrings() { return {STRINGS, CountOf(STRINGS)}; }

void RegisterProgramResources(HINSTANCE instance)
{
    RegisterMenuResources(instance, MENUS, CountOf(MENUS));
    RegisterAcceleratorResources(instance, ACCELERATORS, CountOf(ACCELERATORS));
    RegisterStringResources(instance, STRINGS, CountOf(STRINGS));
    const IMAGE_TABLES& images = ImageTables();
    RegisterBitmapResources(instance, images.bitmaps.data(), images.bitmaps.size());
    RegisterIconResources(instance, &images.icon, 1);
    RegisterDialogTemplates(instance);
}
