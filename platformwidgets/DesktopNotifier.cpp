// DesktopNotifier: org.freedesktop.Notifications.Notify, called asynchronously, and the
// ActionInvoked signal of the service.
#include "platformwidgets/DesktopNotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace arvelon::widgets {

namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
constexpr const char* kDefaultAction = "default";
// A service that has not answered by then never will; the call is dropped.
constexpr int kCallTimeoutMs = 10000;
// The service's own default for how long a notice stays.
constexpr int kServerDefaultTimeout = -1;

}  // namespace

DesktopNotifier::DesktopNotifier(QObject* parent) : QObject(parent) {}

// Any sender: asking the bus who owns the service's name would be a call that waits.
void DesktopNotifier::ListenForActions() {
    if (listening_) {
        return;
    }
    listening_ = QDBusConnection::sessionBus().connect(
        QString(), kPath, kInterface, "ActionInvoked", this, SLOT(OnActionInvoked(uint, QString)));
}

void DesktopNotifier::Post(const Notice& notice, std::function<void()> chosen) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return;
    }
    ListenForActions();
    QDBusMessage notify = QDBusMessage::createMethodCall(kService, kPath, kInterface, "Notify");
    const QVariantMap hints{{"desktop-entry", notice.desktopEntry}};
    notify << notice.appName << shownId_ << notice.icon << notice.summary << notice.body
           << QStringList{kDefaultAction, notice.summary} << hints << kServerDefaultTimeout;
    chosen_ = std::move(chosen);
    shownId_ = 0;
    const std::uint64_t posted = ++posts_;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(notify, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, posted](QDBusPendingCallWatcher* answered) {
                const QDBusPendingReply<uint> reply = *answered;
                if (!reply.isError() && posted == posts_) {
                    shownId_ = reply.value();
                }
                answered->deleteLater();
            });
}

void DesktopNotifier::OnActionInvoked(uint id, const QString& action) {
    if (id != 0 && id == shownId_ && action == kDefaultAction && chosen_) {
        chosen_();
    }
}

}  // namespace arvelon::widgets
