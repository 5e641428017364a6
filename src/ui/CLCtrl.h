#pragma once
// The base of the common controls whose messages the program intercepts. Subclassing replaces the
// control's window procedure by CLCtrl::Wnd_ProcMain, which routes every message of the control
// through the control registry to the object's WndProc.
#include "platform/windows.h"

class CLCtrl {
public:
    // All fields empty.
    CLCtrl();
    // A control made elsewhere; nothing is subclassed yet.
    CLCtrl(HWND window, HWND parent, HINSTANCE instance);
    // Drops the object's pair from the control registry. Should the subclassed control still
    // exist, its previous procedure is put back first, so that no later message reaches this
    // object.
    virtual ~CLCtrl();
    // The default handler handles nothing and answers 0. A subclassing class calls the previous
    // procedure itself (CallPrevious) for the control's own processing.
    virtual LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam);

    CLCtrl(const CLCtrl&) = delete;
    CLCtrl& operator=(const CLCtrl&) = delete;

    // When target is not yet subclassed: records the control as target's subclassed window, adds
    // the pair (control, target) to the registry and replaces the control's procedure by
    // Wnd_ProcMain, keeping the previous one. False, changing nothing, for a null target, a
    // target already subclassed, a control that does not exist, or a registry that cannot grow.
    static bool Subclass(HWND control, CLCtrl* target);

    // The replacement procedure: a window missing from the registry gets the standard beep and
    // the answer 0. On WM_DESTROY, after the object's WndProc, the previous procedure is put back,
    // the pair leaves the registry, and the object forgets the window.
    static LRESULT CALLBACK Wnd_ProcMain(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    HWND Window() const { return window; }
    HWND Parent() const { return parent; }
    HWND SubclassedWindow() const { return subclassed_window; }
    HINSTANCE Instance() const { return instance; }
    bool IsSubclassed() const { return subclassed; }
    WNDPROC PreviousProcedure() const { return previous_procedure; }

protected:
    // The control's own processing of a message: its previous procedure, or 0 when not subclassed.
    LRESULT CallPrevious(UINT message, WPARAM wParam, LPARAM lParam);

    HWND window = nullptr;
    HWND parent = nullptr;
    HWND subclassed_window = nullptr;
    HINSTANCE instance = nullptr;
    bool subclassed = false;
    WNDPROC previous_procedure = nullptr;
};
