// What a screen reader (Narrator, Orca) says of each control: its accessible name, as the toolkit gives
// it to the reader. A control the reader calls only "button" or "edit" cannot be found by ear.
#include "core/lang/LanguageFile.h"
#include "gui/GuiTestMain.h"
#include "gui/WindowTour.h"
#include "gui/common/Texts.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QScrollBar>
#include <QtTest>

using namespace ordinor;

namespace {

QString Accessible_Name(QWidget* widget) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

QString Accessible_Description(QWidget* widget) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Description) : QString();
}

QString Path_Of(const QWidget* widget, const QWidget* window) {
    QStringList names;
    for (const QWidget* at = widget; at && at != window; at = at->parentWidget())
        names.prepend(at->objectName().isEmpty() ? QString(at->metaObject()->className()) : at->objectName());
    return names.join('/');
}

// The controls the keyboard reaches in `window` as it shows; scroll bars are parts of their view.
QList<QWidget*> Focusable_Controls(QWidget* window) {
    QList<QWidget*> controls;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (widget->focusPolicy() == Qt::NoFocus || !widget->isVisibleTo(window) || !widget->isEnabled())
            continue;
        if (qobject_cast<QScrollBar*>(widget) || widget->objectName() == "qt_scrollarea_viewport")
            continue;
        // The edit inside a spin box or combo box is read as part of its box.
        if (auto* box = widget->parentWidget();
            qobject_cast<QAbstractSpinBox*>(box) || qobject_cast<QComboBox*>(box))
            widget = box;
        if (!controls.contains(widget))
            controls << widget;
    }
    return controls;
}

} // namespace

class TestAccessibleNames : public QObject {
    Q_OBJECT

private slots:
    void everyControlOfEveryWindowHasAName_data() {
        QTest::addColumn<QString>("language");
        for (const std::string& language : test::Languages_Under_Test())
            QTest::newRow(language.c_str()) << QString::fromStdString(language);
    }

    void everyControlOfEveryWindowHasAName() {
        QFETCH(QString, language);
        test::TourProgram program(language);
        QStringList nameless;
        int looked_at = 0;
        program.Visit_Every_Window([&](QWidget* window, const QString& name, const QString&) {
            test::Settle(window);
            for (QWidget* control : Focusable_Controls(window)) {
                ++looked_at;
                if (Accessible_Name(control).trimmed().isEmpty())
                    nameless << name + ": " + Path_Of(control, window);
            }
        });
        if (QTest::currentTestFailed())
            return;
        QVERIFY(looked_at > 50);
        nameless.removeDuplicates();
        for (const QString& line : nameless)
            qWarning("%s", qPrintable(line));
        QVERIFY2(nameless.isEmpty(), qPrintable(QString("%1 controls without a name").arg(nameless.size())));
    }

    // The main window's picture buttons are read by their hints, in the language chosen in the options,
    // and again after the language changes; the hint that says more is their description.
    void thePictureButtonsAreReadInTheLanguageInUse() {
        test::TourProgram program("English");
        TFOrdinoreFirmWare& main = *program.Window;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        const StringTable& strings = main.State().Strings;
        struct Expected {
            const char* button;
            int name;
        };
        const Expected buttons[] = {{"Btn_Info", 12}, {"Btn_Opz", 13}, {"Btn_Close", 14}};
        for (const Expected& each : buttons)
            QCOMPARE(Accessible_Name(program.Button(&main, each.button)), Text(strings, each.name));
        QCOMPARE(Accessible_Description(program.Button(&main, "Btn_New")), Text(strings, 22));

        StringTable english;
        english.Fill_Default_Strings();
        std::string language = "Deutsch";
        Load_Language(main.State().Strings, language, main.State().Folders.Language_Folder);
        main.Apply_Language(language);
        for (const Expected& each : buttons) {
            QVERIFY(Text(strings, each.name) != Text(english, each.name));
            QCOMPARE(Accessible_Name(program.Button(&main, each.button)), Text(strings, each.name));
        }
        QCOMPARE(Accessible_Description(program.Button(&main, "Btn_New")), Text(strings, 22));
    }
};

ORDINOR_GUI_TEST_MAIN(TestAccessibleNames)
#include "TestAccessibleNames.moc"
