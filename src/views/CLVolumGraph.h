#pragma once
// The envelope graph of the data-volume dialog: one clip envelope drawn as a line through its
// points over a grid of 100-percent lines, edited with the mouse. A press on a point, or beside
// the line where a new point may go, starts dragging that point; it follows the pointer between
// its neighbours until the button is released. Points are never removed one by one: Reset brings
// the curve back to its two default points.
//
// Coordinates: with W x H the stored client size, w' = W - 10 and h' = H - 10 (1 when not
// positive) and r the range, a point (x 0 .. 500, y percent) is drawn at
//   px = x × w' / 500 + 5,  py = trunc((H - 5) - (y × h' / 100) / r)
// (integer divisions truncating), so the data area lies 5 pixels inside each edge, level 0 at
// its bottom and level r × 100 at its top. The editor keeps the first point at x 0 and the last
// at 500, x strictly increasing, and every dragged level at 0 or above (no upper limit).
#include <cstdint>
#include <string>

#include "model/records.h"
#include "platform/windows.h"
#include "ui/CLWnd.h"
#include "views/view_common.h"

class CLVolumGraph : public CLWnd {
public:
    // A visible child of `parent` (class "wndclass_sonabind", clipping its siblings, sunken client
    // edge) at (0, 0), 100 x 100, with child id `id`. No points, range 3.0, no off-screen picture:
    // the first size change that reaches this object makes one.
    CLVolumGraph(HWND parent, int id, HINSTANCE instance = nullptr);
    // Releases the off-screen picture.
    ~CLVolumGraph() override;
    // Besides the base handling:
    //   WM_SIZE         the client rectangle stored, the off-screen picture made anew
    //   WM_PAINT        Draw
    //   WM_DESTROY      the off-screen picture released
    //   WM_LBUTTONDOWN  press: hit a point or insert one, then drag it (mouse captured)
    //   WM_MOUSEMOVE    while dragging: the point to the pointer, Draw
    //   WM_LBUTTONUP    while dragging: capture released, the point to the pointer, Draw
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Draws background, frame, grid, curve and point marks into the off-screen picture and copies
    // it onto the window; nothing while there is no picture.
    void Draw();
    // Two points, (0, 100) and (500, 100); then Draw.
    void Reset();
    // The graph shows levels 0 to range × 100 percent. A range that is not above 0 (or not a
    // number) is refused, the range staying as it was. Does not draw.
    void SetRange(double range);
    double Range() const { return range; }

    // The curve being edited. SetPoints takes count and all 20 point places; a count outside
    // 0 .. 20 (from a damaged project file) is brought into it, so that nothing reads past the
    // places. Neither draws.
    void SetPoints(const VOLUME_CURVE& curve);
    VOLUME_CURVE Points() const;

    // The other graph of the dialog; kept, not used.
    void SetPartner(HWND other) { partner = other; }
    HWND Partner() const { return partner; }

    bool IsDragging() const { return dragging; }
    int32_t DraggedPoint() const { return dragged_point; }
    bool HasPicture() const { return picture.dc != nullptr; }

    // The mapping between a point's values and client pixels, for the stored client size and
    // the range (see above). Results beyond int32 are clamped.
    int32_t XToPixel(int32_t x) const;
    int32_t PixelToX(int32_t pixel) const;
    int32_t YToPixel(int32_t y) const;
    int32_t PixelToY(int32_t pixel) const;

    // The level a press or drag at client row `pixel` over envelope position x gives: of the
    // levels drawn on that very row, the curve's own level at x when it is one of them (a click
    // on the line keeps the line's level), else the roundest (a multiple of 100, 10, 5), else the
    // one nearest PixelToY's exact value; never below 0. The readout shows the same value.
    int32_t PointerLevel(int32_t x, int32_t pixel) const;

    // The clip's span, so the readout can give a point's time. Does not draw.
    void SetTimeSpan(int32_t from_ms, int32_t to_ms);
    // "1.250 s 80 %": the dragged point while dragging, else the point under the pointer, else what
    // a click at the pointer would insert; empty before the pointer has moved over the graph.
    const std::string& Readout() const { return readout; }

private:
    void Press(int x, int y);
    void MovePointTo(int32_t index, int x, int y);
    int32_t HitPoint(int x, int y) const;
    bool InsertPoint(int x, int y, int32_t* index);
    void UpdateReadout(int x, int y);

    int32_t point_count = 0;
    CURVE_POINT points[CURVE_MAX_POINTS];
    HWND partner = nullptr;
    double range = 3.0;
    OFF_SCREEN_PICTURE picture;
    bool dragging = false;
    int32_t dragged_point = 0;
    RECT client{};
    int32_t from_ms = 0;
    int32_t to_ms = 0;
    std::string readout;
};
