// The envelope graph on its own: the mapping between point values and pixels, what it draws,
// and editing with the mouse (hits, insertions and their refusals, drags between neighbours).
#include <gtest/gtest.h>

#include <QImage>

#include <climits>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "views/CLVolumGraph.h"
#include "volume_fixture.h"

namespace {

class EnvelopeGraphTest : public VolumeTest {
protected:
    // A graph in the stand-in frame whose client area is exactly width x height.
    CLVolumGraph& Open(int width, int height)
    {
        graph = std::make_unique<CLVolumGraph>(frame, 125);
        HWND g = graph->Window();
        RECT outer{}, inner{};
        GetWindowRect(g, &outer);
        GetClientRect(g, &inner);
        const int edge_x = (outer.right - outer.left) - inner.right;
        const int edge_y = (outer.bottom - outer.top) - inner.bottom;
        MoveWindow(g, 10, 10, width + edge_x, height + edge_y, TRUE);
        layer_test::Pump();
        return *graph;
    }
    // A 510 x 110 client: w' = 500 and h' = 100, so an x unit is a pixel (px = x + 5) and, at
    // range 3, a pixel is 3 percent (level = (105 - py) × 3).
    CLVolumGraph& OpenUnit() { return Open(510, 110); }
    void Load(const VOLUME_CURVE& curve)
    {
        graph->SetPoints(curve);
        graph->Draw();
    }
    void Press(int x, int y)
    {
        layer_test::MousePress(graph->Window(), x, y);
        layer_test::Pump();
    }
    void Move(int x, int y)
    {
        layer_test::MouseMove(graph->Window(), x, y);
        layer_test::Pump();
    }
    void Release(int x, int y)
    {
        layer_test::MouseRelease(graph->Window(), x, y);
        layer_test::Pump();
    }
    COLORREF Px(int x, int y) const { return layer_test::Pixel(graph->Window(), x, y); }
    int CountOf(COLORREF colour) const
    {
        const QImage shown = layer_test::Grab(graph->Window());
        int n = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const QRgb p = shown.pixel(x, y);
                n += RGB(qRed(p), qGreen(p), qBlue(p)) == colour;
            }
        return n;
    }

    std::unique_ptr<CLVolumGraph> graph;
};

TEST_F(EnvelopeGraphTest, StartsEmptyAtRangeThreeAndMakesItsPictureOnTheFirstSize)
{
    graph = std::make_unique<CLVolumGraph>(frame, 125);
    EXPECT_EQ(graph->Range(), 3.0);
    EXPECT_EQ(graph->Points().count, 0);
    EXPECT_FALSE(graph->HasPicture());
    MoveWindow(graph->Window(), 0, 0, 200, 120, TRUE);
    EXPECT_TRUE(graph->HasPicture());
    EXPECT_EQ(GetDlgCtrlID(graph->Window()), 125);
}

TEST_F(EnvelopeGraphTest, MapsValuesToPixelsAndBack)
{
    struct ROW {
        const char* label;
        int width, height;
        double range;
        int32_t x, x_pixel;  // XToPixel(x)
        int32_t y, y_pixel;  // YToPixel(y)
        int32_t pixel, pixel_x, pixel_y;  // PixelToX(pixel), PixelToY(pixel)
    };
    const ROW rows[] = {
        // 510 x 110, r 3: 100 % is trunc(105 - 100 / 3) = 71; 300 % the top, 5; pixel 71 is
        // trunc((105 - 71) × 3 × 100 / 100) = 102 %.
        {"unit graph, range 3", 510, 110, 3.0, 250, 255, 100, 71, 71, 66, 102},
        {"unit graph, top of range 3", 510, 110, 3.0, 500, 505, 300, 5, 105, 100, 0},
        // 110 x 60: w' 100, h' 50. x 250 -> 250 × 100 / 500 + 5 = 55; y 100 -> q = 50,
        // trunc(55 - 50 / 3) = 38; pixel 38 -> x (33 × 500 / 100) = 165, y trunc(17 × 3 × 100 / 50) = 102.
        {"small graph", 110, 60, 3.0, 250, 55, 100, 38, 38, 165, 102},
        // r 1: 150 % lies above the top: q = 150, 105 - 150 = -45.
        {"range 1 above the top", 510, 110, 1.0, 1, 6, 150, -45, -45, -50, 150},
        // Left of the data area: (3 - 5) × 500 / 500 = -2; below it: (105 - 108) × 9 = -27.
        {"outside the data area", 510, 110, 9.0, 0, 5, 0, 105, 108, 103, -27},
        // A client no wider or higher than the insets maps as if w' and h' were 1.
        {"collapsed graph", 8, 8, 3.0, 500, 6, 100, 2, 4, -500, -300},
    };
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.label);
        CLVolumGraph& g = Open(row.width, row.height);
        g.SetRange(row.range);
        EXPECT_EQ(g.XToPixel(row.x), row.x_pixel);
        EXPECT_EQ(g.YToPixel(row.y), row.y_pixel);
        EXPECT_EQ(g.PixelToX(row.pixel), row.pixel_x);
        EXPECT_EQ(g.PixelToY(row.pixel), row.pixel_y);
    }
}

TEST_F(EnvelopeGraphTest, DefaultCurveIsALineOneThirdUpWithGridAt100And200Percent)
{
    CLVolumGraph& g = OpenUnit();
    g.Reset();
    layer_test::Pump();
    // Curve and 100 % line share row 71 (trunc(105 - 100/3)); the 200 % line is row
    // trunc(105 - 200/3) = 38. The frame runs round (5, 5)-(505, 105).
    EXPECT_EQ(Px(300, 71), GRAPH_DATA);
    EXPECT_EQ(Px(8, 71), GRAPH_DATA);
    EXPECT_EQ(Px(501, 71), GRAPH_DATA);
    EXPECT_EQ(Px(300, 38), GRAPH_FACE);
    EXPECT_EQ(Px(300, 70), GRAPH_BACK);
    EXPECT_EQ(Px(300, 72), GRAPH_BACK);
    EXPECT_EQ(Px(300, 39), GRAPH_BACK);
    EXPECT_EQ(Px(300, 5), GRAPH_FACE);
    EXPECT_EQ(Px(300, 105), GRAPH_FACE);
    EXPECT_EQ(Px(5, 40), GRAPH_FACE);
    EXPECT_EQ(Px(505, 40), GRAPH_FACE);
    EXPECT_EQ(Px(505, 105), GRAPH_FACE);
    EXPECT_EQ(Px(4, 40), GRAPH_BACK);
    EXPECT_EQ(Px(506, 40), GRAPH_BACK);
    EXPECT_EQ(Px(0, 0), GRAPH_BACK);
    EXPECT_EQ(Px(509, 109), GRAPH_BACK);
    // Marks: 6 x 6 squares from (px - 3, py - 3), right and bottom edges left out.
    for (int x = 2; x <= 7; ++x)
        for (int y = 68; y <= 73; ++y) EXPECT_EQ(Px(x, y), POINT_BLUE) << x << "," << y;
    EXPECT_EQ(Px(8, 68), GRAPH_BACK);
    EXPECT_EQ(Px(2, 74), GRAPH_BACK);
    EXPECT_EQ(Px(502, 68), POINT_BLUE);
    EXPECT_EQ(Px(507, 73), POINT_BLUE);
    EXPECT_EQ(Px(508, 71), GRAPH_BACK);
    EXPECT_EQ(CountOf(POINT_BLUE), 2 * 36);
    EXPECT_EQ(CountOf(VIEW_FACE), 0);
}

TEST_F(EnvelopeGraphTest, GridFollowsTheRange)
{
    struct ROW {
        const char* label;
        double range;
        std::vector<int> grid_rows;  // trunc(105 - 100 × i / r), i = 1 .. while i < r
    };
    const ROW rows[] = {
        {"range 1: no grid", 1.0, {}},
        {"range 2", 2.0, {55}},
        {"range 9", 9.0, {16, 27, 38, 49, 60, 71, 82, 93}},
    };
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.label);
        CLVolumGraph& g = OpenUnit();
        g.SetRange(row.range);
        Load(Curve({{0, 0}, {500, 0}}));  // along the bottom, out of the grid's way
        layer_test::Pump();
        std::vector<int> seen;
        for (int y = 6; y < 105; ++y)
            if (Px(300, y) == GRAPH_FACE) seen.push_back(y);
        EXPECT_EQ(seen, row.grid_rows);
    }
}

TEST_F(EnvelopeGraphTest, LevelAboveTheRangeIsDrawnAboveTheDataArea)
{
    CLVolumGraph& g = OpenUnit();
    g.SetRange(1.0);
    Load(Curve({{0, 150}, {500, 150}}));  // at row 105 - 150 = -45
    layer_test::Pump();
    EXPECT_EQ(CountOf(GRAPH_DATA), 0);
    EXPECT_EQ(CountOf(POINT_BLUE), 0);

    g.SetRange(3.0);
    g.Draw();
    layer_test::Pump();
    EXPECT_EQ(Px(300, 55), GRAPH_DATA);  // trunc(105 - 150 / 3)
}

TEST_F(EnvelopeGraphTest, SlopedCurveJoinsItsPointsInOrder)
{
    OpenUnit();
    // (5, 105) up to (255, 5) down to (505, 71): pixels at both ends of each segment's run.
    Load(Curve({{0, 0}, {250, 300}, {500, 100}}));
    layer_test::Pump();
    EXPECT_EQ(Px(130, 55), GRAPH_DATA);  // halfway up the first segment
    EXPECT_EQ(Px(380, 38), GRAPH_DATA);  // halfway down the second: (5 + 71) / 2
    EXPECT_EQ(Px(255, 5), POINT_BLUE);
}

// Each row: a curve, one press (and moves) ending in a release, and the curve afterwards.
struct EDIT_ROW {
    const char* label;
    VOLUME_CURVE before;
    POINT press;
    std::vector<POINT> moves;
    POINT release;
    VOLUME_CURVE after;
};

TEST_F(EnvelopeGraphTest, PressHitsOrInsertsAPointAndDragsItBetweenItsNeighbours)
{
    const EDIT_ROW rows[] = {
        // Pixel (255, 71): x 250 on the line at 100 %, which is drawn on row trunc(105 - 100 / 3) = 71:
        // the point keeps the line's level (not (105 - 71) × 3 = 102).
        {"insert in the middle", Curve({{0, 100}, {500, 100}}), {255, 71}, {}, {255, 71},
         Curve({{0, 100}, {250, 100}, {500, 100}})},
        // Off the line, the roundest of the levels drawn on the row: 85, 86 and 87 on row 76.
        {"insert off the line", Curve({{0, 100}, {500, 100}}), {255, 76}, {}, {255, 76},
         Curve({{0, 100}, {250, 85}, {500, 100}})},
        {"insert keeps index order", Curve({{0, 100}, {100, 50}, {400, 50}, {500, 100}}), {305, 95}, {}, {305, 95},
         Curve({{0, 100}, {100, 50}, {300, 30}, {400, 50}, {500, 100}})},
        // The first point's mark spans x 2 .. 8; it keeps x 0 and only its level follows.
        {"first point moves only vertically", Curve({{0, 100}, {500, 100}}), {8, 74}, {{200, 60}}, {100, 45},
         Curve({{0, 180}, {500, 100}})},
        {"last point moves only vertically", Curve({{0, 100}, {500, 100}}), {502, 68}, {}, {300, 5},
         Curve({{0, 100}, {500, 300}})},
        // Point 1 (pixel 105) dragged far right stops at 199, 1 short of point 2; far left at 1.
        {"stops 1 short of the right neighbour", Curve({{0, 100}, {100, 100}, {200, 100}, {500, 100}}), {105, 71},
         {{300, 71}}, {450, 71}, Curve({{0, 100}, {199, 100}, {200, 100}, {500, 100}})},
        {"stops 1 short of the left neighbour", Curve({{0, 100}, {100, 100}, {200, 100}, {500, 100}}), {105, 71}, {},
         {-40, 71}, Curve({{0, 100}, {1, 100}, {200, 100}, {500, 100}})},
        // Released below the data area: (105 - 200) × 3 is negative, so level 0.
        {"level never below 0", Curve({{0, 100}, {500, 100}}), {505, 71}, {}, {505, 200},
         Curve({{0, 100}, {500, 0}})},
        // Dragged above the graph at range 3: (105 - (-40)) × 3 = 435, above 300.
        {"no upper limit", Curve({{0, 100}, {500, 100}}), {505, 71}, {}, {505, -40}, Curve({{0, 100}, {500, 435}})},
    };
    for (const EDIT_ROW& row : rows) {
        SCOPED_TRACE(row.label);
        OpenUnit();
        Load(row.before);
        Press(row.press.x, row.press.y);
        EXPECT_TRUE(graph->IsDragging());
        EXPECT_EQ(GetCapture(), graph->Window());
        for (POINT m : row.moves) Move(m.x, m.y);
        Release(row.release.x, row.release.y);
        EXPECT_FALSE(graph->IsDragging());
        EXPECT_EQ(GetCapture(), nullptr);
        EXPECT_EQ(CurveText(graph->Points()), CurveText(row.after));
    }
}

TEST_F(EnvelopeGraphTest, PointInsertedInTheBottomMarginHoldsLevelZeroWhileHeld)
{
    OpenUnit();
    Load(Curve({{0, 100}, {500, 100}}));
    Press(255, 107);  // (105 - 107) × 3 would be -6
    EXPECT_EQ(CurveText(graph->Points()), CurveText(Curve({{0, 100}, {250, 0}, {500, 100}})));
    Release(255, 104);
    EXPECT_EQ(CurveText(graph->Points()), CurveText(Curve({{0, 100}, {250, 3}, {500, 100}})));
}

TEST_F(EnvelopeGraphTest, DragRedrawsOnEveryMove)
{
    OpenUnit();
    Load(Curve({{0, 100}, {500, 100}}));
    Press(505, 71);
    Move(505, 40);  // level (105 - 40) × 3 = 195, drawn at trunc(105 - 195 / 3) = 40
    EXPECT_EQ(Px(505, 40), POINT_BLUE);
    EXPECT_EQ(Px(507, 71), GRAPH_BACK);
    Release(505, 40);
    EXPECT_EQ(CurveText(graph->Points()), CurveText(Curve({{0, 100}, {500, 195}})));
}

TEST_F(EnvelopeGraphTest, RefusedInsertionsChangeNothingAndStartNoDrag)
{
    VOLUME_CURVE full;
    full.count = CURVE_MAX_POINTS;
    for (int32_t i = 0; i < CURVE_MAX_POINTS; ++i) full.points[i] = CURVE_POINT{i * 25 + (i == 19 ? 25 : 0), 100};
    struct ROW {
        const char* label;
        VOLUME_CURVE curve;
        POINT press;
    };
    const ROW rows[] = {
        // Between 25 and 50 there is room, but the curve already holds 20 points.
        {"a 21st point", full, {42, 20}},
        // x of pixel 4 is (4 - 5) × 500 / 500 = -1; of pixel 5 it is 0; of 505, 500; of 506, 501.
        {"left of the data area", Curve({{0, 100}, {500, 100}}), {4, 20}},
        {"at x 0", Curve({{0, 100}, {500, 100}}), {5, 20}},
        {"at x 500", Curve({{0, 100}, {500, 100}}), {505, 20}},
        {"right of the data area", Curve({{0, 100}, {500, 100}}), {506, 20}},
        // Pixel 255 is x 250, which a point already has, far from its mark.
        {"an existing x", Curve({{0, 100}, {250, 0}, {500, 100}}), {255, 20}},
        // Nothing lies strictly between 250 and 251: both pixels give existing x.
        {"between points 1 apart, left", Curve({{0, 100}, {250, 0}, {251, 0}, {500, 100}}), {255, 20}},
        {"between points 1 apart, right", Curve({{0, 100}, {250, 0}, {251, 0}, {500, 100}}), {256, 20}},
        // x past the last point: no segment holds it (a curve loaded from a file).
        {"past the last point", Curve({{0, 100}, {300, 100}}), {405, 20}},
        {"no segment at all", Curve({{0, 100}}), {205, 20}},
    };
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.label);
        OpenUnit();
        Load(row.curve);
        Press(row.press.x, row.press.y);
        EXPECT_FALSE(graph->IsDragging());
        EXPECT_EQ(GetCapture(), nullptr);
        Move(row.press.x + 30, row.press.y + 30);
        Release(row.press.x + 30, row.press.y + 30);
        EXPECT_EQ(CurveText(graph->Points()), CurveText(row.curve));
    }
}

TEST_F(EnvelopeGraphTest, FirstPointInIndexOrderWinsAHit)
{
    OpenUnit();
    // Points 1 and 2 are 2 pixels apart; a press between them takes point 1.
    Load(Curve({{0, 100}, {200, 100}, {202, 100}, {500, 100}}));
    Press(206, 71);
    EXPECT_EQ(graph->DraggedPoint(), 1);
    Release(206, 71);
    EXPECT_EQ(CurveText(graph->Points()), CurveText(Curve({{0, 100}, {201, 100}, {202, 100}, {500, 100}})));
}

TEST_F(EnvelopeGraphTest, ResetBringsBackTheTwoDefaultPointsAndDraws)
{
    OpenUnit();
    Load(Curve({{0, 0}, {100, 300}, {200, 40}, {500, 0}}));
    layer_test::Pump();
    graph->Reset();
    EXPECT_EQ(CurveText(graph->Points()), CurveText(Curve({{0, 100}, {500, 100}})));
    EXPECT_EQ(Px(300, 71), GRAPH_DATA);
    EXPECT_EQ(Px(105, 5), GRAPH_FACE);  // where the old peak's mark was
}

TEST_F(EnvelopeGraphTest, RefusesRangesItCannotShow)
{
    graph = std::make_unique<CLVolumGraph>(frame, 125);
    for (double bad : {0.0, -2.0, 1000.0, std::numeric_limits<double>::quiet_NaN()}) {
        graph->SetRange(bad);
        EXPECT_EQ(graph->Range(), 3.0) << bad;
    }
    graph->SetRange(9.0);
    EXPECT_EQ(graph->Range(), 9.0);
}

// A curve read from a damaged project file: the graph must stay within its 20 places and its
// arithmetic within its types, and still draw and take presses.
TEST_F(EnvelopeGraphTest, DamagedCurveStaysWithinItsPlaces)
{
    struct ROW {
        const char* label;
        int32_t count;
        int32_t kept;
    };
    const ROW rows[] = {{"count above 20", 25, 20}, {"negative count", -3, 0}, {"count 20", 20, 20}};
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.label);
        OpenUnit();
        VOLUME_CURVE wild;
        wild.count = row.count;
        for (int32_t i = 0; i < CURVE_MAX_POINTS; ++i)
            wild.points[i] = CURVE_POINT{i % 2 ? INT_MAX : INT_MIN, i % 3 ? INT_MAX : INT_MIN};
        Load(wild);
        layer_test::Pump();
        EXPECT_EQ(graph->Points().count, row.kept);
        Press(255, 71);
        Move(300, -200);
        Release(300, -200);
        Press(5, 105);
        Release(5, 105);
        // Every press was refused (no room, or no segment), so all 20 places came through.
        const VOLUME_CURVE back = graph->Points();
        EXPECT_EQ(back.count, row.kept);
        for (int32_t i = 0; i < CURVE_MAX_POINTS; ++i) {
            EXPECT_EQ(back.points[i].pos, wild.points[i].pos) << i;
            EXPECT_EQ(back.points[i].level, wild.points[i].level) << i;
        }
    }
}

}  // namespace
