#include "ChannelModel.h"

#include "gui/common/Colours.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <algorithm>

namespace ordinor {

ChannelModel::ChannelModel(QObject* parent) : QAbstractTableModel(parent) {}

void ChannelModel::Set_Channel_Count(int count) {
    beginResetModel();
    count_ = std::max(0, count);
    values_.clear();
    endResetModel();
}

void ChannelModel::Set_Stale(bool stale) {
    if (stale == stale_)
        return;
    stale_ = stale;
    if (!values_.isEmpty())
        emit dataChanged(index(0, Value_Column), index(static_cast<int>(values_.size()) - 1, Level_Column));
}

void ChannelModel::Set_Values(const QByteArray& values) {
    const QByteArray old = values_;
    values_ = values.left(count_);
    const int known = static_cast<int>(std::max(old.size(), values_.size()));
    // One notice per run of changed rows.
    int run_start = -1;
    for (int row = 0; row <= known; ++row) {
        const bool changed =
            row < known && (row >= old.size() || row >= values_.size() || old[row] != values_[row]);
        if (changed && run_start < 0)
            run_start = row;
        if (!changed && run_start >= 0) {
            emit dataChanged(index(run_start, Value_Column), index(row - 1, Level_Column));
            run_start = -1;
        }
    }
}

void ChannelModel::Set_Header_Texts(const QStringList& texts) {
    header_texts_ = texts;
    emit headerDataChanged(Qt::Horizontal, 0, Column_Count - 1);
}

int ChannelModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count_;
}

int ChannelModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Column_Count;
}

QVariant ChannelModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const int channel = index.row() + 1;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (index.column() == Channel_Column)
        return role == Qt::DisplayRole ? QVariant(channel) : QVariant();
    if (!Is_Known(channel))
        return {};
    if (role == Stale_Role)
        return stale_;
    if (role == Qt::ForegroundRole && stale_ && index.column() == Value_Column)
        return QApplication::palette().brush(QPalette::Disabled, QPalette::Text);
    if (index.column() == Value_Column && role == Qt::DisplayRole)
        return Value(channel);
    if (index.column() == Level_Column && role == Level_Role)
        return Value(channel);
    return {};
}

QVariant ChannelModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < header_texts_.size())
        return header_texts_[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags ChannelModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void LevelBarDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    QStyledItemDelegate::paint(painter, option, index);
    const QVariant level = index.data(ChannelModel::Level_Role);
    if (!level.isValid())
        return;
    const QRect frame = option.rect.adjusted(3, 3, -3, -3);
    if (frame.width() <= 0 || frame.height() <= 0)
        return;
    // The bar runs in a track of its own, in the colours of an unselected row: a selected row's ground is
    // whatever the style paints for it (a pale grey on Windows while the focus is elsewhere, as in the
    // value box), which no colour chosen from the palette is sure to stand out from.
    const QPalette& palette = option.palette;
    const QColor track = palette.color(QPalette::Base);
    const QColor bar = Readable_On(palette.color(QPalette::Highlight), track, Picture_Contrast);
    // The frame shows the full scale: it must stand out from the cell, on a dark desktop as well.
    const QColor outline = Readable_On(palette.color(QPalette::Mid), track, Picture_Contrast);
    painter->save();
    painter->fillRect(frame, track);
    painter->setPen(outline);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(frame.adjusted(0, 0, -1, -1));
    const int width = (frame.width() - 2) * level.toInt() / 255;
    if (width > 0)
        painter->fillRect(QRect(frame.left() + 1, frame.top() + 1, width, frame.height() - 2), bar);
    painter->restore();
}

} // namespace ordinor
