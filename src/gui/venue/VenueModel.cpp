/*
 * Presents the venue's projects as a ten-column table and keeps the checks' findings in step with
 * the rows. Set_Rows, Set_Settings and Refresh_Texts each rerun Check and then emit
 * Problems_Changed. Check rebuilds the problem list, each row's problem texts and severity, and
 * the error and warning counts. data answers every role from the rows and these caches. setData
 * never changes a row itself; it forwards the edit to the handler the window set.
 */
#include "VenueModel.h"

#include "core/lang/StringTable.h"
#include "gui/common/Texts.h"

#include <QComboBox>
#include <unordered_map>

namespace ordinor {

namespace {

enum : int {
    Str_First_Column = 1315, // Name ... Problems, in column order
    Str_Image_Ok = 1325,
    Str_Image_Missing = 1326,
    Str_Image_Outdated = 1327,
    Str_No_Gateway = 1328,
};

// The fixed words of Set Communication's direction list.
const QString In_Text = QStringLiteral("IN");
const QString Out_Text = QStringLiteral("OUT");

// Joins the four Edits texts starting at `first`, so the four octets must be consecutive in
// ParGenEdit; the stored texts are shown as they are, unparsed.
QString Dotted(const ParGenSettings& settings, ParGenEdit first) {
    const auto start = static_cast<std::size_t>(first);
    QStringList octets;
    for (std::size_t i = start; i < start + 4; ++i)
        octets << To_QString(settings.Edits[i]);
    return octets.join('.');
}

// The line after the switch is reached only for a value outside the three cases, which then shows
// the outdated text.
int Image_Text(ImageState state) {
    switch (state) {
    case ImageState::Ok:
        return Str_Image_Ok;
    case ImageState::Missing:
        return Str_Image_Missing;
    case ImageState::Outdated:
        return Str_Image_Outdated;
    }
    return Str_Image_Outdated;
}

} // namespace

VenueModel::VenueModel(const StringTable& strings, QObject* parent)
    : QAbstractTableModel(parent), strings_(strings) {}

// Check runs inside the reset, so no view reads the row caches while their size differs from
// rows_.
void VenueModel::Set_Rows(std::vector<VenueRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    Check();
    endResetModel();
    emit Problems_Changed();
}

void VenueModel::Set_Settings(int row, const ParGenSettings& settings) {
    // An out-of-range row is ignored, and no signal is sent.
    if (row < 0 || row >= static_cast<int>(rows_.size()))
        return;
    Apply_Settings(rows_[static_cast<std::size_t>(row)], settings);
    Check();
    // Problems may have come or gone on any row.
    if (!rows_.empty())
        emit dataChanged(index(0, 0), index(static_cast<int>(rows_.size()) - 1, Column_Count - 1));
    emit Problems_Changed();
}

// Only the foreground changes. An invalid colour makes data return nothing for that role, which
// leaves the view's default colour.
void VenueModel::Set_Colours(const QColor& error, const QColor& warning) {
    error_colour_ = error;
    warning_colour_ = warning;
    if (!rows_.empty())
        emit dataChanged(index(0, 0), index(static_cast<int>(rows_.size()) - 1, Column_Count - 1),
                         {Qt::ForegroundRole});
}

// A full reset is needed because the problem texts, the image states and the no-gateway text are
// all taken from the strings.
void VenueModel::Refresh_Texts() {
    beginResetModel();
    Check();
    endResetModel();
    emit headerDataChanged(Qt::Horizontal, 0, Column_Count - 1);
    emit Problems_Changed();
}

// Errors and warnings count problems, not rows: one error naming three projects adds one to
// errors_ but marks three rows.
void VenueModel::Check() {
    problems_ = Check_Venue(rows_);
    row_problems_.assign(rows_.size(), {});
    row_severity_.assign(rows_.size(), 0);
    errors_ = 0;
    warnings_ = 0;
    std::unordered_map<std::string, std::size_t> by_name;
    by_name.reserve(rows_.size());
    // emplace keeps the first index of a repeated name, so a problem naming a duplicated project
    // marks only the first row with that name.
    for (std::size_t i = 0; i < rows_.size(); ++i)
        by_name.emplace(rows_[i].Name, i);
    for (const VenueProblem& problem : problems_) {
        const bool error = Rule_Severity(problem.Rule) == Severity::Error;
        ++(error ? errors_ : warnings_);
        const QString text = To_QString(Problem_Text(problem, strings_));
        for (const std::string& name : problem.Projects) {
            const auto found = by_name.find(name);
            // A project named by a problem but absent from the rows is skipped; the problem is
            // still counted.
            if (found == by_name.end())
                continue;
            row_problems_[found->second] << text;
            // The worst problem wins: a row with both a warning and an error gets 2.
            row_severity_[found->second] = std::max(row_severity_[found->second], error ? 2 : 1);
        }
    }
}

QStringList VenueModel::Row_Problems(int row) const {
    if (row < 0 || row >= static_cast<int>(row_problems_.size()))
        return {};
    return row_problems_[static_cast<std::size_t>(row)];
}

int VenueModel::rowCount(const QModelIndex& parent) const {
    // The table is flat, so no index has children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int VenueModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Column_Count;
}

QString VenueModel::Cell_Text(const VenueRow& row, int column) const {
    if (column == Name_Column)
        return To_QString(row.Name);
    // An unreadable row shows only its name.
    if (!row.Is_Readable())
        return {};
    const VenueValues& values = row.Values;
    switch (column) {
    case Address_Column:
        return To_QString(Ipv4_Text(values.Address));
    case Mask_Column:
        return To_QString(Ipv4_Text(values.Mask));
    case Gateway_Column:
        return values.Gateway ? To_QString(Ipv4_Text(*values.Gateway)) : Text(strings_, Str_No_Gateway);
    case Port_Column:
        return QString::number(values.Port);
    case Direction_Column:
        return values.Direction_In ? In_Text : Out_Text;
    case Channels_Column:
        return QString::number(values.Channels);
    case Map_Column:
        // Beside its check box, which some dark styles draw faintly.
        return values.Map ? QStringLiteral("1") : QStringLiteral("0");
    case Image_Column:
        return Text(strings_, Image_Text(Image_State(row)));
    default:
        return {};
    }
}

// What an editor starts from: the texts Set Communication shows, as they are stored.
QVariant VenueModel::Edit_Value(const VenueRow& row, int column) const {
    const ParGenSettings& settings = row.Settings;
    switch (column) {
    case Address_Column:
        return Dotted(settings, ParGenEdit::IP1);
    case Mask_Column:
        return Dotted(settings, ParGenEdit::SM1);
    case Gateway_Column:
        // A disabled gateway starts the editor blank.
        return settings.EN_GAT ? Dotted(settings, ParGenEdit::GAT1) : QString();
    case Port_Column:
        return To_QString(settings.Edit(ParGenEdit::Port));
    case Direction_Column:
        // Any value other than DMX_In, DMX_None included, shows as OUT; setData allows for this.
        return settings.DMX_DMX == DMX_In ? In_Text : Out_Text;
    case Channels_Column:
        return To_QString(settings.Edit(ParGenEdit::DMX_Num_Channels));
    default:
        return {};
    }
}

// The caller must pass a row within range; data checks it before calling.
QVariant VenueModel::Sort_Key(int row_index, int column) const {
    const VenueRow& row = rows_[static_cast<std::size_t>(row_index)];
    if (column == Name_Column)
        return To_QString(row.Name).toCaseFolded();
    if (column == Problems_Column)
        return row_severity_[static_cast<std::size_t>(row_index)] * 1000 +
               static_cast<int>(row_problems_[static_cast<std::size_t>(row_index)].size());
    // Unreadable rows first, below every value.
    if (!row.Is_Readable())
        return qint64(-1);
    const VenueValues& values = row.Values;
    switch (column) {
    case Address_Column:
        return qint64(values.Address.Value());
    case Mask_Column:
        return qint64(values.Mask.Value());
    case Gateway_Column:
        // A missing gateway sorts as 0.
        return values.Gateway ? qint64(values.Gateway->Value()) : qint64(0);
    case Port_Column:
        return qint64(values.Port);
    case Direction_Column:
        return qint64(values.Direction_In ? 0 : 1);
    case Channels_Column:
        return qint64(values.Channels);
    case Map_Column:
        return qint64(values.Map ? 1 : 0);
    case Image_Column:
        return qint64(static_cast<int>(Image_State(row)));
    default:
        return {};
    }
}

QVariant VenueModel::data(const QModelIndex& index, int role) const {
    // isValid rules out negative rows, so only the upper bound needs checking.
    if (!index.isValid() || index.row() >= static_cast<int>(rows_.size()))
        return {};
    const auto r = static_cast<std::size_t>(index.row());
    const VenueRow& row = rows_[r];
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        if (column == Problems_Column)
            return row_problems_[r].join("; ");
        return Cell_Text(row, column);
    case Qt::EditRole:
        return Edit_Value(row, column);
    case Qt::CheckStateRole:
        if (column == Map_Column && row.Is_Readable())
            return row.Values.Map ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::ToolTipRole:
        if (column == Problems_Column || column == Name_Column)
            return row_problems_[r].isEmpty() ? QVariant() : QVariant(row_problems_[r].join('\n'));
        return {};
    case Qt::ForegroundRole:
        // Only the Name and Problems columns are coloured.
        if (column != Problems_Column && column != Name_Column)
            return {};
        if (row_severity_[r] == 2 && error_colour_.isValid())
            return error_colour_;
        if (row_severity_[r] == 1 && warning_colour_.isValid())
            return warning_colour_;
        return {};
    case Qt::TextAlignmentRole:
        if (column == Port_Column || column == Channels_Column)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case Sort_Role:
        return Sort_Key(index.row(), column);
    case Severity_Role:
        return row_severity_[r];
    default:
        return {};
    }
}

QVariant VenueModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers and every role other than display are left to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= Column_Count)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Header n reads key Str_First_Column + n; for example, Port, at index 4, reads
    // Str_First_Column + 4.
    return Text(strings_, Str_First_Column + section);
}

Qt::ItemFlags VenueModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (!index.isValid() || index.row() >= static_cast<int>(rows_.size()))
        return flags;
    // Unreadable rows get neither the edit flag nor the check flag, so views offer no editor and
    // no check box there.
    if (!rows_[static_cast<std::size_t>(index.row())].Is_Readable())
        return flags;
    switch (index.column()) {
    case Address_Column:
    case Mask_Column:
    case Gateway_Column:
    case Port_Column:
    case Direction_Column:
    case Channels_Column:
        return flags | Qt::ItemIsEditable;
    case Map_Column:
        return flags | Qt::ItemIsUserCheckable;
    default:
        return flags;
    }
}

bool VenueModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || !edit_handler_)
        return false;
    if (role == Qt::CheckStateRole && index.column() == Map_Column)
        return edit_handler_(index.row(), index.column(), value.toInt() == static_cast<int>(Qt::Checked));
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    // Leaving an editor unchanged is no edit (a direction the file left unset is one when chosen).
    const VenueRow& row = rows_[static_cast<std::size_t>(index.row())];
    const bool unset_direction = index.column() == Direction_Column && row.Settings.DMX_DMX == DMX_None;
    if (!unset_direction && value.toString() == Edit_Value(row, index.column()).toString())
        return false;
    // The handler's answer is returned; false means the handler refused the text.
    return edit_handler_(index.row(), index.column(), value);
}

QWidget* DirectionDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                         const QModelIndex&) const {
    auto* box = new QComboBox(parent);
    box->addItems({In_Text, Out_Text});
    // One choice is the whole edit: it is taken at once.
    connect(box, &QComboBox::activated, this, [this, box] {
        emit const_cast<DirectionDelegate*>(this)->commitData(box);
        emit const_cast<DirectionDelegate*>(this)->closeEditor(box);
    });
    return box;
}

void DirectionDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* box = static_cast<QComboBox*>(editor);
    // Anything but IN starts the box at OUT, including an unset direction.
    box->setCurrentIndex(index.data(Qt::EditRole).toString() == In_Text ? 0 : 1);
}

void DirectionDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                     const QModelIndex& index) const {
    // Stores the chosen word; setData then compares it with Edit_Value.
    model->setData(index, static_cast<QComboBox*>(editor)->currentText(), Qt::EditRole);
}

} // namespace ordinor
