#pragma once
// Tooltips and status-bar help for the two header buttons of the output pane's tracks, as the
// toolbar's buttons have them: "ﾁｬﾝﾈﾙを入れ替えます" over the channel-swap button, "ﾄﾗｯｸをﾐｭｰﾄします"
// over the mute button. The help is painted over the status bar through the frame's menu-help
// path and taken away when the pointer leaves the button (a timer notices a pointer that left
// the pane altogether).
#include <cstdint>

#include "model/view_scale.h"
#include "platform/windows.h"
#include "views/track_hit.h"

class TRACK_DATA_CLASS;

// Timer id on the pane while a button's help shows.
constexpr UINT_PTR HEADER_HELP_TIMER = 26;
constexpr UINT HEADER_HELP_POLL_MS = 300;

class HEADER_HELP {
public:
    HEADER_HELP() = default;
    HEADER_HELP(const HEADER_HELP&) = delete;
    HEADER_HELP& operator=(const HEADER_HELP&) = delete;

    // Makes the pane's tooltip control with one tool per button kind (ids 1 swap, 2 mute).
    void Create(HWND pane);
    // A pointer move over the pane at client (x, y): the tools follow the button under it, the
    // tooltip is told, and the status bar shows that button's help or, when it leaves the
    // buttons, what it showed before.
    void Move(const TRACK_DATA_CLASS& model, const VIEW_SCALE& view, int x, int y);
    // A press hides the tip until the pointer leaves the button.
    void Press(UINT message, int x, int y);
    // HEADER_HELP_TIMER: the help goes when the pointer is no longer over the button.
    void Timer(const TRACK_DATA_CLASS& model, const VIEW_SCALE& view);

    HWND Tooltip() const { return tooltip; }
    HEADER_BUTTON Shown() const { return shown; }

private:
    void Show(HEADER_BUTTON button);
    void Restore();

    HWND pane = nullptr;
    HWND tooltip = nullptr;
    HEADER_BUTTON shown = HEADER_BUTTON::NONE;
};
