// The floor: a minimal Qt Widgets program that shows an empty main window and ends at its first paint.
#include "FirstPaint.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QMainWindow window;
    new ordinor::bench::QuitOnFirstPaint(&window);
    window.show();
    return application.exec();
}
