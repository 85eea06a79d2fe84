#pragma once
#include <QEvent>
#include <QObject>
#include <QVector>

#include "popup/OrvoPopUpExport.h"

namespace tovalo::popup {

// Takes over chosen events of one window. The event numbers in Messages are the window's
// QEvent types; for each of them WndProc is raised instead of the window handling the event
// itself. The handler answers through Result: true keeps the event from the window, false
// lets the window handle it as usual. A handler that wants the window's own answer first
// asks CallWndProc, after which the event is not handed to the window a second time.
class ORVOPOPUP_EXPORT cSubclass : public QObject {
  Q_OBJECT
 public:
  explicit cSubclass(QObject* parent = nullptr);
  // Ending the object stops its watching.
  ~cSubclass() override;

  // True when events of type nMessage are taken over.
  bool Messages(int nMessage) const;
  // true adds nMessage if it is missing; false removes it if present.
  void setMessages(int nMessage, bool bSubclass);
  // The taken-over event types in the order they were added.
  QVector<int> MessageList() const { return messages_; }

  // The watched window; nullptr when none.
  QObject* hWnd() const { return hWnd_; }
  // Watches hWndNew instead of the window watched so far; nullptr stops watching. The same
  // window again changes nothing.
  void setHWnd(QObject* hWndNew);

  // Hands Msg to the watched window's own handling now and gives its answer; false when no
  // window is watched.
  bool CallWndProc(QEvent* Msg);

 signals:
  // A taken-over event of the watched window. *Result starts false.
  void WndProc(QEvent* Msg, bool* Result);

 private:
  friend class WinProcFilter;
  friend void ForgetWatchedWindow(cSubclass& watcher);

  QObject* hWnd_ = nullptr;
  QVector<int> messages_;
  // Set once CallWndProc has handed the event of the running WndProc to the window.
  bool handedToWindow_ = false;
};

}  // namespace tovalo::popup
