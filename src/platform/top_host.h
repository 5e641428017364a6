#pragma once
// Platform-internal: the Qt window of one top-level HWND. It shows the composed surfaces of the
// window's tree and turns Qt input into queued raw input; it never calls a window procedure.
#include <QWidget>

class QMenuBar;

namespace layer {
struct WND;
}

class TOP_HOST : public QWidget {
public:
    explicit TOP_HOST(layer::WND* w);
    ~TOP_HOST() override;
    void SyncGeometry();  // Qt geometry from the window's rectangle
    void SyncTitle();
    void SyncEnabled();
    void ShowHost();
    void Detach();  // the window is gone; the host only waits for deletion
    void SetMenuBar(QMenuBar* bar);
    QMenuBar* MenuBar() const { return bar_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool focusNextPrevChild(bool) override { return false; }
    // Focus is drawn by the windows themselves: Qt's repaint of the whole host on gaining or
    // losing it would only flush the same pixels again.
    void focusInEvent(QFocusEvent*) override {}
    void focusOutEvent(QFocusEvent*) override {}

private:
    void QueueMouse(QMouseEvent* event, int kind);
    void QueueKey(QKeyEvent* event, bool down);
    // Once a window manager has framed the window: shrinks and moves it so that the frame, title
    // bar included, lies within the screen's available area.
    void KeepFrameOnScreen();
    layer::WND* w_;
    QMenuBar* bar_ = nullptr;
    bool syncing_ = false;
    bool frame_checked_ = false;
};

// Qt key to virtual key; 0 for keys the program never sees.
int VirtualKeyOfQtKey(int key);
