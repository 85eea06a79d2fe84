/*
 * Presents a list of entries owned elsewhere as a read-only table of three columns, with a proxy
 * on top that sorts it. The list has already changed when Apply is called, while the row count
 * still holds what the view was last told. Apply brings the two together with the matching begin
 * and end calls, and falls back to a full reset if the numbers still differ. Sorting compares the
 * stored bytes through Before, so no display strings are built for it.
 */
#include "client/ui/MessageListModel.h"

#include <algorithm>
#include <string_view>

#include "common/text/UiText.h"
#include "common/text/Windows1252.h"

namespace tovalo::client::ui {
namespace {

// By the characters the bytes stand for, as the heading's text reads, without converting
// whole texts.
bool TextBefore(std::string_view a, std::string_view b) {
  // Byte order and character order differ in Windows-1252: 0x80 is the euro sign, U+20AC, and
  // sorts after 0xE9, which is U+00E9. The casts keep bytes above 0x7F from turning negative where
  // char is signed.
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return text::CodePointOf1252(static_cast<unsigned char>(x)) <
           text::CodePointOf1252(static_cast<unsigned char>(y));
  });
}

// Returns a reference into the entry, so nothing is copied. A column other than the first two
// gives the message text.
const std::string& ColumnText(const MessageEntry& e, int column) {
  switch (column) {
    case MessageListModel::kDateTime:
      return e.dateTime;
    case MessageListModel::kWho:
      return e.name;
    default:
      return e.text;
  }
}

QString Shown(const std::string& text) {
  // Cut in bytes first: a message may be a megabyte, the row shows one line of it.
  const std::size_t bytes = static_cast<std::size_t>(kMaxShownMessageChars);
  // A text of exactly 200 bytes is shown whole, while one of 201 is cut to 200 and gets an
  // ellipsis.
  if (text.size() <= bytes) return text::FromWire(text);
  return text::FromWire(std::string_view(text).substr(0, bytes)) + QChar(0x2026);
}

}  // namespace

MessageListModel::MessageListModel(const std::vector<MessageEntry>& entries, const QString& who,
                                   QObject* parent)
    : QAbstractTableModel(parent),
      entries_(entries),
      who_(who),
      rows_(static_cast<int>(entries.size())) {}

int MessageListModel::rowCount(const QModelIndex& parent) const {
  // The table is flat, so a valid parent has no rows. A tree view would otherwise look for
  // children under each row.
  return parent.isValid() ? 0 : rows_;
}

int MessageListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : 3;
}

const MessageEntry* MessageListModel::entry(int row) const {
  // Checks both counts, because between a removal in the core and the end of Apply rows_ can be
  // larger than the list. The pointer holds only until the list next changes.
  if (row < 0 || row >= rows_ || static_cast<std::size_t>(row) >= entries_.size()) return nullptr;
  return &entries_[static_cast<std::size_t>(row)];
}

QVariant MessageListModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole) return {};
  const MessageEntry* e = entry(index.row());
  if (!e) return {};
  const std::string& text = ColumnText(*e, index.column());
  // A line break would show as a second line in a row of one.
  if (index.column() == kMessage) return Shown(text).replace('\n', ' ').replace('\r', ' ');
  return text::FromWire(text);
}

QVariant MessageListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case kDateTime:
      return QStringLiteral("Date/Time");
    case kWho:
      return who_;
    case kMessage:
      return QStringLiteral("Message");
    default:
      return {};
  }
}

bool MessageListModel::Before(int rowA, int rowB, int column) const {
  const MessageEntry* a = entry(rowA);
  const MessageEntry* b = entry(rowB);
  // A missing entry sorts before a present one and two missing ones count as equal, which keeps
  // the order consistent for the sort.
  if (!a || !b) return a == nullptr && b != nullptr;
  return TextBefore(ColumnText(*a, column), ColumnText(*b, column));
}

void MessageListModel::Apply(const ListChange& change) {
  const int first = static_cast<int>(change.first);
  const int count = static_cast<int>(change.count);
  switch (change.kind) {
    case ListChange::Kind::Reset:
      beginResetModel();
      rows_ = static_cast<int>(entries_.size());
      endResetModel();
      return;
    case ListChange::Kind::Inserted:
      // Inserting at first == rows_ is allowed and appends.
      if (count <= 0 || first > rows_) break;
      beginInsertRows({}, first, first + count - 1);
      rows_ += count;
      endInsertRows();
      break;
    case ListChange::Kind::Removed:
      // With 5 rows, removing 2 from row 3 passes (3 + 2 = 5) and announces rows 3 to 4. Removing
      // 3 from there would reach 6, so it is left to the count check at the end.
      if (count <= 0 || first + count > rows_) break;
      beginRemoveRows({}, first, first + count - 1);
      rows_ -= count;
      endRemoveRows();
      break;
    case ListChange::Kind::Changed:
      if (count <= 0 || first + count > rows_) break;
      emit dataChanged(index(first, 0), index(first + count - 1, 2));
      break;
  }
  // A change the rows cannot follow: drawn again whole.
  if (rows_ != static_cast<int>(entries_.size())) {
    // A reset makes the view drop its selection, which is why the exact row changes are tried
    // first.
    beginResetModel();
    rows_ = static_cast<int>(entries_.size());
    endResetModel();
  }
}

MessageSortModel::MessageSortModel(MessageListModel& source, QObject* parent)
    : QSortFilterProxyModel(parent), source_(source) {
  setSourceModel(&source);
}

bool MessageSortModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
  // Both indexes belong to the source model, so their rows are places in the core's list, as
  // Before expects.
  return source_.Before(left.row(), right.row(), left.column());
}

}  // namespace tovalo::client::ui
