#pragma once
// The base of the program's dialogs, made from dialog templates and shown modally. The dialog
// registry binds an open dialog window to its object from WM_INITDIALOG to WM_DESTROY.
#include <cstdint>

#include "platform/windlg.h"
#include "platform/windows.h"

class CLDlg {
public:
    // Not alive, no window, result 0.
    CLDlg(HWND owner, WORD template_id, HINSTANCE instance);
    // When still alive, sends the dialog the destroy notice. The pair of this object then leaves
    // the registry in any case, so that no later message reaches it.
    virtual ~CLDlg();
    // The default handler; true when it handled the message:
    //   WM_INITDIALOG                     result = 0; handled
    //   WM_COMMAND from 1 (OK) / 2 (Cancel), code 0
    //                                     result = 1 / 0, WM_CLOSE posted to the dialog; handled
    //   WM_COMMAND from 1 or 2, other code nothing; handled
    //   WM_CLOSE                          modal: the dialog ends with result; handled.
    //                                     Otherwise not handled
    // Anything else is not handled. So OK and Cancel end the dialog only through the close request.
    virtual bool DlgProc(UINT message, WPARAM wParam, LPARAM lParam);

    CLDlg(const CLDlg&) = delete;
    CLDlg& operator=(const CLDlg&) = delete;

    // Shows the dialog modally and returns its end value: 1 after OK, 0 after Cancel, Escape or the
    // close box (or what a derived handler ended it with). 0 at once, showing nothing, while the
    // dialog is already open; -1 without owner or instance, or when the platform cannot show it.
    int ShowModal();

    // The procedure given to the platform for every dialog: routes each message of a registered
    // dialog window to its object, binding the object that WM_INITDIALOG carries in lParam.
    static INT_PTR CALLBACK Dlg_ProcMain(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    HWND Window() const { return window; }
    HWND Owner() const { return owner; }
    HINSTANCE Instance() const { return instance; }
    WORD Template() const { return template_id; }
    bool IsModal() const { return modal; }
    bool IsAlive() const { return alive; }
    bool Result() const { return result; }

protected:
    HWND window = nullptr;
    HWND owner = nullptr;
    HINSTANCE instance = nullptr;
    bool modal = false;
    bool alive = false;
    bool result = false;
    WORD template_id = 0;
};
