// Every window lies wholly within the free area of its screen, at whatever scaling the run has
// (QT_SCALE_FACTOR) on whatever screen the platform gives; CTest runs it at 100, 150 and 200 % on a
// 1280 x 1024 screen. A window that fits keeps its defined size; one that does not keeps its OK and
// Cancel buttons in view, and its content within reach by scrolling.
#include "gui/GuiTestMain.h"
#include "gui/WindowTour.h"
#include "gui/common/Look.h"

#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QtTest>
#include <map>

using namespace ordinor;

namespace {

// The defined client sizes, by the tour's window names.
const std::map<QString, QSize> Defined_Sizes = {
    {"main window, no configuration", {694, 396}},
    {"main window", {694, 396}},
    {"new configuration", {331, 162}},
    {"open configuration", {377, 351}},
    {"set communication", {460, 700}},
    {"DMX default value", {475, 337}},
    {"update device", {449, 230}},
    {"options, language", {509, 373}},
    {"about", {435, 162}},
    {"device monitor", {520, 600}},
    {"venue", {1000, 600}},
};

// The buttons that end each dialog (the main window's Btn_Close is a picture button among others at its
// top, which scrolls like the rest of it).
const char* const Closing_Buttons[] = {"Btn_OK", "Btn_Cancel", "Btn_Update", "LbButton1", "Btn_Close"};

// What of `widget` its parents leave in view, in the window's coordinates; scroll areas cut too.
QRect Shown_Part(const QWidget* widget) {
    QRect shown(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
    for (const QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
        shown &= QRect(parent->mapTo(widget->window(), QPoint(0, 0)), parent->size());
        if (parent->isWindow())
            break;
    }
    return shown;
}

// Where Tab goes from `widget`.
QWidget* Next_Tab_Stop(QWidget* widget) {
    QWidget* next = widget->nextInFocusChain();
    while (next != widget &&
           !((next->focusPolicy() & Qt::TabFocus) && next->isVisible() && next->isEnabled()))
        next = next->nextInFocusChain();
    return next;
}

} // namespace

class TestScreenFit : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QApplication::setApplicationName("Ordinor");
        Apply_Window_Font(*qApp);
        const QScreen* screen = QGuiApplication::primaryScreen();
        QVERIFY(screen);
        qInfo("Screen %dx%d at %g %%, free area %dx%d", screen->geometry().width(),
              screen->geometry().height(), screen->devicePixelRatio() * 100,
              screen->availableGeometry().width(), screen->availableGeometry().height());
    }

    void everyWindowLiesWithinTheScreen() {
        test::TourProgram program("English");
        QStringList faults;
        int looked_at = 0;
        program.Visit_Every_Window([&](QWidget* window, const QString& name, const QString&) {
            test::Settle(window);
            ++looked_at;
            const QRect available = window->screen()->availableGeometry();
            const QRect frame = window->frameGeometry();
            if (!available.contains(frame))
                faults << QString("%1: frame %2,%3 %4x%5 outside the free area %6x%7")
                              .arg(name)
                              .arg(frame.x())
                              .arg(frame.y())
                              .arg(frame.width())
                              .arg(frame.height())
                              .arg(available.width())
                              .arg(available.height());
            const QRect client = window->geometry();
            const QSize room = available.size().shrunkBy(
                QMargins(client.left() - frame.left(), client.top() - frame.top(),
                         frame.right() - client.right(), frame.bottom() - client.bottom()));
            if (const auto defined = Defined_Sizes.find(name); defined != Defined_Sizes.end()) {
                const QSize size = defined->second;
                if (size.boundedTo(room) == size && window->size() != size)
                    faults << QString("%1: fits the screen but is %2x%3, not %4x%5")
                                  .arg(name)
                                  .arg(window->width())
                                  .arg(window->height())
                                  .arg(size.width())
                                  .arg(size.height());
            }
            for (const char* button_name : Closing_Buttons) {
                const auto* button = window->findChild<QWidget*>(button_name);
                if (!button || button->window() != window || !button->isVisible() ||
                    !qobject_cast<QDialog*>(window))
                    continue;
                const QRect whole(button->mapTo(window, QPoint(0, 0)), button->size());
                if (Shown_Part(button) != whole)
                    faults << QString("%1: %2 is not wholly in view").arg(name, button_name);
            }
            // Whatever scrolls still reaches every control: the content is all of the defined size.
            if (const auto* area = window->findChild<QScrollArea*>("Screen_Fit_Area");
                area && area->widget()) {
                for (const QWidget* control : area->widget()->findChildren<QWidget*>()) {
                    const QRect place(control->mapTo(area->widget(), QPoint(0, 0)), control->size());
                    if (control->isVisible() && !area->widget()->rect().contains(place))
                        faults << QString("%1: %2 lies beyond the scrolled content")
                                      .arg(name, control->objectName());
                }
                // Nothing else stays put while the controls around it scroll: only the band of buttons
                // along the bottom stands beside the scroll area.
                for (QObject* object : window->children()) {
                    const auto* control = qobject_cast<const QWidget*>(object);
                    if (control && control != area && !control->isWindow() && !control->isHidden() &&
                        control->objectName() != "P_Button")
                        faults << QString("%1: %2 stays put while the rest scrolls").arg(name, control->objectName());
                }
            }
        });
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(looked_at, 22);
        QVERIFY2(faults.isEmpty(), qPrintable("\n" + faults.join('\n')));
        const QStringList messages = program.Messages_Shown();
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join('\n')));
    }

    // A window too large for its screen, whose controls stand at fixed places: they move into a
    // scroll area at the same places, the band of buttons at the bottom stays outside it, and the tab
    // order is the one it was.
    void aFixedWindowTooLargeScrollsAndKeepsItsButtonsInView() {
        const QSize room = QGuiApplication::primaryScreen()->availableGeometry().size();
        QDialog window;
        window.setFixedSize(300, room.height() + 400);
        auto* first = new QLineEdit(&window);
        first->setObjectName("First");
        first->setGeometry(10, 10, 100, 22);
        auto* last = new QLineEdit(&window);
        last->setObjectName("Last");
        last->setGeometry(10, room.height() + 300, 100, 22);
        auto* hidden = new QLabel("Hidden", &window);
        hidden->setObjectName("Hidden");
        hidden->hide();
        auto* band = new QWidget(&window);
        band->setObjectName("P_Button");
        band->setGeometry(0, window.height() - 40, 300, 40);
        auto* ok = new QPushButton("OK", band);
        ok->setObjectName("Btn_OK");
        ok->setGeometry(180, 6, 110, 28);
        QWidget::setTabOrder(last, first);
        QWidget::setTabOrder(first, ok);

        Centre_On_Screen(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        test::Settle(&window);

        QVERIFY(window.screen()->availableGeometry().contains(window.frameGeometry()));
        auto* area = window.findChild<QScrollArea*>("Screen_Fit_Area");
        QVERIFY(area);
        QCOMPARE(last->parentWidget(), area->widget());
        QCOMPARE(last->pos(), QPoint(10, room.height() + 300));
        QCOMPARE(band->parentWidget(), &window);
        QCOMPARE(Shown_Part(ok), QRect(ok->mapTo(&window, QPoint(0, 0)), ok->size()));
        QVERIFY(hidden->isHidden());
        QVERIFY(first->isVisible());
        QCOMPARE(Next_Tab_Stop(last), first);
        QCOMPARE(Next_Tab_Stop(first), ok);
        area->ensureWidgetVisible(last);
        QCOMPARE(Shown_Part(last), QRect(last->mapTo(&window, QPoint(0, 0)), last->size()));

        // Shown again after fixing its size once more, as some dialogs do at every showing.
        window.hide();
        window.setFixedSize(300, room.height() + 400);
        Centre_On_Screen(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.screen()->availableGeometry().contains(window.frameGeometry()));
        QCOMPARE(area->widget()->size(), QSize(300, room.height() + 360));
        QCOMPARE(window.findChildren<QScrollArea*>("Screen_Fit_Area").size(), 1);
    }
};

ORDINOR_GUI_TEST_MAIN(TestScreenFit)
#include "TestScreenFit.moc"
