#pragma once
// The process-wide table of watched windows: one entry per window, with the cSubclass
// object that watches it. One event filter serves every entry.
#include <QObject>

#include "popup/OrvoPopUpExport.h"

namespace tovalo::popup {

class cSubclass;

namespace WinProc {

struct Entry {
  QObject* window = nullptr;
  cSubclass* watcher = nullptr;
};

// Puts the window under watcher's watch. A window already in the table is first taken from
// its former watcher, so each window has one entry.
ORVOPOPUP_EXPORT void StartWatching(QObject* window, cSubclass* watcher);
// Ends the watch of the window by watcher; a window not in the table, or watched by
// another object, is left alone.
ORVOPOPUP_EXPORT void StopWatching(QObject* window, const cSubclass* watcher);

// The number of watched windows, and the entry of one (nullptr when it is not watched).
ORVOPOPUP_EXPORT int Count();
ORVOPOPUP_EXPORT const Entry* Find(const QObject* window);

}  // namespace WinProc
}  // namespace tovalo::popup
