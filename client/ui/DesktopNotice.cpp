/*
 * Decides by platform name whether banners can be placed, and builds the function that sends a
 * message to the session's notification service instead.
 */
#include "client/ui/DesktopNotice.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

namespace tovalo::client::ui {

// A prefix test, so variants such as "wayland-egl" count as well.
bool BannersCanBePlaced(const QString& platformName) {
  return !platformName.startsWith("wayland", Qt::CaseInsensitive);
}

DesktopNoticeFn RealDesktopNotice(std::function<void(const QDBusMessage&)> send) {
  if (!send) {
    // No answer awaited: a session without the service simply shows nothing more.
    send = [](const QDBusMessage& call) {
      QDBusConnection::sessionBus().call(call, QDBus::NoBlock);
    };
  }
  // Holds its own copy of send, since it is called after RealDesktopNotice has returned.
  return [send](const QString& text) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
        "org.freedesktop.Notifications", "Notify");
    QVariantMap hints;
    // The service expects urgency as a single byte; a plain 2 would travel as an int.
    hints.insert("urgency", QVariant::fromValue(uchar(2)));  // critical
    call << QString("Tovalo2") << 0u << QString() << QString("Tovalo2") << text.toHtmlEscaped()
         << QStringList() << hints << -1;
    send(call);
  };
}

}  // namespace tovalo::client::ui
