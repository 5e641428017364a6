// The program's menus, accelerators and help strings, read back through the platform layer, and
// its pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/image_resources.h"
#include "platform/windows.h"
#include "resources/program_pictures.h"
#include "resources/program_resources.h"
#include "resources/resource_ids.h"

namespace {

// One entry of a loaded menu, as the platform reports it.
struct ENTRY {
    std::string text;
    // Meaningful for plain commands only: the table comparison puts 0 in its place for popups and
    // separators, and the command checks skip both.
    UINT id = 0;
    // Flags as GetMenuState reports them. The tests branch on MF_SEPARATOR and MF_POPUP, but the
    // table comparison wants the entire value equal to the item's flags.
    UINT state = 0;
    // Filled for popups alone, so an entry owns the whole tree below it.
    std::vector<ENTRY> sub;
    bool Separator() const { return (state & MF_SEPARATOR) != 0; }
    bool Popup() const { return (state & MF_POPUP) != 0; }
};

// Copies a menu and, by recursion, its submenus into plain values. Nothing in the result refers to
// the handle, so the caller may destroy the menu straight afterwards.
std::vector<ENTRY> ReadMenu(HMENU menu)
{
    std::vector<ENTRY> out;
    for (int pos = 0; pos < GetMenuItemCount(menu); ++pos) {
        ENTRY e;
        // GetMenuStringA cuts at the buffer's size, so a text of 256 bytes or more would come back
        // short and fail the byte for byte comparison.
        char text[256];
        GetMenuStringA(menu, UINT(pos), text, sizeof text, MF_BYPOSITION);
        e.text = text;
        e.state = GetMenuState(menu, UINT(pos), MF_BYPOSITION);
        e.id = GetMenuItemID(menu, pos);
        if (e.Popup())
            e.sub = ReadMenu(GetSubMenu(menu, pos));
        out.push_back(e);
    }
    return out;
}

// Every submenu of a loaded menu, the top level first.
void CollectLevels(const std::vector<ENTRY>& entries, std::vector<const std::vector<ENTRY>*>& levels)
{
    // The list holds pointers into the caller's tree, so that tree must outlive it and must not be
    // changed meanwhile. Pushing before the recursion is what puts a level ahead of its submenus.
    levels.push_back(&entries);
    for (const ENTRY& e : entries)
        if (e.Popup())
            CollectLevels(e.sub, levels);
}

// Goes through LoadStringA instead of searching ProgramStrings(), so the registration and the
// lookup by number are tested as well. A string is cut after 511 bytes.
std::string LoadHelp(UINT id)
{
    char text[512];
    LoadStringA(ProgramInstance(), id, text, sizeof text);
    return text;
}

// Menu texts cut the way the toolbar builds its tooltips: before the first "(" or tab.
std::string TooltipOf(const std::string& text) { return text.substr(0, text.find_first_of("(\t")); }

// Loads the three menus afresh before each test and keeps them as plain ENTRY trees, so the tests
// can walk them without holding any menu handle.
class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come first: LoadMenuA below finds the menus by number among the resources
        // registered for this instance.
        RegisterProgramResources(ProgramInstance());
        for (int id : {MENU_FRAME, MENU_OUTPUT_POPUP, MENU_INPUT_POPUP}) {
            HMENU menu = LoadMenuA(ProgramInstance(), MAKEINTRESOURCE(id));
            // A fatal failure in SetUp makes the test framework skip the test body, so no test
            // runs on a partly filled menus_.
            ASSERT_TRUE(menu) << "menu " << id;
            menus_.push_back({id, ReadMenu(menu)});
            DestroyMenu(menu);
        }
    }
    // Gives a reference into menus_, or to a static empty list for a number that was not loaded.
    // The reference is therefore valid in both cases, and an unknown menu shows up as a wrong
    // size.
    const std::vector<ENTRY>& Menu(int id) const
    {
        for (const auto& m : menus_)
            if (m.first == id)
                return m.second;
        static const std::vector<ENTRY> none;
        return none;
    }
    // Menu number and top level entries, in loading order. Nothing is added after SetUp, so the
    // pointers CollectLevels takes into it stay valid for the whole test.
    std::vector<std::pair<int, std::vector<ENTRY>>> menus_;
};

TEST_F(ResourcesTest, MenusLoadAsTheirTablesWithEveryTextUnchanged)
{
    // Entries per submenu, separators included, counted by hand from the menus' descriptions:
    // "ﾌｧｲﾙ" 7 items + 3 separators, "編集" 7 + 2, "表示" 8 + 3, "演奏" 4 + 1, "ﾍﾙﾌﾟ" 2 + 1; the output popup 10 + 2, the input
    // popup 6 + 2. The popups are shown as their first submenu, so each must have exactly one.
    const struct {
        const char* label;
        int menu;
        // One number per top level entry, from left to right.
        std::vector<size_t> submenu_sizes;
    } cases[] = {
        {"frame", MENU_FRAME, {10, 9, 11, 5, 3}},
        {"output popup", MENU_OUTPUT_POPUP, {12}},
        {"input popup", MENU_INPUT_POPUP, {8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::vector<ENTRY>& top = Menu(c.menu);
        // Fatal, because the loop below uses the same index for both lists.
        ASSERT_EQ(top.size(), c.submenu_sizes.size());
        for (size_t i = 0; i < top.size(); ++i) {
            EXPECT_TRUE(top[i].Popup()) << top[i].text;
            EXPECT_EQ(top[i].sub.size(), c.submenu_sizes[i]) << top[i].text;
        }
    }

    // Depth first, the loaded entries are the table's items, byte for byte.
    for (const MENU_RESOURCE& r : ProgramMenus()) {
        SCOPED_TRACE(r.id);
        // Level, text, id and flags, in the order of the tuple built from the table's item further
        // down.
        std::vector<std::tuple<int, std::string, UINT, UINT>> loaded;
        // A struct with a static function, since the walk has to call itself by name and a plain
        // lambda cannot.
        struct WALK {
            static void Run(const std::vector<ENTRY>& es, int level, decltype(loaded)& out)
            {
                for (const ENTRY& e : es) {
                    // A popup or separator has no command of its own, so its id is entered as 0,
                    // which the table's item must then hold too.
                    out.emplace_back(level, e.text, e.Popup() || e.Separator() ? 0u : e.id, e.state);
                    // Descending right after the entry itself gives the table's order: a title at
                    // level 0, its items at level 1, then the next title.
                    Run(e.sub, level + 1, out);
                }
            }
        };
        WALK::Run(Menu(r.id), 0, loaded);
        // Fatal, so that loaded[i] below cannot run past the end.
        ASSERT_EQ(loaded.size(), r.count);
        for (size_t i = 0; i < r.count; ++i) {
            const MENU_ITEM_RESOURCE& item = r.items[i];
            EXPECT_EQ(loaded[i], std::make_tuple(item.level, std::string(item.text), item.id, item.flags))
                << "item " << i << " " << item.text;
        }
    }
}

TEST_F(ResourcesTest, EveryMenuCommandIsUniqueInItsMenuAndHasItsHelpString)
{
    for (const auto& m : menus_) {
        SCOPED_TRACE(m.first);
        std::vector<const std::vector<ENTRY>*> levels;
        CollectLevels(m.second, levels);
        // Started anew for each menu: the same command may stand in the frame menu and in a popup,
        // but not twice in one menu, whichever submenus it is in.
        std::set<UINT> seen;
        for (const auto* level : levels) {
            for (const ENTRY& e : *level) {
                if (e.Popup() || e.Separator())
                    continue;
                EXPECT_TRUE(seen.insert(e.id).second) << e.id << " twice";
                // Undo, redo, the clip editing and the play menu lie past the range, so that no
                // number in it changes meaning.
                const bool edit = e.id == UINT(ID_EDIT_UNDO) || e.id == UINT(ID_EDIT_REDO) ||
                                  e.id == UINT(ID_SOURCE_RELOCATE) ||
                                  (e.id >= UINT(CLIP_EDIT_FIRST) && e.id <= UINT(CLIP_EDIT_LAST)) ||
                                  (e.id >= UINT(ID_PLAY_FIRST) && e.id <= UINT(ID_PLAY_LAST));
                // The lower bound holds for every command. The upper bound is waived for the
                // groups collected in edit, so a new command past COMMAND_LAST has to be added
                // there.
                EXPECT_GE(e.id, UINT(COMMAND_FIRST)) << e.text;
                EXPECT_TRUE(edit || e.id <= UINT(COMMAND_LAST)) << e.text;
                // The status bar shows the string of the item's number while the item is highlighted.
                EXPECT_FALSE(LoadHelp(e.id).empty()) << e.id << " " << e.text;
            }
        }
    }
    // Checked on the table itself, because loading by number gives back one string and would hide
    // a second one with the same number.
    std::set<UINT> strings;
    for (const STRING_RESOURCE& s : ProgramStrings())
        EXPECT_TRUE(strings.insert(s.id).second) << "string " << s.id << " twice";

    // Highlighting "出力(&W)...\tF4" shows this over the status bar.
    EXPECT_EQ(LoadHelp(ID_FILE_OUTPUT), "ﾃﾞｰﾀをWAVEﾌｧｲﾙに出力します。");
}

TEST_F(ResourcesTest, SeparatorsStandOnlyBetweenItems)
{
    for (const auto& m : menus_) {
        std::vector<const std::vector<ENTRY>*> levels;
        CollectLevels(m.second, levels);
        for (const auto* level : levels) {
            // Fatal, since front() and back() on an empty vector are undefined. It also means that
            // no popup may be empty.
            ASSERT_FALSE(level->empty()) << "menu " << m.first;
            EXPECT_FALSE(level->front().Separator()) << "menu " << m.first;
            EXPECT_FALSE(level->back().Separator()) << "menu " << m.first;
            // Starts at 1 to compare each entry with its left neighbour; two separators in a row
            // would draw a double line.
            for (size_t i = 1; i < level->size(); ++i)
                EXPECT_FALSE((*level)[i - 1].Separator() && (*level)[i].Separator())
                    << "menu " << m.first << ", two separators at " << i;
        }
    }
}

TEST_F(ResourcesTest, MnemonicsAreUniqueWithinEachSubmenu)
{
    for (const auto& m : menus_) {
        std::vector<const std::vector<ENTRY>*> levels;
        CollectLevels(m.second, levels);
        for (const auto* level : levels) {
            // One set per level, as a letter only has to be unique among the entries shown
            // together. The titles of the menu bar form a level too.
            std::set<char> letters;
            for (const ENTRY& e : *level) {
                size_t amp = e.text.find('&');
                // An entry without "&", or with nothing after it, has no mnemonic and cannot
                // clash.
                if (amp == std::string::npos || amp + 1 >= e.text.size())
                    continue;
                // Folded to upper case because the keyboard choice ignores case: "&w" and "&W"
                // would clash. The cast matters, as toupper is undefined for negative values and
                // these texts hold bytes above 0x7F.
                char letter = char(std::toupper(static_cast<unsigned char>(e.text[amp + 1])));
                EXPECT_TRUE(letters.insert(letter).second) << "menu " << m.first << ": &" << letter << " again in " << e.text;
            }
        }
    }
}

// "Ctrl+S" or "F4" as the accelerator entry it stands for; false for anything else.
bool ParseShortcut(std::string s, UINT command, ACCEL& out)
{
    // Reset before parsing, so the key stays 0 on failure; flags and command are filled in even
    // then, and callers should go by the return value.
    out = ACCEL();
    out.fVirt = FVIRTKEY;
    out.cmd = WORD(command);
    const std::string ctrl = "Ctrl+";
    if (s.compare(0, ctrl.size(), ctrl) == 0) {
        out.fVirt |= FCONTROL;
        s.erase(0, ctrl.size());
    }
    // Tested after "Ctrl+", so the prefixes are accepted in that order only: "Ctrl+Shift+S"
    // parses, while "Shift+Ctrl+S" leaves "Ctrl+S" here and ends as false.
    const std::string shift = "Shift+";
    if (s.compare(0, shift.size(), shift) == 0) {
        out.fVirt |= FSHIFT;
        s.erase(0, shift.size());
    }
    for (const auto& [name, key] : {std::pair<const char*, WORD>{"Space", VK_SPACE}, {"Home", VK_HOME}, {"End", VK_END}}) {
        if (s == name) {
            out.key = key;
            return true;
        }
    }
    // The virtual key codes of the letters equal their ASCII capitals. A lone "F" is taken here,
    // so "Ctrl+F" is the letter and not an unfinished function key.
    if (s.size() == 1 && s[0] >= 'A' && s[0] <= 'Z') {
        out.key = WORD(s[0]);
        return true;
    }
    // The digits are checked first because std::stoi would accept "4x" as 4 and throw on text
    // without a number.
    if (s.size() >= 2 && s[0] == 'F' && std::all_of(s.begin() + 1, s.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        int n = std::stoi(s.substr(1));
        if (n < 1 || n > 12)
            return false;
        // The function keys have consecutive codes: "F4" gives n = 4 and VK_F1 + 3, which is
        // VK_F4.
        out.key = WORD(VK_F1 + n - 1);
        return true;
    }
    return false;
}

// Builds one set of keys from the menu texts and one from the accelerator table and wants them
// equal, so a shortcut that is shown but dead fails just like one that works but is not shown.
TEST_F(ResourcesTest, AcceleratorsAreExactlyTheShortcutsTheFrameMenuShows)
{
    ASSERT_TRUE(LoadAcceleratorsA(ProgramInstance(), MAKEINTRESOURCE(ACCEL_FRAME)));

    using KEY = std::tuple<int, int, int>;  // flags, key, command
    std::set<KEY> shown;
    for (const ENTRY& title : Menu(MENU_FRAME)) {
        for (const ENTRY& e : title.sub) {
            size_t tab = e.text.find('\t');
            // The Delete key is the output window's own key, not an accelerator.
            if (tab == std::string::npos || e.text.substr(tab + 1) == "Delete")
                continue;
            ACCEL a;
            EXPECT_TRUE(ParseShortcut(e.text.substr(tab + 1), e.id, a)) << e.text;
            // The command is part of the key, so a shortcut that starts the wrong command makes
            // the sets differ.
            shown.insert(KEY(a.fVirt, a.key, a.cmd));
        }
    }
    // Fatal, as data[0] is read next.
    ASSERT_EQ(ProgramAccelerators().count, 1u);
    const ACCELERATOR_RESOURCE& table = ProgramAccelerators().data[0];
    EXPECT_EQ(table.id, ACCEL_FRAME);
    std::set<KEY> keys;
    for (size_t i = 0; i < table.count; ++i) {
        const ACCEL& a = table.entries[i];
        // Checked while inserting, since the set would swallow a repeated entry and the final
        // comparison would not notice it.
        EXPECT_TRUE(keys.insert(KEY(a.fVirt, a.key, a.cmd)).second) << "key " << a.key << " twice";
    }
    // Redo's second key, Ctrl+Shift+Z, is the one key no item shows.
    const KEY second_redo(FVIRTKEY | FCONTROL | FSHIFT, 'Z', ID_EDIT_REDO);
    // A result of 1 proves that the key is in the table. It has to be removed before the
    // comparison, because no menu text yields it.
    EXPECT_EQ(keys.erase(second_redo), 1u);
    EXPECT_EQ(keys, shown);
    // Ctrl+S, F4, F5, F6, F7, F8, Ctrl+N, Ctrl+O, Ctrl+Q, F1, Ctrl+Z, Ctrl+Y, Ctrl+Shift+S, then
    // Ctrl+X, Ctrl+C, Ctrl+V, Ctrl+A, Ctrl+F, Ctrl+E, then Space, Shift+Space, Home, End
    EXPECT_EQ(keys.size(), 23u);
}

TEST_F(ResourcesTest, ToolbarTooltipsCutFromTheMenuTexts)
{
    // The eight tooltips, left to right, as the toolbar must show them.
    const struct {
        int command;
        const char* tooltip;
    } buttons[] = {
        {ID_FILE_NEW, "新規作成"},
        {ID_FILE_OPEN, "開く"},
        {ID_FILE_SAVE, "上書き保存"},
        {ID_FILE_OUTPUT, "出力"},
        {ID_VIEW_OUTPUT_ZOOM_OUT, "出力ｳｲﾝﾄﾞｳ 縮小表示"},
        {ID_VIEW_OUTPUT_ZOOM_IN, "出力ｳｲﾝﾄﾞｳ 拡大表示"},
        {ID_VIEW_INPUT_ZOOM_OUT, "入力ｳｲﾝﾄﾞｳ 縮小表示"},
        {ID_VIEW_INPUT_ZOOM_IN, "入力ｳｲﾝﾄﾞｳ 拡大表示"},
    };
    HMENU bar = LoadMenuA(ProgramInstance(), MAKEINTRESOURCE(MENU_FRAME));
    ASSERT_TRUE(bar);
    for (const auto& b : buttons) {
        char text[256];
        // MF_BYCOMMAND searches the submenus as well, so the bar's handle is enough. A length of 0
        // means not found, and the fatal check keeps the unfilled buffer from being read.
        ASSERT_GT(GetMenuStringA(bar, UINT(b.command), text, sizeof text, MF_BYCOMMAND), 0) << b.command;
        // "出力(&W)...\tF4" is cut at the bracket and leaves "出力". A text with neither bracket nor
        // tab would be kept whole.
        EXPECT_EQ(TooltipOf(text), b.tooltip) << b.command;
    }
    DestroyMenu(bar);
}

// Decodes UTF-8; false for malformed text.
bool DecodeUtf8(const std::string& s, std::vector<char32_t>& out)
{
    out.clear();
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The high bits of the lead byte tell how many bytes follow; a stray continuation byte, or
        // one from 0xF8 up, gives -1.
        int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        // The last byte of the sequence must still be inside the text: a lead byte with extra = 2
        // at index size - 2 is refused, as its third byte would lie at index size.
        if (extra < 0 || i + size_t(extra) >= s.size())
            return false;
        // The mask keeps the payload of the lead byte: 0x1F, 0x0F or 0x07 for one, two or three
        // following bytes. EF BD B1 starts as 0xF, becomes 0x3FD and ends as 0xFF71, the
        // half-width "ｱ".
        char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            unsigned char t = static_cast<unsigned char>(s[i + size_t(k)]);
            if ((t & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (t & 0x3F);
        }
        out.push_back(cp);
        // The loop header has no step of its own, so this alone moves on, over the lead byte and
        // what followed it.
        i += size_t(extra) + 1;
    }
    return true;
}

TEST(ResourceTexts, KeepHalfWidthKatakanaAndAsciiBrackets)
{
    // The program writes its katakana in half width throughout; a full-width one, or a full-width
    // bracket (which would also spoil the tooltip cut at "("), is a slip of the input method.
    std::vector<std::string> texts;
    for (const MENU_RESOURCE& m : ProgramMenus())
        for (size_t i = 0; i < m.count; ++i)
            texts.push_back(m.items[i].text);
    for (const STRING_RESOURCE& s : ProgramStrings())
        texts.push_back(s.text);
    for (const std::string& t : texts) {
        std::vector<char32_t> cps;
        // Fatal, because after malformed text cps holds just the characters before the fault.
        ASSERT_TRUE(DecodeUtf8(t, cps)) << t;
        for (char32_t cp : cps) {
            // This is the entire Katakana block, with the long mark U+30FC and the middle dot
            // U+30FB. The half-width forms lie at U+FF61 to U+FF9F and pass.
            EXPECT_FALSE(cp >= 0x30A0 && cp <= 0x30FF) << "full-width katakana in " << t;
            EXPECT_FALSE(cp == 0xFF08 || cp == 0xFF09) << "full-width bracket in " << t;
        }
    }
}

TEST(PalettePicture, ExpandsDigitsAndRejectsMalformedRows)
{
    // 7 light grey (192,192,192), F white, C blue (0,0,255), "." transparent.
    const char* const good_rows[] = {"7F", ".C"};
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(ExpandPicture({1, 2, 2, good_rows}, pixels));
    // Row by row from the top left, as alpha, red, green, blue from the high byte down. The
    // transparent point is 0 in all four, so it differs from an opaque black, 0xFF000000.
    EXPECT_EQ(pixels, (std::vector<uint32_t>{0xFFC0C0C0u, 0xFFFFFFFFu, 0u, 0xFF0000FFu}));

    const char* const short_row[] = {"7F", "7"};
    const char* const long_row[] = {"7F", "7FF"};
    const char* const lower_case[] = {"7f", "77"};
    const char* const missing_row[] = {"77", nullptr};
    const struct {
        const char* label;
        PALETTE_PICTURE picture;
    } bad[] = {
        {"short row", {1, 2, 2, short_row}},
        {"long row", {1, 2, 2, long_row}},
        {"lower-case digit", {1, 2, 2, lower_case}},
        {"missing row", {1, 2, 2, missing_row}},
        {"no rows", {1, 2, 2, nullptr}},
        {"zero height", {1, 2, 0, good_rows}},
    };
    for (const auto& b : bad) {
        // The marker 42 shows that a refused picture leaves the caller's vector as it was, with
        // neither a partial result nor a cleared one.
        std::vector<uint32_t> kept = {42u};
        EXPECT_FALSE(ExpandPicture(b.picture, kept)) << b.label;
        EXPECT_EQ(kept, std::vector<uint32_t>{42u}) << b.label;
    }
}

TEST(ProgramPictures, ToolbarBitmapsAreDistinctSixteenSquaresOnLightGrey)
{
    const uint32_t light_grey = 0xFFC0C0C0u;  // (192, 192, 192), shown as the button face
    std::set<std::vector<uint32_t>> seen;
    // 3006 is left out on purpose: the end of the test wants no picture under that number.
    for (int id : {3002, 3003, 3004, 3005, 3007, 3008}) {
        SCOPED_TRACE(id);
        const PALETTE_PICTURE* p = FindToolbarPicture(id);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->width, 16);
        EXPECT_EQ(p->height, 16);
        std::vector<uint32_t> px;
        ASSERT_TRUE(ExpandPicture(*p, px));
        EXPECT_EQ(px[0], light_grey);
        // Index 15 is the top right corner and 255 = 15 * 16 + 15 the bottom right one; both hold
        // background.
        EXPECT_EQ(px[15], light_grey);
        EXPECT_EQ(px[255], light_grey);
        EXPECT_EQ(std::count(px.begin(), px.end(), 0u), 0) << "transparent pixel in a bitmap";
        // Asks for more than 16 drawn pixels, so a blank or nearly blank picture fails.
        EXPECT_GT(std::count_if(px.begin(), px.end(), [&](uint32_t c) { return c != light_grey; }), 16);
        EXPECT_TRUE(seen.insert(px).second) << "same picture as another button";
    }
    EXPECT_FALSE(FindToolbarPicture(3006));
}

TEST(ProgramPictures, IconComesInSixteenAndThirtyTwoWithTransparentCorners)
{
    std::vector<int> sizes;
    for (const PALETTE_PICTURE& p : ProgramIconPictures()) {
        SCOPED_TRACE(p.width);
        EXPECT_EQ(p.id, ICON_PROGRAM);
        EXPECT_EQ(p.width, p.height);
        sizes.push_back(p.width);
        std::vector<uint32_t> px;
        ASSERT_TRUE(ExpandPicture(p, px));
        size_t n = size_t(p.width);
        // For n = 16 these are the indexes 0, 15, 240 and 255.
        for (size_t corner : {size_t(0), n - 1, n * (n - 1), n * n - 1})
            EXPECT_EQ(px[corner], 0u) << "corner " << corner;
        // More than a quarter of the square must be drawn: over 64 of 256 pixels, or over 256 of
        // 1024.
        EXPECT_GT(std::count_if(px.begin(), px.end(), [](uint32_t c) { return c != 0; }), int(n * n / 4));
    }
    // Fixes the order as well as the sizes, the small picture first.
    EXPECT_EQ(sizes, (std::vector<int>{16, 32}));
}

// Compares the loaded bitmaps pixel by pixel with the program's own tables, so both the lookup by
// number and the colours the platform gives back are covered.
TEST_F(ResourcesTest, PicturesLoadUnderTheirNumbersInThePlatformsPalette)
{
    // Both sides name the same sixteen colours in the same order, or every picture is off.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(STANDARD_PALETTE[i], Palette16Colour(i)) << "palette entry " << i;

    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_TRUE(dc);
    for (const PALETTE_PICTURE& p : ToolbarPictures()) {
        SCOPED_TRACE(p.id);
        HBITMAP bitmap = LoadBitmapA(ProgramInstance(), MAKEINTRESOURCE(p.id));
        ASSERT_TRUE(bitmap);
        std::vector<uint8_t> indexes;
        ASSERT_TRUE(PictureIndexes(p, indexes));
        HGDIOBJ old = SelectObject(dc, bitmap);
        // Mismatches are counted, so a wrong picture gives one failure and not one for each pixel.
        int wrong = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                wrong += GetPixel(dc, x, y) != STANDARD_PALETTE[indexes[size_t(y * p.width + x)]];
        EXPECT_EQ(wrong, 0);
        // The bitmap has to leave the device context before DeleteObject, which must not be given
        // an object that is still selected.
        SelectObject(dc, old);
        DeleteObject(bitmap);
    }
    DeleteDC(dc);

    HICON icon = LoadIconA(ProgramInstance(), MAKEINTRESOURCE(ICON_PROGRAM));
    EXPECT_TRUE(icon);
    DestroyIcon(icon);
}

}  // namespace
