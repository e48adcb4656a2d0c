// Every shipped language, every window at its own size: each caption, label, button, check box, tab,
// list entry of a closed drop-down, table header and category header shows its text whole.
//
// The rules measure what Qt itself would need to draw the text (the controls' size hints, the tab bar's
// and table header's own hints, the font metrics where the program paints the text itself) against
// what is on screen: the control's size, less whatever its parents cut off.
//
// Labels are measured by their size hint, which for rich text (the update notices, shown as links) is
// the width of the laid-out document; a label that wrapped its text would need the height of its lines.
// Controls must also not cover each other or a label's text.
//
// A control inside a scroll area counts as shown where scrolling brings it into view, and so does a
// table's header section beyond the edge of its view.
//
// With ORDINOR_SCREENSHOT_DIR set, each window is also saved as <dir>/<language>/<window>.png; at
// another scaling (QT_SCALE_FACTOR) or with ORDINOR_TEST_PALETTE=dark the folder is named
// <language>-200, <language>-dark and so on.
#include "gui/DarkPalette.h"
#include "gui/GuiTestMain.h"
#include "gui/WindowTour.h"
#include "gui/common/CategoryPanel.h"
#include "gui/common/Look.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextDocument>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <functional>
#include <optional>

using namespace ordinor;

namespace {

// One text that is not shown whole, and why.
struct Clipping {
    QString Window;
    QString Object;
    QString Text;
    QString Problem;
};

// What the widget and its parents leave visible of `area` (in the widget's coordinates).
QRect Visible_Area(const QWidget* widget, QRect area) {
    area &= widget->rect();
    QPoint offset(0, 0);
    for (const QWidget* child = widget; !child->isWindow(); child = child->parentWidget()) {
        offset += child->pos();
        const QWidget* parent = child->parentWidget();
        // What a scroll area holds is all within reach, by scrolling.
        if (const auto* scroller = qobject_cast<const QScrollArea*>(parent->parentWidget());
            scroller && scroller->viewport() == parent)
            break;
        area &= parent->rect().translated(-offset);
    }
    return area;
}

int Visible_Width(const QWidget* widget) {
    return Visible_Area(widget, widget->rect()).width();
}

// The size a tab asks for, text whole; the tab bar keeps it to itself. A pointer to the member, taken
// in a class derived from it, may be applied to any tab bar.
struct TabBarAccess : QTabBar {
    static QSize Tab_Size_Hint(const QTabBar* tabs, int index) {
        return (tabs->*(&TabBarAccess::tabSizeHint))(index);
    }
};

QString Plain(const QLabel* label) {
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    if (!rich)
        return label->text();
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

// A control without a name of its own (a table's header, say) is named by its parent.
QString Name(const QWidget* widget) {
    if (!widget->objectName().isEmpty() || !widget->parentWidget())
        return widget->objectName();
    return Name(widget->parentWidget()) + "/" + widget->metaObject()->className();
}

// What a push button's text and icon need, with the style's margins around them. Its size hint would
// also hold the style's smallest width for a button with text, which is no need of the text; the style
// leaves that out when the option carries no text.
int Push_Button_Need(const QPushButton* button) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    if (button->autoDefault())
        option.features |= QStyleOptionButton::AutoDefaultButton;
    if (button->isDefault())
        option.features |= QStyleOptionButton::DefaultButton;
    if (button->isFlat())
        option.features |= QStyleOptionButton::Flat;
    QSize contents = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
    if (!button->icon().isNull())
        contents = QSize(contents.width() + option.iconSize.width() + 4,
                         std::max(contents.height(), option.iconSize.height()));
    return button->style()->sizeFromContents(QStyle::CT_PushButton, &option, contents, button).width();
}

QString Shown_Text(const QWidget* widget) {
    if (auto* label = qobject_cast<const QLabel*>(widget))
        return Plain(label);
    if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->currentText();
    return {};
}

// The pieces a composite control is made of are its own business.
bool Inside_A_Composite(const QWidget* widget) {
    for (const QWidget* parent = widget->parentWidget(); parent && !parent->isWindow();
         parent = parent->parentWidget()) {
        if (qobject_cast<const QAbstractItemView*>(parent) || qobject_cast<const QComboBox*>(parent) ||
            qobject_cast<const QTabBar*>(parent))
            return true;
    }
    return false;
}

struct Footprint {
    QWidget* Widget;
    QRect Area; // in the window's coordinates
};

// Where a control leaves ink, in the window's coordinates: for a plain-text label the glyphs themselves
// (a large title's line box reaches into the line below it, its glyphs do not), for a rich-text label
// or a picture the laid-out block, for a check box its mark and text, for other controls their whole
// rectangle. Nothing for empty labels and for frames, which only group.
std::optional<QRect> Area_Covered(QWidget* widget) {
    if (Inside_A_Composite(widget))
        return std::nullopt;
    QRect area;
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        const QRect inside = label->contentsRect().marginsRemoved(
            QMargins(label->margin(), label->margin(), label->margin(), label->margin()));
        if (!label->pixmap().isNull()) {
            const QSize picture = label->pixmap().deviceIndependentSize().toSize();
            area = QStyle::alignedRect(Qt::LeftToRight, label->alignment(), picture.boundedTo(inside.size()),
                                       inside);
        } else if (label->text().isEmpty()) {
            return std::nullopt;
        } else {
            const QSize block = label->sizeHint().boundedTo(label->size());
            area = QStyle::alignedRect(Qt::LeftToRight, label->alignment(), block, label->rect());
            if (Plain(label) == label->text()) {
                const QFontMetrics metrics = label->fontMetrics();
                const QRect text_line =
                    QStyle::alignedRect(Qt::LeftToRight, label->alignment(),
                                        QSize(metrics.horizontalAdvance(label->text()), metrics.height())
                                            .boundedTo(inside.size()),
                                        inside);
                area = metrics.tightBoundingRect(label->text())
                           .translated(text_line.left(), text_line.top() + metrics.ascent()) &
                       inside;
            }
        }
    } else if (qobject_cast<QCheckBox*>(widget)) {
        area = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignLeft | Qt::AlignVCenter,
                                   widget->sizeHint().boundedTo(widget->size()), widget->rect());
    } else if (qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLineEdit*>(widget) ||
               qobject_cast<QComboBox*>(widget) || qobject_cast<QAbstractItemView*>(widget) ||
               qobject_cast<QTabBar*>(widget)) {
        area = widget->rect();
    } else {
        return std::nullopt;
    }
    area = Visible_Area(widget, area);
    if (area.isEmpty())
        return std::nullopt;
    return area.translated(widget->mapTo(widget->window(), QPoint(0, 0)));
}

// Measures the texts of one window as it is on screen now.
class TextFitCheck {
public:
    void Check_Window(QWidget* window, const QString& name) {
        window_ = name;
        std::vector<Footprint> footprints;
        for (QWidget* widget : window->findChildren<QWidget*>()) {
            // The dialogs are children of the main window, but each is checked as a window of its own.
            if (widget->window() != window || !widget->isVisible())
                continue;
            Check_Widget(widget);
            if (const auto area = Area_Covered(widget))
                footprints.push_back({widget, *area});
        }
        Check_Overlaps(footprints);
    }
    const std::vector<Clipping>& Clippings() const { return clippings_; }
    // How many texts were measured: a walk that found nothing checked nothing.
    int Checked() const { return checked_; }

private:
    void Check_Widget(QWidget* widget) {
        if (auto* header = qobject_cast<CategoryHeader*>(widget))
            Check_Category_Header(header);
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            Check_Button(button);
        else if (auto* label = qobject_cast<QLabel*>(widget))
            Check_Label(label);
        else if (auto* tabs = qobject_cast<QTabBar*>(widget))
            Check_Tabs(tabs);
        else if (auto* combo = qobject_cast<QComboBox*>(widget))
            Check_Combo(combo);
        else if (auto* sections = qobject_cast<QHeaderView*>(widget))
            Check_Sections(sections);
    }

    void Compare(const QWidget* widget, const QString& text, const char* dimension, int needed,
                 int available) {
        ++checked_;
        if (needed > available)
            clippings_.push_back(
                {window_, Name(widget), text,
                 QString("needs %1 px of %2, has %3").arg(needed).arg(dimension).arg(available)});
    }

    void Check_Label(QLabel* label) {
        if (label->text().isEmpty())
            return; // a picture
        const QString text = Plain(label);
        if (label->wordWrap()) {
            Compare(label, text, "height", label->heightForWidth(Visible_Width(label)), label->height());
            return;
        }
        const QSize needed = label->sizeHint();
        Compare(label, text, "width", needed.width(), Visible_Width(label));
        Compare(label, text, "height", needed.height(), label->height());
    }

    // The style's size for the text, the icon, the check mark and the margins must fit the control.
    void Check_Button(QAbstractButton* button) {
        if (button->text().isEmpty())
            return; // a picture button
        auto* push = qobject_cast<QPushButton*>(button);
        const int needed = push ? Push_Button_Need(push) : button->sizeHint().width();
        Compare(button, button->text(), "width", needed, Visible_Width(button));
        Compare(button, button->text(), "height", button->fontMetrics().height(), button->height());
    }

    // The header paints its text itself, between the state mark (24 px) and the chevron (30 px).
    void Check_Category_Header(CategoryHeader* header) {
        QFont bold = header->font();
        bold.setBold(true);
        const int needed = QFontMetrics(bold).horizontalAdvance(header->text());
        Compare(header, header->text(), "width", needed, Visible_Width(header) - 24 - 30);
    }

    void Check_Tabs(QTabBar* tabs) {
        for (int i = 0; i < tabs->count(); ++i) {
            const int available = Visible_Area(tabs, tabs->tabRect(i)).width();
            Compare(tabs, tabs->tabText(i), "width", TabBarAccess::Tab_Size_Hint(tabs, i).width(), available);
        }
    }

    // The closed box shows the chosen entry in its edit field (less a pixel each side); any entry may be
    // the chosen one.
    void Check_Combo(QComboBox* combo) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        option.frame = combo->hasFrame();
        const QRect field =
            combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
        const int cut = combo->width() - Visible_Width(combo);
        for (int i = 0; i < combo->count(); ++i) {
            const QString text = combo->itemText(i);
            Compare(combo, text, "width", combo->fontMetrics().horizontalAdvance(text),
                    field.width() - 2 - cut);
        }
    }

    // A table wider than its view scrolls sideways: each section is measured where scrolling as far as
    // the table reaches brings it, as the engineer would see it, and the view is put back afterwards.
    void Check_Sections(QHeaderView* sections) {
        if (sections->orientation() != Qt::Horizontal)
            return;
        const int offset = sections->offset();
        const int farthest = std::max(0, sections->length() - sections->viewport()->width());
        for (int i = 0; i < sections->count(); ++i) {
            if (sections->isSectionHidden(i))
                continue;
            const QRect shown(sections->sectionViewportPosition(i), 0, sections->sectionSize(i),
                              sections->height());
            if (!sections->viewport()->rect().contains(shown))
                sections->setOffset(std::clamp(sections->sectionPosition(i), 0, farthest));
            const QRect section(sections->sectionViewportPosition(i), 0, sections->sectionSize(i),
                                sections->height());
            const QString text = sections->model()->headerData(i, Qt::Horizontal).toString();
            Compare(sections, text, "width", sections->sectionSizeHint(i),
                    Visible_Area(sections->viewport(), section).width());
            sections->setOffset(offset);
        }
    }

    // Two controls must not cover each other, nor a control the text of a label (a wide label beside
    // a control is fine as long as its text stops short of it).
    void Check_Overlaps(const std::vector<Footprint>& footprints) {
        for (std::size_t i = 0; i < footprints.size(); ++i) {
            for (std::size_t k = i + 1; k < footprints.size(); ++k) {
                const Footprint& a = footprints[i];
                const Footprint& b = footprints[k];
                if (a.Widget->isAncestorOf(b.Widget) || b.Widget->isAncestorOf(a.Widget))
                    continue;
                ++checked_;
                const QRect common = a.Area & b.Area;
                if (common.isEmpty())
                    continue;
                clippings_.push_back({window_, Name(a.Widget), Shown_Text(a.Widget),
                                      QString("overlaps %1 \"%2\" by %3 x %4 px")
                                          .arg(Name(b.Widget), Shown_Text(b.Widget))
                                          .arg(common.width())
                                          .arg(common.height())});
            }
        }
    }

    QString window_;
    std::vector<Clipping> clippings_;
    int checked_ = 0;
};

QString Describe(const QString& language, const std::vector<Clipping>& clippings) {
    QStringList lines;
    for (const Clipping& c : clippings)
        lines << QString("%1 | %2 | %3 \"%4\": %5").arg(language, c.Window, c.Object, c.Text, c.Problem);
    return lines.join('\n');
}

} // namespace

class TestNoClippedText : public QObject {
    Q_OBJECT

    // Measures each window the tour shows; when screenshots are asked for, saves those it names.
    struct Program : test::TourProgram {
        TextFitCheck Check;
        QStringList Nothing_Measured;
        QString Screenshots;

        explicit Program(const QString& language) : test::TourProgram(language) {
            if (const QByteArray folder = qgetenv("ORDINOR_SCREENSHOT_DIR"); !folder.isEmpty())
                Screenshots = QString::fromLocal8Bit(folder) + "/" + language + Screenshot_Variant();
        }

        void Look_At(QWidget* window, const QString& name, const QString& shot) {
            test::Settle(window);
            const int before = Check.Checked();
            Check.Check_Window(window, name);
            if (Check.Checked() == before)
                Nothing_Measured << name;
            if (Screenshots.isEmpty() || shot.isEmpty())
                return;
            QDir().mkpath(Screenshots);
            const QString file = Screenshots + "/" + shot + ".png";
            if (!window->grab().save(file))
                qWarning("Could not save %s", qPrintable(file));
        }
    };

    // Pictures at another scaling or under a dark palette go to a folder of their own, "English-200".
    static QString Screenshot_Variant() {
        QString variant;
        const qreal scale = qApp->devicePixelRatio();
        if (scale != 1.0)
            variant += "-" + QString::number(qRound(scale * 100));
        if (test::Dark_Palette_Asked())
            variant += "-dark";
        return variant;
    }

private slots:
    void initTestCase() {
        // As the program starts: its name stays out of the captions, and every window has its font.
        QApplication::setApplicationName("Ordinor");
        Apply_Window_Font(*qApp);
        if (test::Dark_Palette_Asked())
            QApplication::setPalette(test::Dark_Palette());
    }

    void everyWindowShowsItsTextsWhole_data() {
        QTest::addColumn<QString>("language");
        const std::vector<std::string> languages = test::Languages_Under_Test();
        QVERIFY2(!languages.empty(), ORDINOR_DATA_DIR "/LANGUAGE holds none of the languages asked for");
        for (const std::string& language : languages)
            QTest::newRow(language.c_str()) << QString::fromStdString(language);
    }

    void everyWindowShowsItsTextsWhole() {
        QFETCH(QString, language);
        Program program(language);
        // Not silently English: the file itself was loaded.
        QCOMPARE(QString::fromStdString(program.Window->State().Settings.Language), language);
        program.Visit_Every_Window([&](QWidget* window, const QString& name, const QString& shot) {
            program.Look_At(window, name, shot);
        });
        if (QTest::currentTestFailed())
            return;

        const QStringList messages = program.Messages_Shown();
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join('\n')));
        QVERIFY2(program.Nothing_Measured.isEmpty(), qPrintable(program.Nothing_Measured.join(", ")));
        QVERIFY2(program.Check.Clippings().empty(),
                 qPrintable("\n" + Describe(language, program.Check.Clippings())));
    }

    // The rules themselves: each kind of control, once too narrow for its text and once wide enough;
    // a label's text under a button, and a wide label whose text stops before one.
    void theCheckReportsEveryKindOfCutText() {
        QWidget window;
        window.setFont(Window_Font());
        window.resize(600, 400);
        const QString text = "A caption far longer than its control";
        const auto place = [&](QWidget* widget, const char* name, int x, int y, int width, int height) {
            widget->setObjectName(name);
            widget->setGeometry(x, y, width, height);
        };
        place(new QLabel(text, &window), "Label_Short", 0, 0, 60, 16);
        place(new QLabel(text, &window), "Label_Long", 0, 20, 400, 16);
        place(new QLabel(text, &window), "Label_Past_The_Edge", 480, 40, 400, 16);
        place(new QLabel("<a href=\"x\">" + text + "</a>", &window), "Link_Short", 0, 60, 60, 16);
        place(new QPushButton(text, &window), "Button_Short", 0, 80, 60, 28);
        place(new QPushButton(text, &window), "Button_Long", 0, 110, 400, 28);
        place(new QCheckBox(text, &window), "Box_Short", 0, 140, 60, 18);
        place(new QCheckBox(text, &window), "Box_Long", 0, 160, 400, 18);
        auto* combo = new QComboBox(&window);
        combo->addItems({"IN", text});
        place(combo, "Combo_Short", 0, 180, 80, 22);
        auto* wide_combo = new QComboBox(&window);
        wide_combo->addItems({"IN", text});
        place(wide_combo, "Combo_Long", 100, 180, 400, 22);
        auto* panel = new CategoryPanel(&window);
        panel->Set_Caption(text);
        place(panel, "Panel_Short", 0, 210, 120, 24);
        panel->Header()->setObjectName("Header_Short");
        auto* wide_panel = new CategoryPanel(&window);
        wide_panel->Set_Caption(text);
        place(wide_panel, "Panel_Long", 0, 240, 400, 24);
        wide_panel->Header()->setObjectName("Header_Long");
        auto* tabs = new QTabWidget(&window);
        tabs->addTab(new QWidget, "Tab");
        tabs->addTab(new QWidget, text);
        tabs->tabBar()->setObjectName("Tabs_Short");
        place(tabs, "Tab_Widget", 320, 270, 150, 100);
        auto* model = new QStandardItemModel(1, 2, &window);
        model->setHorizontalHeaderLabels({"Channel", text});
        auto* table = new QTableView(&window);
        table->setModel(model);
        table->horizontalHeader()->setObjectName("Sections_Short");
        table->setColumnWidth(0, 100);
        table->setColumnWidth(1, 60);
        place(table, "Table", 0, 270, 300, 100);
        place(new QLabel("A caption that runs under a button", &window), "Label_Under", 320, 0, 270, 16);
        place(new QPushButton("OK", &window), "Button_Over", 400, 0, 60, 20);
        place(new QLabel("Short", &window), "Label_Beside", 0, 380, 300, 16);
        place(new QPushButton("OK", &window), "Button_Beside", 150, 378, 80, 20);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        TextFitCheck check;
        check.Check_Window(&window, "test");
        QStringList reported;
        for (const Clipping& c : check.Clippings()) {
            if (!reported.contains(c.Object))
                reported << c.Object;
            if (c.Object == "Label_Under")
                QVERIFY2(c.Problem.startsWith("overlaps Button_Over \"OK\""), qPrintable(c.Problem));
            else // the short entries of the short controls fit: only the long text is reported
                QCOMPARE(c.Text, text);
        }
        reported.sort();
        QCOMPARE(reported, QStringList({"Box_Short", "Button_Short", "Combo_Short", "Header_Short",
                                        "Label_Past_The_Edge", "Label_Short", "Label_Under", "Link_Short",
                                        "Sections_Short", "Tabs_Short"}));
    }
};

ORDINOR_GUI_TEST_MAIN(TestNoClippedText)
#include "TestNoClippedText.moc"
