// The dialog manager: templates, modal dialogs on the layer's queue, dialog navigation and access
// to dialog items.
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

#include "platform/dc_target.h"
#include "platform/dialog_internal.h"
#include "platform/resources.h"
#include "platform/top_host.h"

namespace layer {
namespace {

// Builds dialogs from registered templates and runs each in a nested message loop until EndDialog
// marks it ended. DialogBoxParamA pushes a DIALOG_STATE on the stack of open dialogs, creates the
// window and its items, sends WM_INITDIALOG and then pumps messages, offering them to
// DialogNavigate before they are dispatched. DialogClassProc finds the state by window handle and
// asks the program's dialog procedure first, DefDlgProcA second. The item helpers at the end work
// through the child controls and keep no state of their own. In test mode an idle hook plays a
// script against the top of the stack.
constexpr const char* DIALOG_CLASS = "layer_dialog";
constexpr const char* DEFAULT_DIALOG_FACE = "ＭＳ Ｐゴシック";

// Keyed by instance address. Registration and lookup both replace a null instance with
// ProgramInstance(), so the two spellings share one entry.
std::map<uintptr_t, std::vector<DIALOG_RESOURCE>>& Templates()
{
    static std::map<uintptr_t, std::vector<DIALOG_RESOURCE>> templates;
    return templates;
}

// Open dialogs, innermost last.
std::vector<std::unique_ptr<DIALOG_STATE>>& Open()
{
    // Held by unique_ptr so that a DIALOG_STATE keeps its address when a nested dialog makes the
    // vector grow; DialogBoxParamA holds a raw pointer to its state throughout.
    static std::vector<std::unique_ptr<DIALOG_STATE>> open;
    return open;
}

DIALOG_STATE* g_creating = nullptr;  // the dialog whose window is being created

// The result points into the registered vector, so registering templates again for the same
// instance while a dialog is being built would leave it dangling.
const DIALOG_RESOURCE* FindTemplate(HINSTANCE instance, WORD id)
{
    auto it = Templates().find(reinterpret_cast<uintptr_t>(instance ? instance : ProgramInstance()));
    if (it == Templates().end())
        return nullptr;
    for (const DIALOG_RESOURCE& d : it->second)
        if (d.id == id)
            return &d;
    return nullptr;
}

// Rounds halves away from zero, with a 64-bit product so that large values do not overflow. For
// example -3 * 2 / 4 gives p = -6, half = 2 and -((6 + 2) / 4) = -2. den must be positive.
int MulDivRound(int value, int num, int den)
{
    int64_t p = int64_t(value) * num;
    int64_t half = den / 2;
    return static_cast<int>(p >= 0 ? (p + half) / den : -((-p + half) / den));
}

bool IsPush(HWND hwnd)
{
    CONTROL_KIND k;
    return ControlKind(hwnd, &k) && k == CONTROL_KIND::PUSH;
}

bool IsButtonKind(HWND hwnd)
{
    CONTROL_KIND k;
    return ControlKind(hwnd, &k) && (k == CONTROL_KIND::PUSH || k == CONTROL_KIND::CHECK || k == CONTROL_KIND::RADIO);
}

// The first match among the direct children wins. The type bits are masked out before comparing,
// since the rest of the style word holds unrelated flags.
HWND DefaultButton(WND* dialog)
{
    for (WND* c : dialog->children)
        if (IsPush(c->handle) && (c->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            return c->handle;
    return nullptr;
}

bool Takes(WND* c) { return IsShowing(c) && c->enabled; }

// Focus given by the dialog itself (its first field when it opens, Tab and Shift+Tab) selects the
// whole text of an edit field, as the desktop's dialogs do; a click keeps the caret where it lands.
void FocusDialogItem(HWND item)
{
    SetFocus(item);
    CONTROL_KIND kind;
    // The focus is read back above because handlers run by SetFocus may have moved it. The range 0
    // to -1 means the whole text.
    if (GetFocus() == item && ControlKind(item, &kind) && kind == CONTROL_KIND::EDIT)
        SendMessageA(item, EM_SETSEL, 0, -1);
}

void MoveTabFocus(WND* dialog, bool backwards)
{
    // Stops are gathered afresh on every key, so controls hidden or disabled since the last one
    // are skipped.
    std::vector<WND*> stops;
    for (WND* c : dialog->children)
        if ((c->style & WS_TABSTOP) && Takes(c))
            stops.push_back(c);
    if (stops.empty())
        return;
    WND* focus = FromHandle(GetFocus());
    auto it = std::find(stops.begin(), stops.end(), focus);
    size_t n = stops.size();
    size_t next;
    // With the focus on no stop, Tab enters at the first and Shift+Tab at the last. Otherwise
    // adding n - 1 steps back without going below zero: from index 0 of 4, (0 + 3) % 4 = 3.
    if (it == stops.end())
        next = backwards ? n - 1 : 0;
    else
        next = (size_t(it - stops.begin()) + (backwards ? n - 1 : 1)) % n;
    FocusDialogItem(stops[next]->handle);
}

// Arrows move through the radio buttons of the focused button's group, checking automatic ones.
bool MoveInRadioGroup(WND* dialog, bool backwards)
{
    WND* focus = FromHandle(GetFocus());
    CONTROL_KIND kind;
    if (!focus || focus->parent != dialog || !ControlKind(focus->handle, &kind) || kind != CONTROL_KIND::RADIO)
        return false;
    const std::vector<WND*>& sib = dialog->children;
    size_t at = size_t(std::find(sib.begin(), sib.end(), focus) - sib.begin());
    // A group runs from a child with WS_GROUP up to, but not including, the next child with
    // WS_GROUP. With the flag on children 0 and 3 and the focus on 1, first becomes 0 and last 2.
    size_t first = at;
    while (first > 0 && !(sib[first]->style & WS_GROUP))
        --first;
    size_t last = at;
    while (last + 1 < sib.size() && !(sib[last + 1]->style & WS_GROUP))
        ++last;
    std::vector<WND*> group;
    for (size_t i = first; i <= last; ++i)
        if (ControlKind(sib[i]->handle, &kind) && kind == CONTROL_KIND::RADIO && Takes(sib[i]))
            group.push_back(sib[i]);
    // The arrow key still counts as handled when there is no other button to move to, so it is not
    // dispatched to the control.
    if (group.size() < 2)
        return true;
    size_t i = size_t(std::find(group.begin(), group.end(), focus) - group.begin());
    WND* to = group[(i + (backwards ? group.size() - 1 : 1)) % group.size()];
    SetFocus(to->handle);
    // A radio button that is not automatic merely takes the focus; checking it is left to the
    // program.
    if (IsAutoRadio(to->handle))
        ClickControl(to->handle);
    return true;
}

std::string TextOf(HWND hwnd)
{
    int n = GetWindowTextLengthA(hwnd);
    // One byte more than the text for the closing NUL; the string is then cut to the length that
    // was really copied.
    std::string s(size_t(std::max(0, n)) + 1, '\0');
    int got = GetWindowTextA(hwnd, &s[0], n + 1);
    s.resize(size_t(std::max(0, got)));
    return s;
}

layer_test::DIALOG_RECORD RecordOf(DIALOG_STATE* d, HWND owner)
{
    layer_test::DIALOG_RECORD r;
    r.template_id = d->template_id;
    r.dialog = d->hwnd;
    r.owner = owner;
    WND* w = FromHandle(d->hwnd);
    if (!w)
        return r;
    r.title = w->text;
    GetWindowRect(d->hwnd, &r.window);
    GetClientRect(d->hwnd, &r.client);
    r.sizing_border = (w->style & WS_THICKFRAME) != 0;
    // Control rectangles arrive in screen coordinates and are recorded relative to the dialog's
    // client origin.
    POINT origin = ClientScreenOrigin(w);
    for (WND* c : w->children) {
        layer_test::DIALOG_CONTROL_RECORD cr;
        cr.id = static_cast<int>(c->id);
        cr.class_name = c->cls ? c->cls->name : "";
        cr.text = TextOf(c->handle);
        RECT wr;
        GetWindowRect(c->handle, &wr);
        cr.rect = RECT{wr.left - origin.x, wr.top - origin.y, wr.right - origin.x, wr.bottom - origin.y};
        cr.visible = IsWindowVisible(c->handle) != FALSE;
        cr.enabled = c->enabled;
        CONTROL_KIND kind;
        if (ControlKind(c->handle, &kind)) {
            switch (kind) {
            case CONTROL_KIND::CHECK:
            case CONTROL_KIND::RADIO: cr.check = static_cast<int>(SendMessageA(c->handle, BM_GETCHECK, 0, 0)); break;
            case CONTROL_KIND::TRACKBAR: cr.position = static_cast<int>(SendMessageA(c->handle, TBM_GETPOS, 0, 0)); break;
            case CONTROL_KIND::PROGRESS: cr.position = static_cast<int>(SendMessageA(c->handle, PBM_GETPOS, 0, 0)); break;
            case CONTROL_KIND::COMBO:
                cr.selection = static_cast<int>(SendMessageA(c->handle, CB_GETCURSEL, 0, 0));
                cr.count = static_cast<int>(SendMessageA(c->handle, CB_GETCOUNT, 0, 0));
                break;
            default: break;
            }
        }
        r.controls.push_back(cr);
    }
    return r;
}

// Test mode: runs the innermost dialog's script when its loop has nothing else to do, and closes a
// dialog that would otherwise wait for ever.
bool DialogIdle()
{
    if (Open().empty())
        return false;
    DIALOG_STATE* d = Open().back().get();
    if (!d->ended && d->scripted && !d->script_ran) {
        // Set before the script runs, so that an idle call arriving while the script pumps
        // messages cannot start it a second time.
        d->script_ran = true;
        layer_test::DIALOG_SCRIPT script(d->hwnd);
        if (d->script)
            d->script(script);
        // Lets messages the script posted take effect before judging whether it left the dialog
        // open.
        PumpDialogs();
        if (!d->ended)
            TestFailure("dialog " + std::to_string(d->template_id) + " still open when its script ended");
    }
    // Reached by a dialog without a script, one whose script left it open, or one still waiting
    // after its script: all are cancelled.
    if (!d->ended)
        EndDialog(d->hwnd, IDCANCEL);
    // Wakes the dialog's loop even if it had already ended, so that it tests its condition again.
    PostMessageA(d->hwnd, WM_NULL, 0, 0);
    return true;
}

LRESULT CALLBACK DialogClassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    DIALOG_STATE* d = DialogOf(hwnd);
    // Messages arrive while CreateWindowExA is still running, before its caller has the handle.
    // The first one ties the window to the state being created; once hwnd is set, no other window
    // can claim that state.
    if (!d && g_creating && !g_creating->hwnd) {
        g_creating->hwnd = hwnd;
        d = g_creating;
    }
    if (d && d->proc) {
        INT_PTR handled = d->proc(hwnd, msg, wParam, lParam);
        // WM_INITDIALOG's answer goes back unchanged because DialogBoxParamA uses it to decide
        // about the focus. For other messages a nonzero answer just means handled.
        if (handled)
            return msg == WM_INITDIALOG ? handled : 0;
        // The dialog procedure may have destroyed the window, and then there is nothing left for
        // the default handling.
        if (!FromHandle(hwnd))
            return 0;
    }
    return DefDlgProcA(hwnd, msg, wParam, lParam);
}

void EnsureDialogClass()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    WNDCLASSA wc;
    wc.lpfnWndProc = DialogClassProc;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1));
    wc.lpszClassName = DIALOG_CLASS;
    RegisterClassA(&wc);
}

RECT ScreenArea()
{
    // A fixed area keeps dialog positions in tests independent of the desktop they run on.
    if (TestMode())
        return RECT{0, 0, 1024, 768};
    QScreen* screen = QGuiApplication::primaryScreen();
    QRect g = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // The right and bottom edges are exclusive, hence left plus width: QRect::right() would be one
    // pixel less.
    return RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

POINT PlaceDialog(const DIALOG_RESOURCE& t, HWND owner, int w, int h)
{
    POINT centre;
    RECT screen = ScreenArea();
    if (t.style & DS_CENTERMOUSE) {
        GetCursorPos(&centre);
    } else if (owner) {
        RECT r;
        GetWindowRect(owner, &r);
        centre = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    } else {
        centre = POINT{(screen.left + screen.right) / 2, (screen.top + screen.bottom) / 2};
    }
    int x = centre.x - w / 2, y = centre.y - h / 2;
    // Keeps the dialog on the screen. On a 1024-pixel screen, a 300-pixel dialog centred on x =
    // 1000 would start at 850 and is moved to 724. The outer max comes last, so a dialog larger
    // than the screen keeps its top-left corner visible.
    x = std::max<int>(screen.left, std::min<int>(x, screen.right - w));
    y = std::max<int>(screen.top, std::min<int>(y, screen.bottom - h));
    return POINT{x, y};
}

}  // namespace

DIALOG_STATE* DialogOf(HWND hwnd)
{
    // A state whose window is still being created has a null hwnd, so a null argument would
    // otherwise match it.
    if (!hwnd)
        return nullptr;
    for (auto& d : Open())
        if (d->hwnd == hwnd)
            return d.get();
    return nullptr;
}

// Does nothing for a stale handle or a child window. Outside test mode it also hands Qt's keyboard
// focus back to the widget behind the focused control, if that control lies in this window.
void ReactivateAfterModal(HWND top)
{
    WND* t = FromHandle(top);
    if (!t || t->parent)
        return;
    Activate(t);
    WND* focus = FromHandle(GetFocus());
    if (focus && focus->control && TopLevelOf(focus) == t && !TestMode())
        focus->control->setFocus(Qt::ActiveWindowFocusReason);
}

HWND OwnerTopLevel(HWND hwnd)
{
    WND* w = FromHandle(hwnd);
    return w ? TopLevelOf(w)->handle : nullptr;
}

// True means the key is used up and the caller must neither translate nor dispatch it.
bool DialogNavigate(DIALOG_STATE* d, const MSG& m)
{
    if (m.message != WM_KEYDOWN && m.message != WM_KEYUP)
        return false;
    WND* dialog = FromHandle(d->hwnd);
    WND* target = FromHandle(m.hwnd);
    if (!dialog || !target || !IsDescendant(target, dialog))
        return false;
    int vk = static_cast<int>(m.wParam);
    bool own_key = vk == VK_RETURN || vk == VK_ESCAPE || vk == VK_TAB;
    // The key-down of these keys is kept from the control, so the matching key-up is swallowed
    // too.
    if (m.message == WM_KEYUP)
        return own_key;
    HWND focus = GetFocus();
    switch (vk) {
    case VK_RETURN: {
        // Enter goes to a focused push button, else to the default button, else to IDOK. In the
        // last case the command is sent even if no such button exists, with a null lParam.
        HWND button = nullptr;
        if (focus && GetParent(focus) == d->hwnd && IsPush(focus))
            button = focus;
        if (!button)
            button = DefaultButton(dialog);
        int id = button ? GetDlgCtrlID(button) : IDOK;
        if (!button && IsPush(GetDlgItem(d->hwnd, IDOK)))
            button = GetDlgItem(d->hwnd, IDOK);
        // A disabled button uses up the key without sending a command.
        if (button && !IsWindowEnabled(button))
            return true;
        SendMessageA(d->hwnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
        return true;
    }
    case VK_ESCAPE: {
        // Escape sends IDCANCEL even when the dialog has no Cancel button; a disabled one blocks
        // it.
        HWND button = GetDlgItem(d->hwnd, IDCANCEL);
        if (button && !IsWindowEnabled(button))
            return true;
        SendMessageA(d->hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(button));
        return true;
    }
    case VK_TAB: MoveTabFocus(dialog, GetKeyState(VK_SHIFT) < 0); return true;
    case VK_LEFT:
    case VK_UP: return MoveInRadioGroup(dialog, true);
    case VK_RIGHT:
    case VK_DOWN: return MoveInRadioGroup(dialog, false);
    case VK_SPACE:
        // Space is taken for buttons alone, so an edit field still receives it as a character.
        if (focus && IsButtonKind(focus)) {
            ClickControl(focus);
            return true;
        }
        return false;
    default: return false;
    }
}

void PumpDialogs()
{
    // A bound keeps a window that never validates itself from hanging the test.
    for (int i = 0; i < 100000; ++i) {
        MSG m;
        if (!PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
            return;
        if (m.message == WM_QUIT) {
            // Posted again because the quit message is meant for the loops further out, which must
            // end as well.
            PostQuitMessage(static_cast<int>(m.wParam));
            return;
        }
        // Looked up for every message, since handling the previous one may have opened or closed a
        // dialog.
        DIALOG_STATE* d = Open().empty() ? nullptr : Open().back().get();
        if (d && m.message == WM_NULL && m.hwnd == d->hwnd)
            continue;
        if (!d || !DialogNavigate(d, m)) {
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
        if (d)
            SyncControlWidgetsOf(FromHandle(d->hwnd));
    }
}

// Returns false if a quit message ended the loop. done is tested between messages, so whatever
// makes it true must also cause a message to arrive, or the loop stays inside GetMessageA.
bool RunModalLoop(HWND owner, const std::function<bool()>& done)
{
    // An owner that was already disabled, say by an outer modal loop, must stay disabled
    // afterwards.
    bool reenable = owner && IsWindowEnabled(owner);
    if (owner)
        EnableWindow(owner, FALSE);
    bool ok = true;
    while (!done()) {
        MSG m;
        if (!GetMessageA(&m, nullptr, 0, 0)) {
            PostQuitMessage(static_cast<int>(m.wParam));
            ok = false;
            break;
        }
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    if (reenable && IsWindow(owner))
        EnableWindow(owner, TRUE);
    return ok;
}

}  // namespace layer

using namespace layer;

void RegisterDialogResources(HINSTANCE instance, const DIALOG_RESOURCE* dialogs, size_t count)
{
    auto& t = Templates()[reinterpret_cast<uintptr_t>(instance ? instance : ProgramInstance())];
    // Replaces whatever the instance had registered before; a null array leaves it with no
    // templates.
    t.assign(dialogs, dialogs ? dialogs + count : dialogs);
}

// Returns the value given to EndDialog, 0 when a quit message broke the loop, or -1 when the
// dialog could not be created. Templates are found by number, so a string name is refused.
INT_PTR DialogBoxParamA(HINSTANCE instance, const char* name, HWND owner, DLGPROC proc, LPARAM param)
{
    EnsureLayer();
    EnsureControlClasses();
    EnsureDialogClass();
    EnsureDialogTestReset();
    if (!IS_INTRESOURCE(name) || !ApplicationReady())
        return -1;
    WORD id = LOWORD(reinterpret_cast<uintptr_t>(name));
    const DIALOG_RESOURCE* tpl = FindTemplate(instance, id);
    if (!tpl)
        return -1;
    HWND owner_top = OwnerTopLevel(owner);

    // Points to pixels at 96 dpi: 9 points become 12 pixels. The negative height passed below asks
    // for character height, not cell height.
    int font_px = MulDivRound(tpl->font_points > 0 ? tpl->font_points : 9, 96, 72);
    const char* face = (tpl->font_face && *tpl->font_face) ? tpl->font_face : DEFAULT_DIALOG_FACE;
    HFONT font = CreateFontA(-font_px, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face);
    QFont qfont;
    if (!font || !FontOfHandle(font, &qfont)) {
        DeleteObject(font);
        return -1;
    }
    QFontMetrics metrics(qfont);
    // Dialog units derive from the font: a quarter of the average letter width across, an eighth
    // of the height down. If the 52 letters measure 312 pixels, base_x is (312 / 26 + 1) / 2 = 6,
    // and 50 units become 75 pixels.
    int base_x = (metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 26 + 1) / 2;
    int base_y = metrics.height();
    auto du_x = [base_x](int v) { return MulDivRound(v, base_x, 4); };
    auto du_y = [base_y](int v) { return MulDivRound(v, base_y, 8); };
    int width = du_x(tpl->cx), height = du_y(tpl->cy);

    // Pushed before the window exists, so that DialogOf finds the state as soon as the first
    // message has supplied the handle.
    Open().push_back(std::make_unique<DIALOG_STATE>());
    DIALOG_STATE* d = Open().back().get();
    d->proc = proc;
    d->template_id = id;
    d->font = font;
    d->base_x = base_x;
    d->base_y = base_y;
    std::string why;
    if (TestMode()) {
        layer_test::SetIdleHook(&DialogIdle);
        d->scripted = TakeDialogScript(id, &d->script, &why);
        // A missing script is reported but the dialog still opens; DialogIdle then cancels it.
        if (!d->scripted)
            TestFailure(why);
    }
    // Read before the owner is disabled and the dialog takes the focus, so that finish can give it
    // back.
    HWND previous_focus = GetFocus();
    bool reenable = owner_top && IsWindowEnabled(owner_top);
    if (owner_top)
        EnableWindow(owner_top, FALSE);

    // Every return from here on must pass through this. The owner is enabled before the dialog is
    // destroyed so that activation can return to it, and the font is deleted once the controls
    // using it are gone. The erase frees d, which is why the result comes in by value.
    auto finish = [&](INT_PTR result) {
        if (reenable && IsWindow(owner_top))
            EnableWindow(owner_top, TRUE);
        if (d->hwnd && IsWindow(d->hwnd))
            DestroyWindow(d->hwnd);
        if (WND* o = FromHandle(owner_top)) {
            if (IsWindow(previous_focus) && TopLevelOf(FromHandle(previous_focus)) == o)
                SetFocus(previous_focus);
            ReactivateAfterModal(o->handle);
        }
        DeleteObject(font);
        Open().erase(std::find_if(Open().begin(), Open().end(), [d](const auto& p) { return p.get() == d; }));
        return result;
    };

    // Without WS_VISIBLE the window stays hidden until its items exist, WM_INITDIALOG has run and
    // its position is known.
    DWORD style = (tpl->style & ~(WS_VISIBLE | WS_CHILD)) | WS_POPUP;
    g_creating = d;
    HWND dlg = CreateWindowExA(tpl->ex_style, DIALOG_CLASS, tpl->title ? tpl->title : "", style, 0, 0, width, height,
                               owner_top, nullptr, instance, nullptr);
    g_creating = nullptr;
    if (!dlg)
        return finish(-1);
    d->hwnd = dlg;
    WND* w = FromHandle(dlg);
    if (QWidget* host = w->host) {
        Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
        host->setWindowFlags(flags);
        host->setWindowModality(Qt::ApplicationModal);
        if (!(style & WS_THICKFRAME))
            host->setFixedSize(width, height);
        host->setFont(qfont);
    }
    SendMessageA(dlg, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);

    for (size_t i = 0; i < tpl->count; ++i) {
        const DIALOG_ITEM_RESOURCE& it = tpl->items[i];
        // For a combo box with base_y = 12, a template height of 60 units gives 90 pixels, which
        // is cut to 12 + 8 = 20.
        int cy = du_y(it.cy);
        // A drop-down list's template height is its list's; the box itself is one line tall.
        if (it.class_name && QString::fromUtf8(it.class_name).compare(QLatin1String(WC_COMBOBOX), Qt::CaseInsensitive) == 0)
            cy = std::min(cy, base_y + 8);
        HWND c = CreateWindowExA(it.ex_style, it.class_name, it.text ? it.text : "", it.style | WS_CHILD, du_x(it.x),
                                 du_y(it.y), du_x(it.cx), cy, dlg,
                                 reinterpret_cast<HMENU>(static_cast<uintptr_t>(static_cast<UINT>(it.id))), instance,
                                 nullptr);
        // One control that cannot be created abandons the whole dialog, and finish removes what
        // was already built.
        if (!c)
            return finish(-1);
        SendMessageA(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    }

    HWND first_stop = nullptr;
    for (WND* c : w->children)
        if (c->style & WS_TABSTOP) {
            first_stop = c->handle;
            break;
        }
    // A nonzero answer accepts first_stop as the focus; zero means the dialog procedure has set
    // the focus itself.
    LRESULT focus_first = SendMessageA(dlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first_stop), param);
    // The procedure may have destroyed the window. A result already given to EndDialog still
    // counts.
    if (!IsWindow(dlg))
        return finish(d->ended ? d->result : -1);
    if (focus_first && first_stop)
        FocusDialogItem(first_stop);

    // Placed after WM_INITDIALOG and from the window's current size, since the procedure may have
    // resized it.
    POINT at = PlaceDialog(*tpl, owner_top, w->w, w->h);
    MoveWindow(dlg, at.x, at.y, w->w, w->h, FALSE);
    SyncControlWidgetsOf(w);
    if (TestMode())
        d->record = AddDialogRecord(RecordOf(d, owner_top));
    // A dialog ended during WM_INITDIALOG is not shown, and the loop below is skipped.
    if (!d->ended && IsWindow(dlg)) {
        ShowWindow(dlg, SW_SHOW);
        ReactivateAfterModal(dlg);
    }

    while (!d->ended && IsWindow(dlg)) {
        MSG m;
        if (!GetMessageA(&m, nullptr, 0, 0)) {
            PostQuitMessage(static_cast<int>(m.wParam));
            d->result = 0;
            break;
        }
        // These are wake-ups from EndDialog or DialogIdle; going round again is enough to test the
        // loop condition.
        if (m.message == WM_NULL && m.hwnd == dlg)
            continue;
        if (!DialogNavigate(d, m)) {
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
        // Handling the message may have destroyed the window, so it is looked up again instead of
        // using w.
        if (WND* again = FromHandle(dlg))
            SyncControlWidgetsOf(again);
    }
    if (TestMode())
        if (layer_test::DIALOG_RECORD* r = DialogRecordAt(d->record))
            r->result = d->result;
    return finish(d->result);
}

// Marks and hides the dialog but does not destroy it: DialogBoxParamA does that once its loop
// stops. A dialog procedure can therefore go on using its controls after this call.
BOOL EndDialog(HWND dialog, INT_PTR result)
{
    DIALOG_STATE* d = DialogOf(dialog);
    if (!d || !IsWindow(dialog))
        return FALSE;
    d->ended = true;
    d->result = result;
    ShowWindow(dialog, SW_HIDE);
    // The loop may be waiting inside GetMessage: give it something to return.
    PostMessageA(dialog, WM_NULL, 0, 0);
    return TRUE;
}

LRESULT DefDlgProcA(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!FromHandle(dialog))
        return 0;
    switch (msg) {
    case WM_CLOSE:
        // Closing asks for Cancel; a dialog ends only through EndDialog.
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
        return 0;
    case WM_GETFONT: {
        DIALOG_STATE* d = DialogOf(dialog);
        return d ? reinterpret_cast<LRESULT>(d->font) : 0;
    }
    // The dialog's font is the one in its DIALOG_STATE, so the message changes nothing here.
    case WM_SETFONT: return 0;
    case DM_GETDEFID: {
        HWND b = DefaultButton(FromHandle(dialog));
        // The high word carries DC_HASDEFID, so that a found button can be told from the plain 0
        // for none.
        return b ? MAKELONG(GetDlgCtrlID(b), DC_HASDEFID) : 0;
    }
    default: return DefWindowProcA(dialog, msg, wParam, lParam);
    }
}

BOOL MapDialogRect(HWND dialog, RECT* rect)
{
    DIALOG_STATE* d = DialogOf(dialog);
    if (!d || !rect)
        return FALSE;
    // Uses the units the items were laid out with, but rounds edges, not widths. With base_x = 6,
    // left 3 and right 6 become 5 and 9, which is 4 apart, while an item 3 units wide is 5 pixels.
    rect->left = MulDivRound(rect->left, d->base_x, 4);
    rect->right = MulDivRound(rect->right, d->base_x, 4);
    rect->top = MulDivRound(rect->top, d->base_y, 8);
    rect->bottom = MulDivRound(rect->bottom, d->base_y, 8);
    return TRUE;
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return SendMessageA(GetDlgItem(dialog, id), msg, wParam, lParam);
}

BOOL SetDlgItemTextA(HWND dialog, int id, const char* text)
{
    return SetWindowTextA(GetDlgItem(dialog, id), text);
}

UINT GetDlgItemTextA(HWND dialog, int id, char* buffer, int capacity)
{
    return static_cast<UINT>(std::max(0, GetWindowTextA(GetDlgItem(dialog, id), buffer, capacity)));
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL is_signed)
{
    // Room for the longest result, "-2147483648" and its NUL.
    char text[16];
    if (is_signed)
        std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    else
        std::snprintf(text, sizeof text, "%u", value);
    return SetDlgItemTextA(dialog, id, text);
}

// Reads blanks, an optional sign if is_signed, then digits, and ignores what follows: "12ab" gives
// 12. Since 0 is also the answer on failure, ok tells the two apart. Without is_signed, "-5" fails
// because no digit comes first.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* ok, BOOL is_signed)
{
    if (ok)
        *ok = FALSE;
    HWND item = GetDlgItem(dialog, id);
    if (!item)
        return 0;
    std::string text = TextOf(item);
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (is_signed && i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    int64_t value = 0;
    size_t digits = 0;
    // Past 32 bits the text is no number the caller could be given.
    const int64_t limit = is_signed ? (negative ? int64_t(1) << 31 : (int64_t(1) << 31) - 1) : (int64_t(1) << 32) - 1;
    // Testing after each digit stops long input before the 64-bit value can overflow. With
    // is_signed, "2147483648" is refused while "-2147483648" is accepted.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
        value = value * 10 + (text[i] - '0');
        if (value > limit)
            return 0;
    }
    if (digits == 0)
        return 0;
    if (ok)
        *ok = TRUE;
    return static_cast<UINT>(negative ? -value : value);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check)
{
    HWND item = GetDlgItem(dialog, id);
    if (!item)
        return FALSE;
    SendMessageA(item, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id)
{
    return static_cast<UINT>(SendMessageA(GetDlgItem(dialog, id), BM_GETCHECK, 0, 0));
}

BOOL CheckRadioButton(HWND dialog, int first, int last, int id)
{
    WND* d = FromHandle(dialog);
    if (!d)
        return FALSE;
    // The handles are collected before any message is sent, so that a handler changing the list of
    // children cannot disturb the walk.
    std::vector<HWND> range;
    for (WND* c : d->children)
        if (c->id >= first && c->id <= last && IsButtonKind(c->handle))
            range.push_back(c->handle);
    // An id outside first to last leaves every button in the range unchecked.
    for (HWND h : range)
        SendMessageA(h, BM_SETCHECK, GetDlgCtrlID(h) == id ? BST_CHECKED : BST_UNCHECKED, 0);
    return TRUE;
}
