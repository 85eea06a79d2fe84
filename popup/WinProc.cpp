#include "popup/WinProc.h"

#include <QPointer>
#include <algorithm>
#include <utility>
#include <vector>

#include "popup/cSubclass.h"

namespace tovalo::popup {

void ForgetWatchedWindow(cSubclass& watcher);

// Stands in front of every watched window's own event handling.
class WinProcFilter : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

namespace {

struct TableRow {
  WinProc::Entry entry;
  QMetaObject::Connection destroyedConnection;
};

std::vector<TableRow>& Table() {
  static std::vector<TableRow> table;
  return table;
}

// Never deleted: watched windows may outlive every other object of the library.
WinProcFilter& Filter() {
  static WinProcFilter* filter = new WinProcFilter;
  return *filter;
}

std::vector<TableRow>::iterator FindRow(const QObject* window) {
  auto& table = Table();
  return std::find_if(table.begin(), table.end(),
                      [window](const TableRow& row) { return row.entry.window == window; });
}

void RemoveRow(std::vector<TableRow>::iterator row) {
  QObject::disconnect(row->destroyedConnection);
  row->entry.window->removeEventFilter(&Filter());
  Table().erase(row);
}

// A destroyed window ends its watch; the watcher no longer holds it.
void OnWindowDestroyed(QObject* window) {
  const auto row = FindRow(window);
  if (row == Table().end()) return;
  cSubclass* watcher = row->entry.watcher;
  QObject::disconnect(row->destroyedConnection);
  Table().erase(row);
  ForgetWatchedWindow(*watcher);
}

}  // namespace

bool WinProcFilter::eventFilter(QObject* watched, QEvent* event) {
  const WinProc::Entry* entry = WinProc::Find(watched);
  if (entry == nullptr || !entry->watcher->Messages(event->type())) return false;
  QPointer<cSubclass> watcher = entry->watcher;
  const bool outerHanded = std::exchange(watcher->handedToWindow_, false);
  bool result = false;
  try {
    emit watcher->WndProc(event, &result);
  } catch (...) {
    // A failing handler must not end the program inside the event dispatch; the event
    // keeps whatever answer the handler had given.
  }
  bool handed = false;
  if (!watcher.isNull()) handed = std::exchange(watcher->handedToWindow_, outerHanded);
  return result || handed;
}

namespace WinProc {

void StartWatching(QObject* window, cSubclass* watcher) {
  if (window == nullptr || watcher == nullptr) return;
  const auto existing = FindRow(window);
  if (existing != Table().end()) {
    cSubclass* former = existing->entry.watcher;
    RemoveRow(existing);
    if (former != watcher) ForgetWatchedWindow(*former);
  }
  TableRow row;
  row.entry = Entry{window, watcher};
  row.destroyedConnection = QObject::connect(window, &QObject::destroyed, &Filter(),
                                             [window] { OnWindowDestroyed(window); });
  Table().push_back(row);
  window->installEventFilter(&Filter());
}

void StopWatching(QObject* window, const cSubclass* watcher) {
  const auto row = FindRow(window);
  if (row == Table().end() || row->entry.watcher != watcher) return;
  RemoveRow(row);
}

int Count() { return static_cast<int>(Table().size()); }

const Entry* Find(const QObject* window) {
  const auto row = FindRow(window);
  return row == Table().end() ? nullptr : &row->entry;
}

}  // namespace WinProc
}  // namespace tovalo::popup
