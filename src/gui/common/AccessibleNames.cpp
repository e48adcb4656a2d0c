#include "AccessibleNames.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QTabWidget>
#include <QTextDocumentFragment>
#include <QWidget>

namespace ordinor {

namespace {

// Marks a name this filter gave, which it may change; a name the code gave on purpose is left alone.
constexpr char Named_From_Hint[] = "ordinor_named_from_hint";

QString Plain_Hint(const QWidget* widget) {
    const QString hint = widget->toolTip();
    return Qt::mightBeRichText(hint) ? QTextDocumentFragment::fromHtml(hint).toPlainText().simplified()
                                     : hint.simplified();
}

// The label beside a control in a grid or form, made its buddy: the screen reader then reads the
// label's text, whatever language it shows.
bool Label_As_Buddy(QWidget* widget) {
    QWidget* parent = widget->parentWidget();
    QLayout* layout = parent ? parent->layout() : nullptr;
    if (!layout)
        return false;
    QLabel* label = nullptr;
    if (auto* form = qobject_cast<QFormLayout*>(layout)) {
        label = qobject_cast<QLabel*>(form->labelForField(widget));
    } else if (auto* grid = qobject_cast<QGridLayout*>(layout); grid && grid->indexOf(widget) >= 0) {
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(grid->indexOf(widget), &row, &column, &rows, &columns);
        QLayoutItem* beside = column > 0 ? grid->itemAtPosition(row, column - 1) : nullptr;
        label = beside ? qobject_cast<QLabel*>(beside->widget()) : nullptr;
    }
    if (!label || (label->buddy() && label->buddy() != widget))
        return false;
    label->setBuddy(widget);
    return true;
}

// A grid, list or page set with neither hint nor label is the window's content: it is read by the
// window's title.
bool Named_By_Window(const QWidget* widget) {
    return qobject_cast<const QAbstractItemView*>(widget) || qobject_cast<const QTabWidget*>(widget);
}

void Name_From_Hint(QWidget* widget) {
    if (widget->isWindow())
        return;
    const bool ours = widget->property(Named_From_Hint).toBool();
    if (!ours && !widget->accessibleName().isEmpty())
        return;
    const auto* button = qobject_cast<const QAbstractButton*>(widget);
    QString name = button && !button->text().isEmpty() ? QString() : Plain_Hint(widget);
    // Kept as ours even while the title is still empty: the window's title comes with its texts.
    const bool by_window = name.isEmpty() && !button && widget->focusPolicy() != Qt::NoFocus &&
                           !Label_As_Buddy(widget) && Named_By_Window(widget);
    if (by_window)
        name = widget->window()->windowTitle();
    if (name.isEmpty() && !ours && !by_window)
        return;
    widget->setAccessibleName(name);
    widget->setProperty(Named_From_Hint, !name.isEmpty() || by_window);
}

class AccessibleNameKeeper final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Polish comes once before a control first shows; ToolTipChange at every new hint.
        if (event->type() == QEvent::ToolTipChange || event->type() == QEvent::Polish) {
            if (watched->isWidgetType())
                Name_From_Hint(static_cast<QWidget*>(watched));
        } else if (event->type() == QEvent::WindowTitleChange && watched->isWidgetType() &&
                   static_cast<QWidget*>(watched)->isWindow()) {
            // A new language retitles the window: what is named by its title follows.
            for (QWidget* child : static_cast<QWidget*>(watched)->findChildren<QWidget*>())
                if (child->window() == watched && child->property(Named_From_Hint).toBool())
                    Name_From_Hint(child);
        }
        return false;
    }
};

} // namespace

void Keep_Accessible_Names() {
    // Goes with its application; a later application gets its own.
    static QPointer<AccessibleNameKeeper> keeper;
    if (keeper || QCoreApplication::instance() == nullptr)
        return;
    keeper = new AccessibleNameKeeper(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(keeper);
}

} // namespace ordinor
