#pragma once
// Where frmMessage cannot stand across the top of the screen (a Wayland session without
// XWayland: a window there cannot choose its place), a critical desktop notification carries
// each message instead, so it still interrupts the user as a banner would.
#include <QString>

#include <functional>

class QDBusMessage;

namespace tovalo::client::ui {

// Whether a window of this platform plugin can place itself.
bool BannersCanBePlaced(const QString& platformName);

// Shows the message as a desktop notification; returns at once.
using DesktopNoticeFn = std::function<void(const QString& text)>;

// Through the session's notification service, urgency critical (stays until dismissed). The
// body is escaped: notification servers read it as markup, and a message is plain text.
// send: where the call goes (empty: the session bus, no answer awaited).
DesktopNoticeFn RealDesktopNotice(std::function<void(const QDBusMessage&)> send = {});

}  // namespace tovalo::client::ui
