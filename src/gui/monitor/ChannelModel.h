#pragma once
#include <QAbstractTableModel>
#include <QByteArray>
#include <QStringList>
#include <QStyledItemDelegate>

namespace ordinor {

// The channels as the monitor shows them: one row each, its number, its value and a bar of the value.
// New values touch only the rows that changed, so a refresh of 65535 channels costs what changed.
class ChannelModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Channel_Column, Value_Column, Level_Column, Column_Count };
    // The value 0..255 of a row that has one, for the bar.
    static constexpr int Level_Role = Qt::UserRole + 1;
    // True on every row while the values are stale.
    static constexpr int Stale_Role = Qt::UserRole + 2;

    explicit ChannelModel(QObject* parent = nullptr);

    void Set_Channel_Count(int count);
    int Channel_Count() const { return count_; }
    // A shorter or longer list than the channels is cut or left unknown at the end.
    void Set_Values(const QByteArray& values);
    // Whether the channel (1-based) has been read at all.
    bool Is_Known(int channel) const { return channel >= 1 && channel <= values_.size(); }
    int Value(int channel) const { return static_cast<unsigned char>(values_.at(channel - 1)); }
    void Set_Header_Texts(const QStringList& texts);
    // The values are the last ones read, not the converter's now (a read failed since): shown greyed.
    void Set_Stale(bool stale);
    bool Is_Stale() const { return stale_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    int count_ = 0;
    QByteArray values_;
    QStringList header_texts_;
    bool stale_ = false;
};

// Paints the Level column as a bar in the palette's highlight colour over the cell's ground, so that it
// reads on light and dark desktops alike.
class LevelBarDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

} // namespace ordinor
