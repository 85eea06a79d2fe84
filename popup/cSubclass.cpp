/*
 * Keeps the object's window pointer and the WinProc table in step. setHWnd leaves the old entry
 * before it makes the new one, and the destructor goes the same way with nullptr, so no entry is
 * left pointing at a dead watcher.
 */
#include "popup/cSubclass.h"

#include "popup/WinProc.h"

namespace tovalo::popup {

cSubclass::cSubclass(QObject* parent) : QObject(parent) {}

cSubclass::~cSubclass() { setHWnd(nullptr); }

bool cSubclass::Messages(int nMessage) const { return messages_.contains(nMessage); }

void cSubclass::setMessages(int nMessage, bool bSubclass) {
  if (bSubclass) {
    // Each type is held once, so the single removeOne below is enough to take it out.
    if (!messages_.contains(nMessage)) messages_.append(nMessage);
  } else {
    messages_.removeOne(nMessage);
  }
}

void cSubclass::setHWnd(QObject* hWndNew) {
  if (hWndNew == hWnd_) return;
  if (hWnd_ != nullptr) WinProc::StopWatching(hWnd_, this);
  hWnd_ = hWndNew;
  if (hWndNew != nullptr) WinProc::StartWatching(hWndNew, this);
}

bool cSubclass::CallWndProc(QEvent* Msg) {
  if (hWnd_ == nullptr || Msg == nullptr) return false;
  handedToWindow_ = true;
  return hWnd_->event(Msg);
}

// The table lets go of a window that is gone or taken over by another watcher.
void ForgetWatchedWindow(cSubclass& watcher) { watcher.hWnd_ = nullptr; }

}  // namespace tovalo::popup
