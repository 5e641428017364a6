#include "ui/CLCtrl.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

namespace {

using CONTROL_PAIR = std::pair<HWND, CLCtrl*>;

// A handful of entries at most, so a linear search is all it needs.
std::vector<CONTROL_PAIR>& Registry()
{
    static std::vector<CONTROL_PAIR> pairs;
    return pairs;
}

CLCtrl* Find(HWND hwnd)
{
    for (const CONTROL_PAIR& p : Registry())
        if (p.first == hwnd)
            return p.second;
    return nullptr;
}

void Drop(const CLCtrl* object)
{
    auto& pairs = Registry();
    pairs.erase(std::remove_if(pairs.begin(), pairs.end(), [object](const CONTROL_PAIR& p) { return p.second == object; }),
                pairs.end());
}

}  // namespace

CLCtrl::CLCtrl() = default;

CLCtrl::CLCtrl(HWND control_window, HWND parent_window, HINSTANCE control_instance)
    : window(control_window), parent(parent_window), instance(control_instance)
{
}

CLCtrl::~CLCtrl()
{
    // Put the previous procedure back only while ours is the current one: a procedure installed
    // over ours would otherwise be cut out of the chain. If one was, our procedure still runs for
    // that control, finds no pair and only beeps.
    if (subclassed && IsWindow(subclassed_window) &&
        GetWindowLongPtrA(subclassed_window, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&CLCtrl::Wnd_ProcMain))
        SetWindowLongPtrA(subclassed_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_procedure));
    Drop(this);
}

LRESULT CLCtrl::WndProc(UINT, WPARAM, LPARAM) { return 0; }

LRESULT CLCtrl::CallPrevious(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!subclassed || !previous_procedure)
        return 0;
    return CallWindowProcA(previous_procedure, subclassed_window, message, wParam, lParam);
}

bool CLCtrl::Subclass(HWND control, CLCtrl* target)
{
    if (!target || target->subclassed || !IsWindow(control))
        return false;
    try {
        Registry().emplace_back(control, target);
    } catch (const std::bad_alloc&) {
        return false;
    }
    target->subclassed_window = control;
    target->previous_procedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CLCtrl::Wnd_ProcMain)));
    target->subclassed = true;
    return true;
}

LRESULT CALLBACK CLCtrl::Wnd_ProcMain(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CLCtrl* object = Find(hwnd);
    if (!object) {
        MessageBeep(MB_SIMPLE_BEEP);
        return 0;
    }
    LRESULT result = object->WndProc(message, wParam, lParam);
    if (message == WM_DESTROY) {
        if (object->previous_procedure && IsWindow(hwnd))
            SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(object->previous_procedure));
        Drop(object);
        object->window = nullptr;
        object->subclassed_window = nullptr;
        object->subclassed = false;
    }
    return result;
}
