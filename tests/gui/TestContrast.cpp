// Every window on a light and on a dark desktop: each text stands out from what is behind it by at
// least 4.5 : 1, and the pictures of the buttons stand out from the buttons.
//
// The contrast is measured on the drawn window. A label, button, check box, panel header, entry field
// or drop-down is drawn with its text and again without it: the pixels that differ are the text's ink,
// and the strongest of them, against the same pixel without the text, is the text's contrast. In tabs,
// table headers and item views, where a text cannot be taken away on its own, the commonest colour of
// the cell is its ground and the pixel that differs most from it is the ink. Selection colours are the
// desktop's own and are not measured: the selection is cleared first.
#include "gui/DarkPalette.h"
#include "gui/GuiTestMain.h"
#include "gui/WindowTour.h"
#include "gui/common/Colours.h"
#include "gui/common/Look.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QTabBar>
#include <QtTest>
#include <functional>

using namespace ordinor;

namespace {

struct Finding {
    QString Window;
    QString Object;
    QString Text;
    double Ratio;
};

QString Name(const QWidget* widget) {
    if (!widget->objectName().isEmpty() || !widget->parentWidget())
        return widget->objectName();
    return Name(widget->parentWidget()) + "/" + widget->metaObject()->className();
}

QImage Picture(QWidget* window, const QRect& area) {
    return window->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
}

// Scales an area in the window's coordinates to the pixels of a picture of it.
QRect In_Pixels(const QRect& area, const QImage& picture) {
    const qreal scale = picture.devicePixelRatio();
    return QRectF(QPointF(area.topLeft()) * scale, QSizeF(area.size()) * scale).toRect() & picture.rect();
}

// The strongest contrast between the pixels of `with` and `without` that differ; 1 when none differ.
double Ink_Contrast(const QImage& with, const QImage& without) {
    double best = 1.0;
    for (int y = 0; y < with.height() && y < without.height(); ++y) {
        for (int x = 0; x < with.width() && x < without.width(); ++x) {
            const QRgb ink = with.pixel(x, y);
            const QRgb ground = without.pixel(x, y);
            if (ink != ground)
                best = std::max(best, Contrast_Ratio(QColor(ink), QColor(ground)));
        }
    }
    return best;
}

// The commonest colour of `area` is taken as its ground; the strongest contrast of any pixel against it.
double Cell_Contrast(const QImage& picture, const QRect& area) {
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[picture.pixel(x, y)];
    QRgb ground = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            ground = it.key();
        }
    }
    double best = 1.0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        best = std::max(best, Contrast_Ratio(QColor(it.key()), QColor(ground)));
    return best;
}

class ContrastCheck {
public:
    void Check_Window(QWidget* window, const QString& name) {
        window_ = window;
        name_ = name;
        for (QWidget* widget : window->findChildren<QWidget*>()) {
            if (widget->window() != window || !widget->isVisible() || !widget->isEnabled())
                continue;
            if (auto* view = qobject_cast<QAbstractItemView*>(widget))
                view->clearSelection();
        }
        for (QWidget* widget : window->findChildren<QWidget*>()) {
            if (widget->window() != window || !widget->isVisible() || !widget->isEnabled())
                continue;
            Check_Widget(widget);
        }
    }
    const std::vector<Finding>& Findings() const { return findings_; }
    int Measured() const { return measured_; }

private:
    void Check_Widget(QWidget* widget) {
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            const QString text = label->text();
            if (!text.isEmpty())
                By_Removal(widget, text, [label](const QString& t) { label->setText(t); });
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            const QString text = button->text();
            if (!text.isEmpty())
                By_Removal(widget, text, [button](const QString& t) { button->setText(t); });
        } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            const QString text = edit->text();
            const QString placeholder = edit->placeholderText();
            edit->deselect();
            if (!text.isEmpty())
                By_Removal(widget, text, [edit, placeholder](const QString& t) {
                    const QSignalBlocker quiet(edit);
                    edit->setPlaceholderText(t.isEmpty() ? QString() : placeholder);
                    edit->setText(t);
                });
        } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            const int current = combo->currentIndex();
            const QString text = combo->currentText();
            if (current >= 0 && !text.isEmpty())
                By_Removal(widget, text, [combo, current](const QString& t) {
                    const QSignalBlocker quiet(combo);
                    combo->setItemText(current, t);
                });
        } else if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
            const QImage picture = Picture(window_, Window_Area(tabs, tabs->rect()));
            for (int i = 0; i < tabs->count(); ++i)
                Record(tabs, tabs->tabText(i),
                       Cell_Contrast(picture, In_Pixels(Inner(tabs->tabRect(i), 4), picture)));
        } else if (auto* header = qobject_cast<QHeaderView*>(widget)) {
            Check_Header(header);
        } else if (auto* view = qobject_cast<QAbstractItemView*>(widget)) {
            Check_Cells(view);
        }
    }

    static QRect Inner(const QRect& area, int margin) {
        return area.adjusted(margin, margin, -margin, -margin);
    }

    QRect Window_Area(const QWidget* widget, const QRect& area) const {
        return area.translated(widget->mapTo(window_, QPoint(0, 0)));
    }

    void Record(const QWidget* widget, const QString& text, double ratio) {
        ++measured_;
        if (ratio < Text_Contrast)
            findings_.push_back({name_, Name(widget), text, ratio});
    }

    // Draws the window around `widget` with its text and without, then puts the text back.
    void By_Removal(QWidget* widget, const QString& text, const std::function<void(const QString&)>& set) {
        const QRect area = Window_Area(widget, widget->rect());
        const QImage with = Picture(window_, area);
        set(QString());
        const QImage without = Picture(window_, area);
        set(text);
        Record(widget, text, Ink_Contrast(with, without));
    }

    void Check_Header(QHeaderView* header) {
        const QImage picture = Picture(window_, Window_Area(header->viewport(), header->viewport()->rect()));
        for (int i = 0; i < header->count(); ++i) {
            if (header->isSectionHidden(i))
                continue;
            const QString text = header->model()->headerData(i, header->orientation()).toString();
            if (text.isEmpty())
                continue;
            const int position = header->sectionViewportPosition(i);
            const QRect section = header->orientation() == Qt::Horizontal
                                      ? QRect(position, 0, header->sectionSize(i), header->height())
                                      : QRect(0, position, header->width(), header->sectionSize(i));
            const QRect shown = section & header->viewport()->rect();
            if (shown.width() > 8 && shown.height() > 8)
                Record(header, text, Cell_Contrast(picture, In_Pixels(Inner(shown, 3), picture)));
        }
    }

    void Check_Cells(QAbstractItemView* view) {
        QWidget* viewport = view->viewport();
        const QImage picture = Picture(window_, Window_Area(viewport, viewport->rect()));
        const QAbstractItemModel* model = view->model();
        if (!model)
            return;
        for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
            for (int column = 0; column < model->columnCount(view->rootIndex()); ++column) {
                const QModelIndex index = model->index(row, column, view->rootIndex());
                const QString text = index.data().toString();
                const QRect cell = view->visualRect(index);
                // Only whole cells in view: a cell cut by the edge may show no ink at all.
                if (text.isEmpty() || !viewport->rect().contains(cell))
                    continue;
                Record(view, text, Cell_Contrast(picture, In_Pixels(Inner(cell, 3), picture)));
            }
        }
    }

    QWidget* window_ = nullptr;
    QString name_;
    std::vector<Finding> findings_;
    int measured_ = 0;
};

QString Describe(const std::vector<Finding>& findings) {
    QStringList lines;
    for (const Finding& f : findings)
        lines << QString("%1 | %2 \"%3\": %4 : 1").arg(f.Window, f.Object, f.Text).arg(f.Ratio, 0, 'f', 2);
    return lines.join('\n');
}

// The share of a picture's outline that stands out from `ground` by the contrast a picture needs: the
// outline is what tells its shape, the pixels inside may well be as light or dark as the ground.
double Outline_Standing_Out(const QImage& picture, const QColor& ground) {
    const auto opaque = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < picture.width() && y < picture.height() &&
               picture.pixelColor(x, y).alphaF() >= 0.9;
    };
    int outline = 0;
    int standing_out = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (!opaque(x, y) ||
                (opaque(x - 1, y) && opaque(x + 1, y) && opaque(x, y - 1) && opaque(x, y + 1)))
                continue;
            ++outline;
            if (Contrast_Ratio(picture.pixelColor(x, y), ground) >= Picture_Contrast)
                ++standing_out;
        }
    }
    return outline == 0 ? 0.0 : double(standing_out) / outline;
}

} // namespace

class TestContrast : public QObject {
    Q_OBJECT

    static QPalette Palette_Named(const QString& name) {
        return name == "dark" ? test::Dark_Palette() : qApp->style()->standardPalette();
    }

private slots:
    void initTestCase() {
        QApplication::setApplicationName("Ordinor");
        Apply_Window_Font(*qApp);
    }

    void everyTextStandsOut_data() {
        QTest::addColumn<QString>("palette");
        QTest::newRow("light") << QString("light");
        QTest::newRow("dark") << QString("dark");
    }

    // The palette is the desktop's before the program starts, as it is on a real desktop.
    void everyTextStandsOut() {
        QFETCH(QString, palette);
#ifdef _WIN32
        if (palette == "dark")
            QSKIP("Qt 6.4 on Windows keeps the system's light theme on a dark desktop, and its native style "
                  "draws the controls in that theme whatever palette is set: the dark palette is measured on "
                  "Linux");
#endif
        QApplication::setPalette(Palette_Named(palette));
        test::TourProgram program("English");
        ContrastCheck check;
        QStringList nothing_measured;
        program.Visit_Every_Window([&](QWidget* window, const QString& name, const QString&) {
            test::Settle(window);
            const int before = check.Measured();
            check.Check_Window(window, name);
            if (check.Measured() == before)
                nothing_measured << name;
        });
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(nothing_measured.isEmpty(), qPrintable(nothing_measured.join(", ")));
        // One line each: QtTest cuts a long failure message short.
        for (const QString& line : Describe(check.Findings()).split('\n', Qt::SkipEmptyParts))
            qWarning("%s", qPrintable(line));
        QVERIFY2(check.Findings().empty(),
                 qPrintable(QString("%1 texts too faint").arg(check.Findings().size())));
    }

    void thePicturesOfTheButtonsStandOut_data() { everyTextStandsOut_data(); }

    // At least half of the outline of every button picture must stand out from the button it is on.
    void thePicturesOfTheButtonsStandOut() {
        QFETCH(QString, palette);
        QApplication::setPalette(Palette_Named(palette));
        test::TourProgram program("English");
        program.Window->show();
        QVERIFY(QTest::qWaitForWindowExposed(program.Window.get()));
        QStringList faint;
        int pictures = 0;
        for (QAbstractButton* button : program.Window->findChildren<QAbstractButton*>()) {
            if (button->icon().isNull() || button->window() != program.Window.get())
                continue;
            ++pictures;
            const QImage picture =
                button->icon().pixmap(button->iconSize()).toImage().convertToFormat(QImage::Format_ARGB32);
            const double share = Outline_Standing_Out(picture, button->palette().color(QPalette::Button));
            if (share < 0.5)
                faint << QString("%1: %2 %").arg(button->objectName()).arg(qRound(share * 100));
        }
        QCOMPARE(pictures, 8);
        QVERIFY2(faint.isEmpty(), qPrintable(faint.join(", ")));
    }

    // A desktop switched from light to dark while the program runs: the colours the program chose
    // follow, in the main window and in a dialog not yet shown.
    void theColoursFollowASwitchToDark() {
        QApplication::setPalette(Palette_Named("light"));
        test::TourProgram program("English");
        program.Window->show();
        QVERIFY(QTest::qWaitForWindowExposed(program.Window.get()));
        auto* code = program.Window->findChild<QLabel*>("L_SW_Code");
        auto* band = program.Window->ParGen2()->findChild<QWidget*>("P_Title");
        QVERIFY(code->palette().color(QPalette::WindowText).lightness() < 128);
        QCOMPARE(band->palette().color(QPalette::Window), QColor(Qt::white));

        const QPalette dark = Palette_Named("dark");
        QApplication::setPalette(dark);
        QCoreApplication::processEvents();
        const QColor grey = code->palette().color(QPalette::WindowText);
        QVERIFY2(grey.lightness() > 128, qPrintable(grey.name()));
        QVERIFY(Contrast_Ratio(grey, dark.color(QPalette::Window)) >= Text_Contrast);
        QCOMPARE(band->palette().color(QPalette::Window), dark.color(QPalette::Base));
    }

    // The measure itself: grey on grey is found, black on white passes.
    void theMeasureFindsFaintText() {
        QWidget window;
        window.resize(300, 80);
        auto* faint = new QLabel("Faint text", &window);
        faint->setObjectName("Faint");
        faint->setGeometry(10, 10, 200, 20);
        QPalette grey = faint->palette();
        grey.setColor(QPalette::WindowText, QColor(0x90, 0x90, 0x90));
        grey.setColor(QPalette::Window, QColor(0xB0, 0xB0, 0xB0));
        faint->setPalette(grey);
        faint->setAutoFillBackground(true);
        auto* clear = new QLabel("Clear text", &window);
        clear->setObjectName("Clear");
        clear->setGeometry(10, 40, 200, 20);
        QPalette plain = clear->palette();
        plain.setColor(QPalette::WindowText, Qt::black);
        plain.setColor(QPalette::Window, Qt::white);
        clear->setPalette(plain);
        clear->setAutoFillBackground(true);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        ContrastCheck check;
        check.Check_Window(&window, "test");
        QCOMPARE(check.Measured(), 2);
        QCOMPARE(int(check.Findings().size()), 1);
        QCOMPARE(check.Findings()[0].Object, QString("Faint"));
        QVERIFY(check.Findings()[0].Ratio < 1.5);
    }
};

ORDINOR_GUI_TEST_MAIN(TestContrast)
#include "TestContrast.moc"
