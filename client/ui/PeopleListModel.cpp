/*
 * Presents the core's people as rows while holding only their names; everything else is looked up
 * by name at the moment a view asks. A tick is not stored here but sent out by checkChanged, and
 * the row then shows whatever the core says. After the core's list changes, Refresh must be
 * called: it compares the held names with the new order and reports inserted and removed runs to
 * the views.
 */
#include "client/ui/PeopleListModel.h"

#include <QColor>

#include "client/core/PeopleOrder.h"
#include "client/ui/Look.h"
#include "common/text/UiText.h"

namespace tovalo::client::ui {

PeopleListModel::PeopleListModel(const RecipientList& people, QObject* parent)
    : QAbstractListModel(parent), people_(people) {
  // Names are copied rather than keeping the pointers, so the rows do not depend on where the core
  // keeps its entries.
  for (const Recipient* r : ShownOrder(people_)) names_.push_back(r->name);
}

int PeopleListModel::rowCount(const QModelIndex& parent) const {
  // The list is flat: a valid parent is a row, and rows have no children.
  return parent.isValid() ? 0 : static_cast<int>(names_.size());
}

const Recipient* PeopleListModel::PersonAt(int row) const {
  if (row < 0 || static_cast<std::size_t>(row) >= names_.size()) return nullptr;
  return people_.Find(names_[static_cast<std::size_t>(row)]);
}

QVariant PeopleListModel::data(const QModelIndex& index, int role) const {
  const Recipient* r = PersonAt(index.row());
  // A row can outlive its person until the next Refresh; it then yields no data.
  if (!r) return {};
  switch (role) {
    case Qt::DisplayRole:
      return text::FromWire(r->name);
    case Qt::CheckStateRole:
      return r->checked ? Qt::Checked : Qt::Unchecked;
    case Qt::ForegroundRole:
      return ToColor(PresenceColour(r->presence));
    case Qt::UserRole:
      return r->mobile ? QStringLiteral("mobile") : QString();
    default:
      return {};
  }
}

Qt::ItemFlags PeopleListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
}

bool PeopleListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::CheckStateRole || !PersonAt(index.row())) return false;
  // The name is taken before the signal, since a handler may call Refresh and shift the rows,
  // after which the index could mean somebody else.
  const QString name = nameAt(index.row());
  // Only Qt::Checked counts as a tick; a partly checked value goes out as false.
  emit checkChanged(name, value.toInt() == Qt::Checked);
  // The core may have refreshed the rows meanwhile: the person's row as it is now.
  const int row = rowOf(name);
  if (row >= 0) emit dataChanged(this->index(row), this->index(row), {Qt::CheckStateRole});
  return true;
}

QString PeopleListModel::nameAt(int row) const {
  if (row < 0 || static_cast<std::size_t>(row) >= names_.size()) return {};
  return text::FromWire(names_[static_cast<std::size_t>(row)]);
}

int PeopleListModel::rowOf(const QString& name) const {
  const std::string wanted = text::ToWire(name);
  for (std::size_t i = 0; i < names_.size(); ++i)
    if (names_[i] == wanted) return static_cast<int>(i);
  return -1;
}

// Both the rows and the core's list are in the order shown: one walk through both finds
// the runs of people who came or went.
void PeopleListModel::Refresh() {
  // Needs ShownOrder and ShownBefore to agree on the order. With rows Ann, Cid and a new list Ann,
  // Bob, Cid, Ann matches, Bob comes before Cid and is inserted at row 1, and then Cid matches at
  // row 2.
  const std::vector<const Recipient*> now = ShownOrder(people_);
  std::size_t row = 0, next = 0;
  const auto comesFirst = [&](std::size_t j, std::size_t r) {
    return r == names_.size() || ShownBefore(now[j]->name, names_[r]);
  };
  const auto wentFirst = [&](std::size_t r, std::size_t j) {
    return j == now.size() || ShownBefore(names_[r], now[j]->name);
  };
  while (row < names_.size() || next < now.size()) {
    if (next < now.size() && comesFirst(next, row)) {
      std::size_t count = 1;
      while (next + count < now.size() && comesFirst(next + count, row)) ++count;
      // Qt takes the last row inclusively, hence the - 1, and wants names_ changed only between
      // the begin and end calls.
      beginInsertRows({}, static_cast<int>(row), static_cast<int>(row + count - 1));
      std::vector<std::string> added;
      added.reserve(count);
      for (std::size_t k = 0; k < count; ++k) added.push_back(now[next + k]->name);
      names_.insert(names_.begin() + static_cast<std::ptrdiff_t>(row),
                    std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
      endInsertRows();
      row += count;
      next += count;
    } else if (row < names_.size() && wentFirst(row, next)) {
      std::size_t count = 1;
      while (row + count < names_.size() && wentFirst(row + count, next)) ++count;
      beginRemoveRows({}, static_cast<int>(row), static_cast<int>(row + count - 1));
      names_.erase(names_.begin() + static_cast<std::ptrdiff_t>(row),
                   names_.begin() + static_cast<std::ptrdiff_t>(row + count));
      // row stays put here, because the names after the gap have moved up to it.
      endRemoveRows();
    } else {
      // Neither comes before the other, so it is the same person and the row is kept.
      ++row;
      ++next;
    }
  }
  // Ticks and colours of the rows that stayed.
  if (!names_.empty())
    emit dataChanged(index(0), index(static_cast<int>(names_.size()) - 1),
                     {Qt::CheckStateRole, Qt::ForegroundRole, Qt::UserRole});
}

}  // namespace tovalo::client::ui
