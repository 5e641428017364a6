/*
 * Runs modal dialogs as objects. ShowModal hands the object to the platform as the creation
 * parameter, and Dlg_ProcMain enters it into the registry when WM_INITDIALOG brings it back. From
 * then on each message of that window goes to the virtual DlgProc, whose answer tells the platform
 * whether it was handled. OK and Cancel set the result and post a close request, which ends the
 * dialog; WM_DESTROY takes the pair out again.
 */
#include "ui/CLDlg.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

namespace {

using DIALOG_PAIR = std::pair<HWND, CLDlg*>;

// A few entries at most (a dialog and the play dialog it opened), so a linear search will do.
std::vector<DIALOG_PAIR>& Registry()
{
    static std::vector<DIALOG_PAIR> pairs;
    return pairs;
}

CLDlg* Find(HWND hwnd)
{
    for (const DIALOG_PAIR& p : Registry())
        if (p.first == hwnd)
            return p.second;
    return nullptr;
}

// erase keeps the order of the later pairs.
void Drop(const CLDlg* object)
{
    auto& pairs = Registry();
    pairs.erase(std::remove_if(pairs.begin(), pairs.end(), [object](const DIALOG_PAIR& p) { return p.second == object; }),
                pairs.end());
}

}  // namespace

CLDlg::CLDlg(HWND owner_window, WORD template_number, HINSTANCE template_instance)
    : owner(owner_window), instance(template_instance), template_id(template_number)
{
}

CLDlg::~CLDlg()
{
    // The derived part is already gone here, so this notice reaches CLDlg::DlgProc and no
    // override. Dlg_ProcMain then clears alive and drops the pair.
    if (alive)
        SendMessageA(window, WM_DESTROY, 0, 0);
    Drop(this);
}

bool CLDlg::DlgProc(UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        result = false;
        return true;
    case WM_COMMAND: {
        WORD id = LOWORD(wParam);
        if (id != IDOK && id != IDCANCEL)
            return false;
        if (HIWORD(wParam) == BN_CLICKED) {
            result = id == IDOK;
            // Posted, not sent: the command handler returns first, and a derived DlgProc still
            // gets WM_CLOSE and can hold the dialog open.
            PostMessageA(window, WM_CLOSE, 0, 0);
        }
        return true;
    }
    case WM_CLOSE:
        if (!modal)
            return false;
        EndDialog(window, result ? 1 : 0);
        return true;
    default:
        return false;
    }
}

int CLDlg::ShowModal()
{
    if (alive)
        return 0;
    modal = true;
    if (!owner || !instance)
        return -1;
    INT_PTR ended = DialogBoxParamA(instance, MAKEINTRESOURCE(template_id), owner, &CLDlg::Dlg_ProcMain,
                                    reinterpret_cast<LPARAM>(this));
    return static_cast<int>(ended);
}

INT_PTR CALLBACK CLDlg::Dlg_ProcMain(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (CLDlg* object = Find(hwnd)) {
        bool handled = object->DlgProc(message, wParam, lParam);
        // The object is used again after its handler returned, so a handler of WM_DESTROY must not
        // delete it.
        if (message == WM_DESTROY) {
            object->alive = false;
            Drop(object);
        }
        return handled ? TRUE : FALSE;
    }
    if (message != WM_INITDIALOG)
        return FALSE;
    auto* object = reinterpret_cast<CLDlg*>(lParam);
    if (!object)
        return FALSE;
    try {
        // Registered before DlgProc runs, so that notifications caused by filling the controls
        // already find the object.
        Registry().emplace_back(hwnd, object);
    } catch (const std::bad_alloc&) {
        return TRUE;  // shown without its object, as if nothing had to be set up
    }
    object->alive = true;
    object->window = hwnd;
    return object->DlgProc(message, wParam, lParam) ? TRUE : FALSE;
}
