// The fair floor: a minimal Qt Widgets program whose window shows one label in the configurator's window
// font, so that it loads and lays out fonts as any real window must; it ends at the first paint.
#include "FirstPaint.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    // The same choice as the configurator's window font (gui/common/Look.cpp), without linking its library.
    QFont font;
    font.setFamilies({"Verdana", "DejaVu Sans"});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    application.setFont(font);
    QMainWindow window;
    window.setCentralWidget(new QLabel("DMX / Modbus TCP Slave - Converter"));
    new ordinor::bench::QuitOnFirstPaint(&window);
    window.show();
    return application.exec();
}
