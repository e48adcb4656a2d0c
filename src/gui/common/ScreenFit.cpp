#include "ScreenFit.h"

#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>

namespace ordinor {

namespace {

constexpr char Scroller_Name[] = "Screen_Fit_Area";
constexpr char Content_Name[] = "Screen_Fit_Content";
constexpr char Band_Name[] = "P_Button";
// Until the window system has framed a window, room is kept for a usual title bar and border.
const QMargins Assumed_Frame(8, 32, 8, 8);
// However small the screen, a window keeps this much of itself.
const QSize Smallest_Window(160, 120);

bool Frame_Known(const QWidget* window) {
    return window->frameGeometry() != window->geometry();
}

QMargins Frame_Of(const QWidget* window) {
    if (!Frame_Known(window))
        return Assumed_Frame;
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

QSize Room_For(const QWidget* window) {
    const QScreen* screen = window->screen();
    if (!screen)
        return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    return screen->availableGeometry().marginsRemoved(Frame_Of(window)).size();
}

bool Fits(QSize size, QSize room) {
    return size.width() <= room.width() && size.height() <= room.height();
}

// The band of buttons along the bottom edge, kept out of the scroll area while the screen is wide
// enough for it.
QWidget* Bottom_Band(QWidget* window, QSize room) {
    auto* band = window->findChild<QWidget*>(Band_Name, Qt::FindDirectChildrenOnly);
    if (!band || band->geometry().bottom() + 1 != window->height() || band->width() > room.width())
        return nullptr;
    return band;
}

// Moves the controls of a window that places them itself into a scroll area, at the same places. The
// area and its content are made inside the window first, so the controls stay in the window's focus
// chain in their order.
QScrollArea* Put_In_Scroll_Area(QWidget* window, QSize room) {
    QWidget* band = Bottom_Band(window, room);
    auto* area = new QScrollArea(window);
    area->setObjectName(Scroller_Name);
    area->setFrameShape(QFrame::NoFrame);
    area->setFocusPolicy(Qt::NoFocus);
    auto* content = new QWidget(area->viewport());
    content->setObjectName(Content_Name);
    content->setFixedSize(window->width(), band ? band->y() : window->height());
    for (QObject* object : window->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        // The dialogs the main window owns are windows of their own.
        if (!child || child == area || child == band || child->isWindow())
            continue;
        const bool hidden = child->isHidden();
        const QRect place = child->geometry();
        child->setParent(content);
        child->setGeometry(place);
        child->setVisible(!hidden);
    }
    area->setWidget(content);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(area);
    if (band) {
        band->setFixedHeight(band->height());
        layout->addWidget(band);
    }
    return area;
}

// Sizes a window whose controls scroll: as large as its controls (and the scroll bars that the screen
// makes necessary), no larger than the room.
void Size_Scrolled_Window(QWidget* window, QScrollArea* area, QSize room) {
    QWidget* content = area->widget();
    QWidget* band = window->findChild<QWidget*>(Band_Name, Qt::FindDirectChildrenOnly);
    const int band_height = band && band->parentWidget() == window ? band->height() : 0;
    // The window set a size of its own again (as some do at every showing): that is its content's.
    if (window->minimumSize() == window->maximumSize() &&
        window->size() != QSize(content->width(), content->height() + band_height))
        content->setFixedSize(window->width(), window->height() - band_height);
    const int bar = area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area);
    QSize wanted(content->width(), content->height() + band_height);
    const bool wide = wanted.width() > room.width();
    if (wide)
        wanted.rheight() += bar;
    if (wanted.height() > room.height()) {
        wanted.rwidth() += bar;
        if (!wide && wanted.width() > room.width())
            wanted.rheight() += bar;
    }
    window->setMinimumSize(wanted.boundedTo(Smallest_Window));
    window->setMaximumSize(wanted);
    window->resize(wanted.boundedTo(room));
}

} // namespace

void Fit_To_Screen(QWidget* window) {
    const QSize room = Room_For(window);
    if (auto* area = window->findChild<QScrollArea*>(Scroller_Name, Qt::FindDirectChildrenOnly)) {
        Size_Scrolled_Window(window, area, room);
        return;
    }
    if (Fits(window->size(), room))
        return;
    if (window->layout()) {
        // Its scrolling parts (the panel area, the grid) take up what the screen lacks.
        window->resize(window->size().boundedTo(room));
        return;
    }
    Size_Scrolled_Window(window, Put_In_Scroll_Area(window, room), room);
}

void Place_Within_Screen(QWidget* window) {
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QMargins frame = Frame_Of(window);
    QRect placed(QPoint(0, 0), window->size().grownBy(frame));
    placed.moveCenter(available.center());
    placed.moveLeft(
        std::max(available.left(), std::min(placed.left(), available.right() + 1 - placed.width())));
    placed.moveTop(
        std::max(available.top(), std::min(placed.top(), available.bottom() + 1 - placed.height())));
    QPoint target = placed.topLeft();
    // A window the window system has not framed yet is placed by its client area.
    if (!Frame_Known(window) && window->testAttribute(Qt::WA_WState_Created))
        target += QPoint(frame.left(), frame.top());
    window->move(target);
}

} // namespace ordinor
