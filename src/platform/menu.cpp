// Menus: the layer's menu objects, the Qt menu bar kept in step with them, popup menus and the
// WM_MENUSELECT traffic.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>

#include <cstring>
#include <unordered_map>

#include "platform/resources_internal.h"
#include "platform/test_hooks.h"
#include "platform/top_host.h"
#include "platform/window_internal.h"

namespace layer {
namespace {

// The submenu is held as a handle and looked up on each use, so one that has been destroyed shows
// up as a failed lookup and not as a dangling pointer. The action pointer turns null by itself
// when Qt deletes the action.
struct MENU_ITEM {
    std::string text;
    UINT id = 0;
    UINT flags = 0;
    HMENU sub = nullptr;
    QPointer<QAction> action;  // in the Qt menu bar, when the menu is one
};

struct MENU_OBJ {
    std::vector<MENU_ITEM> items;
    // The Qt menu showing this one in a menu bar, and the bar's window, so that items inserted or
    // deleted later show there too.
    QPointer<QMenu> shown_in;
    HWND bar_owner = nullptr;
};

// Handles are plain integer keys into this table, not addresses, so MenuOf answers null for an
// unknown, null or destroyed handle.
std::unordered_map<uintptr_t, std::unique_ptr<MENU_OBJ>>& Menus()
{
    static std::unordered_map<uintptr_t, std::unique_ptr<MENU_OBJ>> menus;
    return menus;
}

// Only counts up, so the handle of a destroyed menu is not given to the next one.
uintptr_t g_next_menu = 0x30000;
HWND g_session_owner = nullptr;  // the owner of the menu interaction under way
// One answer is taken from the front for each popup opened in test mode.
std::deque<layer_test::POPUP_ANSWER> g_popup_answers;
std::vector<layer_test::POPUP_RECORD> g_popup_records;

MENU_OBJ* MenuOf(HMENU h)
{
    auto it = Menus().find(reinterpret_cast<uintptr_t>(h));
    return it == Menus().end() ? nullptr : it->second.get();
}

HMENU NewMenu()
{
    uintptr_t h = g_next_menu++;
    Menus()[h] = std::make_unique<MENU_OBJ>();
    return reinterpret_cast<HMENU>(h);
}

// Finds an item by command (whole tree) or by position; holder receives the menu holding it.
MENU_ITEM* FindItem(HMENU menu, UINT id, UINT flags, HMENU* holder)
{
    MENU_OBJ* m = MenuOf(menu);
    if (!m)
        return nullptr;
    // By position, id is an index into this menu alone and submenus are not searched.
    if (flags & MF_BYPOSITION) {
        if (id >= m->items.size())
            return nullptr;
        if (holder)
            *holder = menu;
        // The pointer leads into the items vector, so inserting or deleting items in that menu
        // invalidates it.
        return &m->items[id];
    }
    for (MENU_ITEM& it : m->items) {
        // Popups and separators cannot match by command, even if their id field happens to be
        // equal. The search goes depth first in item order, so with duplicate ids the first one
        // met wins.
        if (!(it.flags & (MF_POPUP | MF_SEPARATOR)) && it.id == id) {
            if (holder)
                *holder = menu;
            return &it;
        }
        if (it.sub)
            if (MENU_ITEM* found = FindItem(it.sub, id, flags, holder))
                return found;
    }
    return nullptr;
}

// Turns the flat resource list into a tree and returns the index of the first entry it did not
// consume. With levels 0 (popup), 1, 1, 0, the outer call makes a submenu from entry 0, the inner
// call takes entries 1 and 2 and stops at 3, and the outer call goes on with entry 3 as its next
// item.
size_t BuildFrom(HMENU menu, const MENU_RESOURCE& r, size_t i, int level)
{
    MENU_OBJ* m = MenuOf(menu);
    while (i < r.count && r.items[i].level >= level) {
        const MENU_ITEM_RESOURCE& src = r.items[i];
        if (src.level > level) {  // a stray deeper item without its popup: skip it
            ++i;
            continue;
        }
        MENU_ITEM item;
        item.text = src.text ? src.text : "";
        item.id = src.id;
        item.flags = src.flags;
        ++i;
        if (src.flags & MF_POPUP) {
            item.sub = NewMenu();
            i = BuildFrom(item.sub, r, i, level + 1);
            m = MenuOf(menu);
        }
        m->items.push_back(item);
    }
    return i;
}

// Limits an item's flags to the state bits that WM_MENUSELECT and GetMenuState report.
UINT StateFlags(const MENU_ITEM& it) { return it.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR); }

// Does nothing for an item without a live Qt action, such as one in a menu that is not part of a
// bar.
void SyncAction(MENU_ITEM& it)
{
    if (!it.action)
        return;
    it.action->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
    // Qt shows a check mark only on a checkable action, so this comes before setChecked.
    // Unchecking leaves the action checkable, merely without its mark.
    if (it.flags & MF_CHECKED)
        it.action->setCheckable(true);
    it.action->setChecked((it.flags & MF_CHECKED) != 0);
}

void CheckMenusClosed(HWND owner)
{
    // Qt announces the hiding before the next menu has opened. The zero timer lets the event loop
    // finish that switch first, so the check below sees whether another popup took over.
    QTimer::singleShot(0, [owner] {
        if (QApplication::activePopupWidget())
            return;  // moving between titles: another menu opened
        QueueNotification([owner] { SendMenuClosed(owner); });
    });
}

// Builds Qt items for the whole subtree. With bar_items false, as for a temporary popup, the
// stored links to Qt objects stay untouched, so a menu that also hangs in a bar keeps following
// its bar copy.
void FillQtMenu(QMenu* qm, HMENU menu, HWND owner, bool bar_items)
{
    MENU_OBJ* m = MenuOf(menu);
    if (!m)
        return;
    for (size_t i = 0; i < m->items.size(); ++i) {
        MENU_ITEM& it = m->items[i];
        if (it.flags & MF_SEPARATOR) {
            qm->addSeparator();
            continue;
        }
        QString text = QString::fromUtf8(it.text.c_str());
        QAction* a;
        if (it.sub) {
            QMenu* sub = qm->addMenu(text);
            // Only bar menus get these links; RefillShownMenu needs both to rebuild the submenu
            // later.
            if (bar_items)
                if (MENU_OBJ* child = MenuOf(it.sub)) {
                    child->shown_in = sub;
                    child->bar_owner = owner;
                }
            FillQtMenu(sub, it.sub, owner, bar_items);
            a = sub->menuAction();
            QObject::connect(sub, &QMenu::aboutToHide, [owner] { CheckMenusClosed(owner); });
        } else {
            a = qm->addAction(text);
        }
        if (bar_items)
            it.action = a;
        a->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
        if (it.flags & MF_CHECKED) {
            a->setCheckable(true);
            a->setChecked(true);
        }
        // WM_MENUSELECT names a popup by its index and a command by its id: a submenu in third
        // place sends 2, command 105 sends 105.
        UINT item_word = it.sub ? UINT(i) : it.id;
        HMENU holder = menu;
        bool popup = it.sub != nullptr;
        UINT id = it.id;
        // Only values are captured, not the item itself, since the items may move or vanish before
        // the notice is delivered. The lookup inside finds the item again, reports its flags as
        // they are then, and sends nothing if it is gone.
        QObject::connect(a, &QAction::hovered, [owner, holder, item_word, popup, id, i] {
            QueueNotification([owner, holder, item_word, popup, id, i] {
                MENU_ITEM* cur = FindItem(holder, popup ? UINT(i) : id, popup ? MF_BYPOSITION : MF_BYCOMMAND, nullptr);
                if (cur)
                    SendMenuSelect(owner, item_word, MF_HILITE | MF_MOUSESELECT | StateFlags(*cur), holder);
            });
        });
        // A command closes the session first and then posts WM_COMMAND, so the owner hears of the
        // closing before it handles the command. The check started by the hiding menu then finds
        // no session and sends nothing more.
        if (!popup) {
            QObject::connect(a, &QAction::triggered, [owner, id] {
                QueueNotification([owner, id] {
                    SendMenuClosed(owner);
                    PostMessageA(owner, WM_COMMAND, MAKEWPARAM(id, 0), 0);
                });
            });
        }
    }
}

// A menu of a menu bar whose items changed: its Qt menu is filled again.
void RefillShownMenu(HMENU menu)
{
    MENU_OBJ* m = MenuOf(menu);
    // Null for a menu that is not a bar submenu, and also once the Qt menu has been deleted with
    // its bar.
    if (!m || !m->shown_in)
        return;
    // Clearing deletes the actions the Qt menu owns, and the items' pointers to them become null;
    // the fill below creates new actions and links them again.
    m->shown_in->clear();
    FillQtMenu(m->shown_in, menu, m->bar_owner, true);
}

// The menu holding the item (by command anywhere in the tree, or by position in menu itself) and
// the item's index there; false when there is none.
bool LocateItem(HMENU menu, UINT position, UINT flags, HMENU* holder, size_t* index)
{
    HMENU found_in = nullptr;
    MENU_ITEM* it = FindItem(menu, position, flags, &found_in);
    // When nothing was found, found_in is still null, which is not a valid key, so m is null as
    // well.
    MENU_OBJ* m = MenuOf(found_in);
    if (!it || !m)
        return false;
    *holder = found_in;
    *index = static_cast<size_t>(it - m->items.data());
    return true;
}

// Flattens the tree for the test record: a popup is followed directly by its contents, and
// separators are left out.
void CollectItems(HMENU menu, std::vector<layer_test::POPUP_ITEM>* out)
{
    MENU_OBJ* m = MenuOf(menu);
    if (!m)
        return;
    for (const MENU_ITEM& it : m->items) {
        if (it.flags & MF_SEPARATOR)
            continue;
        layer_test::POPUP_ITEM p;
        p.id = it.id;
        p.text = it.text;
        p.grayed = (it.flags & MF_GRAYED) != 0;
        p.enabled = !(it.flags & (MF_GRAYED | MF_DISABLED));
        p.checked = (it.flags & MF_CHECKED) != 0;
        p.popup = it.sub != nullptr;
        out->push_back(p);
        if (it.sub)
            CollectItems(it.sub, out);
    }
}

}  // namespace

// Any selection opens a menu session for its owner, which SendMenuClosed later ends. The item
// travels in the low word of wParam and the flags in the high word.
void SendMenuSelect(HWND owner, UINT item, UINT flags, HMENU menu)
{
    g_session_owner = owner;
    SendMessageA(owner, WM_MENUSELECT, MAKEWPARAM(item, flags), reinterpret_cast<LPARAM>(menu));
}

// Several paths may report the same closing: a chosen command, the hidden menu's check and the end
// of TrackPopupMenu. Only the first finds a session of this owner, so the closing message goes out
// once per session.
void SendMenuClosed(HWND owner)
{
    if (!g_session_owner || g_session_owner != owner)
        return;
    // Cleared before sending, so a handler that leads back here does not produce a second message.
    g_session_owner = nullptr;
    SendMessageA(owner, WM_MENUSELECT, MAKEWPARAM(0, MENU_CLOSED_FLAGS), 0);
}

// Builds a Qt bar from the window's menu and records the links that later changes go through. A
// window with no menu, an unknown menu or no host is left as it is.
void AttachMenuBar(WND* w)
{
    if (!w->menu || !MenuOf(w->menu) || !w->host)
        return;
    auto* bar = new QMenuBar();
    // Keeps the bar inside the window on platforms that would otherwise move it to a global menu
    // bar.
    bar->setNativeMenuBar(false);
    HWND owner = w->handle;
    MENU_OBJ* m = MenuOf(w->menu);
    for (size_t i = 0; i < m->items.size(); ++i) {
        MENU_ITEM& it = m->items[i];
        QString text = QString::fromUtf8(it.text.c_str());
        QAction* a;
        if (it.sub) {
            QMenu* sub = bar->addMenu(text);
            if (MENU_OBJ* child = MenuOf(it.sub)) {
                child->shown_in = sub;
                child->bar_owner = owner;
            }
            FillQtMenu(sub, it.sub, owner, true);
            QObject::connect(sub, &QMenu::aboutToHide, [owner] { CheckMenusClosed(owner); });
            a = sub->menuAction();
        } else {
            // A title without a submenu acts as a command and follows the same close-then-post
            // order as the items in FillQtMenu.
            a = bar->addAction(text);
            UINT id = it.id;
            QObject::connect(a, &QAction::triggered, [owner, id] {
                QueueNotification([owner, id] {
                    SendMenuClosed(owner);
                    PostMessageA(owner, WM_COMMAND, MAKEWPARAM(id, 0), 0);
                });
            });
        }
        it.action = a;
        SyncAction(it);
    }
    HMENU bar_menu = w->menu;
    // Qt reports only the hovered action, so the title is found by comparing action pointers.
    // Hovers over items inside the menus match no title and fall through; FillQtMenu's own
    // handlers report them.
    QObject::connect(bar, &QMenuBar::hovered, [owner, bar_menu, m](QAction* a) {
        for (size_t i = 0; i < m->items.size(); ++i) {
            if (m->items[i].action != a)
                continue;
            UINT flags = MF_HILITE | MF_MOUSESELECT | StateFlags(m->items[i]);
            UINT item = m->items[i].sub ? UINT(i) : m->items[i].id;
            QueueNotification([owner, bar_menu, item, flags] {
                // The menu may have been destroyed between the hover and its delivery; the
                // selection is then dropped.
                if (MenuOf(bar_menu))
                    SendMenuSelect(owner, item, flags, bar_menu);
            });
        }
    });
    w->host->SetMenuBar(bar);
    // Test mode uses a fixed height, so window layout there does not vary with the Qt style or
    // font.
    w->menu_bar_height = TestMode() ? 20 : bar->sizeHint().height();
}

// Deleting the bar takes its Qt menus and actions with it, so the shown_in and action pointers of
// the menu objects become null. The menu objects themselves stay.
void DetachMenuBar(WND* w)
{
    if (w->host && w->host->MenuBar()) {
        delete w->host->MenuBar();
        w->host->SetMenuBar(nullptr);
    }
}

}  // namespace layer

using namespace layer;

HMENU LoadMenuA(HINSTANCE instance, const char* name)
{
    // Only menus named by an integer id are found; a string name yields null.
    if (!IS_INTRESOURCE(name))
        return nullptr;
    const MENU_RESOURCE* r = FindMenuResource(instance, LOWORD(reinterpret_cast<uintptr_t>(name)));
    if (!r)
        return nullptr;
    HMENU menu = NewMenu();
    BuildFrom(menu, *r, 0, 0);
    return menu;
}

HMENU CreateMenu() { return NewMenu(); }
HMENU CreatePopupMenu() { return NewMenu(); }

BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR idOrSubmenu, const char* text)
{
    MENU_OBJ* m = MenuOf(menu);
    if (!m)
        return FALSE;
    MENU_ITEM it;
    // Other flag bits are dropped, so the stored flags hold state and kind only.
    it.flags = flags & (MF_POPUP | MF_SEPARATOR | MF_GRAYED | MF_DISABLED | MF_CHECKED);
    it.text = text ? text : "";
    if (flags & MF_POPUP) {
        // A popup item needs a live submenu. From then on the submenu belongs to this menu, as
        // DestroyMenu takes it down along with its parent.
        if (!MenuOf(reinterpret_cast<HMENU>(idOrSubmenu)))
            return FALSE;
        it.sub = reinterpret_cast<HMENU>(idOrSubmenu);
    } else {
        it.id = static_cast<UINT>(idOrSubmenu);
    }
    m->items.push_back(it);
    return TRUE;
}

// The new item goes before the one located. Popups are refused, so an inserted item never carries
// a submenu.
BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR id, const char* text)
{
    HMENU holder = menu;
    size_t index = 0;
    MENU_OBJ* m = MenuOf(menu);
    if (!m || (flags & MF_POPUP))
        return FALSE;
    // A position past the end appends: with three items, position 3 or 0xFFFFFFFF gives index 3. A
    // command id that is not found has no such fallback and fails.
    if ((flags & MF_BYPOSITION) && position >= m->items.size()) {
        index = m->items.size();
    } else if (!LocateItem(menu, position, flags & MF_BYPOSITION, &holder, &index)) {
        return FALSE;
    }
    MENU_ITEM it;
    it.flags = flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED | MF_CHECKED);
    it.text = text ? text : "";
    it.id = (flags & MF_SEPARATOR) ? 0 : static_cast<UINT>(id);
    // By command the match may sit in a submenu, so the target can be a different menu from m.
    MENU_OBJ* target = MenuOf(holder);
    target->items.insert(target->items.begin() + static_cast<std::ptrdiff_t>(index), it);
    RefillShownMenu(holder);
    return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags)
{
    HMENU holder = nullptr;
    size_t index = 0;
    if (!LocateItem(menu, position, flags & MF_BYPOSITION, &holder, &index))
        return FALSE;
    MENU_OBJ* m = MenuOf(holder);
    // The handle is copied out first because the erase destroys the item that holds it.
    const HMENU sub = m->items[index].sub;
    m->items.erase(m->items.begin() + static_cast<std::ptrdiff_t>(index));
    if (sub)
        DestroyMenu(sub);
    RefillShownMenu(holder);
    return TRUE;
}

BOOL DestroyMenu(HMENU menu)
{
    MENU_OBJ* m = MenuOf(menu);
    if (!m)
        return FALSE;
    // The submenu handles are gathered before the erase, which destroys the item list. Erasing
    // ahead of the recursion also means a menu that turns up again inside its own tree is no
    // longer found, so the recursion ends.
    std::vector<HMENU> subs;
    for (MENU_ITEM& it : m->items)
        if (it.sub)
            subs.push_back(it.sub);
    Menus().erase(reinterpret_cast<uintptr_t>(menu));
    for (HMENU s : subs)
        DestroyMenu(s);
    return TRUE;
}

HMENU GetMenu(HWND hwnd)
{
    WND* w = FromHandle(hwnd);
    // Only a window without a parent reports a menu.
    return (w && !w->parent) ? w->menu : nullptr;
}

HMENU GetSubMenu(HMENU menu, int position)
{
    MENU_OBJ* m = MenuOf(menu);
    if (!m || position < 0 || size_t(position) >= m->items.size())
        return nullptr;
    return m->items[size_t(position)].sub;
}

// An unknown menu gives -1, which tells it apart from an empty one with 0.
int GetMenuItemCount(HMENU menu)
{
    MENU_OBJ* m = MenuOf(menu);
    return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position)
{
    MENU_OBJ* m = MenuOf(menu);
    if (!m || position < 0 || size_t(position) >= m->items.size())
        return 0xFFFFFFFFu;
    const MENU_ITEM& it = m->items[size_t(position)];
    // A submenu has no command id, so it gives the same value as a bad position.
    return it.sub ? 0xFFFFFFFFu : it.id;
}

// flags serves twice: MF_BYPOSITION steers the lookup and the gray and disable bits are the new
// state. Both bits are replaced together, so passing neither to a grayed item enables it and
// returns MF_GRAYED.
DWORD EnableMenuItem(HMENU menu, UINT id, UINT flags)
{
    MENU_ITEM* it = FindItem(menu, id, flags, nullptr);
    if (!it)
        return 0xFFFFFFFFu;
    DWORD prev = it->flags & (MF_GRAYED | MF_DISABLED);
    it->flags = (it->flags & ~UINT(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    SyncAction(*it);
    return prev;
}

DWORD CheckMenuItem(HMENU menu, UINT id, UINT flags)
{
    MENU_ITEM* it = FindItem(menu, id, flags, nullptr);
    if (!it)
        return 0xFFFFFFFFu;
    DWORD prev = it->flags & MF_CHECKED;
    // Only the check bit is replaced; gray and disabled states stay.
    it->flags = (it->flags & ~UINT(MF_CHECKED)) | (flags & MF_CHECKED);
    SyncAction(*it);
    return prev;
}

UINT GetMenuState(HMENU menu, UINT id, UINT flags)
{
    MENU_ITEM* it = FindItem(menu, id, flags, nullptr);
    return it ? StateFlags(*it) : 0xFFFFFFFFu;
}

// Returns the full length when there is no buffer, otherwise the number of bytes copied. Capacity
// 5 with the text "Open..." copies "Open" plus the terminator and returns 4. The buffer is emptied
// first, so a failed lookup leaves an empty string.
int GetMenuStringA(HMENU menu, UINT id, char* buffer, int capacity, UINT flags)
{
    if (buffer && capacity > 0)
        buffer[0] = '\0';
    MENU_ITEM* it = FindItem(menu, id, flags, nullptr);
    if (!it)
        return 0;
    int len = static_cast<int>(it->text.size());
    if (!buffer || capacity <= 0)
        return len;
    int n = std::min(capacity - 1, len);
    std::memcpy(buffer, it->text.data(), size_t(n));
    buffer[n] = '\0';
    return n;
}

// Changes a plain item in place, so the Qt action is updated without a refill. Popups and
// separators are refused, both as the item found and as the new kind.
BOOL ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR newId, const char* text)
{
    MENU_ITEM* it = FindItem(menu, position, flags, nullptr);
    if (!it || (it->flags & (MF_POPUP | MF_SEPARATOR)) || (flags & (MF_POPUP | MF_SEPARATOR | MF_BITMAP)))
        return FALSE;
    it->id = static_cast<UINT>(newId);
    it->text = text ? text : "";
    it->flags = (it->flags & ~UINT(MF_GRAYED | MF_DISABLED | MF_CHECKED)) | (flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED));
    if (it->action)
        it->action->setText(QString::fromUtf8(it->text.c_str()));
    SyncAction(*it);
    return TRUE;
}

// Nothing is drawn here, since item changes go to the Qt actions when they are made; the result
// only says whether the window exists.
BOOL DrawMenuBar(HWND hwnd) { return FromHandle(hwnd) ? TRUE : FALSE; }

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*)
{
    if (!MenuOf(menu) || !FromHandle(owner))
        return FALSE;
    // In test mode no Qt menu opens: the popup is recorded and a queued answer is played through
    // as hovers, closing and choice.
    if (TestMode()) {
        layer_test::POPUP_RECORD rec;
        rec.owner = owner;
        rec.point = POINT{x, y};
        rec.flags = flags;
        CollectItems(menu, &rec.items);
        g_popup_records.push_back(rec);
        if (g_popup_answers.empty()) {
            TestFailure("popup menu opened with no answer queued");
            return FALSE;
        }
        layer_test::POPUP_ANSWER answer = g_popup_answers.front();
        g_popup_answers.pop_front();
        for (UINT id : answer.hover) {
            HMENU holder = nullptr;
            MENU_ITEM* it = FindItem(menu, id, MF_BYCOMMAND, &holder);
            if (it)
                SendMenuSelect(owner, id, MF_HILITE | MF_MOUSESELECT | StateFlags(*it), holder);
        }
        // Starts a session even if nothing was hovered, so the closing message is sent in that
        // case too.
        g_session_owner = owner;
        SendMenuClosed(owner);
        // An answer of 0 means the popup was dismissed. A grayed or disabled choice posts no
        // command, as a user could not pick it.
        MENU_ITEM* chosen = answer.id ? FindItem(menu, answer.id, MF_BYCOMMAND, nullptr) : nullptr;
        if (chosen && !(chosen->flags & (MF_GRAYED | MF_DISABLED)))
            PostMessageA(owner, WM_COMMAND, MAKEWPARAM(answer.id, 0), 0);
        return TRUE;
    }
    if (!ApplicationReady())
        return FALSE;
    QMenu qm;
    // The popup is temporary, so it must not overwrite the links that tie these menus to a bar.
    FillQtMenu(&qm, menu, owner, false);
    // The popup's own choices post through the notifications above; the loop below runs the layer's
    // queue until the menu has closed, as a modal menu loop would.
    bool closed = false;
    // Waking Qt alone does not make GetMessage return; a harmless queued message does.
    QObject::connect(&qm, &QMenu::aboutToHide, [&closed, owner] {
        closed = true;
        PostMessageA(owner, WM_NULL, 0, 0);
    });
    g_session_owner = owner;
    qm.popup(QPoint(x, y));
    while (!closed && qm.isVisible()) {
        MSG m;
        // GetMessageA returns zero for WM_QUIT. The quit is posted again with its exit code so
        // that the caller's message loop sees it too and ends.
        if (!GetMessageA(&m, nullptr, 0, 0)) {
            PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        DispatchMessageA(&m);
    }
    // A chosen item's notification (close notice, then the posted command) is still queued.
    QCoreApplication::processEvents();
    // Covers a popup dismissed without a choice. Running through the timer and the queue puts it
    // behind the events already handled; if a chosen item has closed the session by then, it does
    // nothing. Only owner is captured, as the locals are gone by that time.
    QTimer::singleShot(0, [owner] { QueueNotification([owner] { SendMenuClosed(owner); }); });
    return TRUE;
}

namespace layer_test {

void AnswerPopupMenu(UINT id, std::vector<UINT> hover)
{
    g_popup_answers.push_back(POPUP_ANSWER{id, std::move(hover)});
}

std::vector<POPUP_RECORD> PopupRecords() { return g_popup_records; }

// Forgets answers, records and the session, while the menu objects and their handles stay valid.
void ResetMenuState()
{
    g_popup_answers.clear();
    g_popup_records.clear();
    g_session_owner = nullptr;
}

// Sends the selection directly, without the Qt bar, so it also works for a window that has no
// host. False when the window has no menu or the index is out of range.
bool HoverMenuTitle(HWND frame, int index)
{
    HMENU bar = GetMenu(frame);
    MENU_OBJ* m = MenuOf(bar);
    if (!m || index < 0 || size_t(index) >= m->items.size())
        return false;
    const MENU_ITEM& it = m->items[size_t(index)];
    SendMenuSelect(frame, it.sub ? UINT(index) : it.id, MF_HILITE | MF_MOUSESELECT | StateFlags(it), bar);
    return true;
}

bool HoverMenuItem(HWND frame, UINT id)
{
    HMENU holder = nullptr;
    MENU_ITEM* it = FindItem(GetMenu(frame), id, MF_BYCOMMAND, &holder);
    if (!it)
        return false;
    SendMenuSelect(frame, id, MF_HILITE | MF_MOUSESELECT | StateFlags(*it), holder);
    return true;
}

void CloseMenus(HWND frame) { SendMenuClosed(frame); }

bool ChooseMenuItem(HWND frame, UINT id)
{
    MENU_ITEM* it = FindItem(GetMenu(frame), id, MF_BYCOMMAND, nullptr);
    // A missing or unavailable item is refused before any message goes out.
    if (!it || (it->flags & (MF_GRAYED | MF_DISABLED)))
        return false;
    // Hovers the item only if no session is open, so the closing message below has a selection
    // before it, while a test that already hovered gets no extra one.
    if (!g_session_owner)
        HoverMenuItem(frame, id);
    SendMenuClosed(frame);
    PostMessageA(frame, WM_COMMAND, MAKEWPARAM(id, 0), 0);
    return true;
}

}  // namespace layer_test
