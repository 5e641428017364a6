// A bare Qt Widgets window for run_startup_bench.sh to compare start-up against: one plain
// widget of the given size, shown, and the event loop. Nothing else.
//
//   bare_qt_window [WIDTH HEIGHT]
#include <QApplication>
#include <QWidget>

#include <cstdlib>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int width = argc > 2 ? std::atoi(argv[1]) : 1280;
    const int height = argc > 2 ? std::atoi(argv[2]) : 720;
    QWidget window;
    window.setWindowTitle("bare");
    window.resize(width, height);
    window.show();
    return app.exec();
}
