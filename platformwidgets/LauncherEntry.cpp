// LauncherEntry: com.canonical.Unity.LauncherEntry.Update, a signal that no one has to answer.
#include "platformwidgets/LauncherEntry.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace arvelon::widgets {

LauncherEntry::LauncherEntry(const QString& desktopFileId)
    : appUri_("application://" + desktopFileId + ".desktop"),
      objectPath_("/" + QString(desktopFileId).replace('.', '/')) {}

void LauncherEntry::ShowProgress(double fraction) {
    Update({{"progress", fraction}, {"progress-visible", true}});
}

void LauncherEntry::HideProgress() {
    Update({{"progress-visible", false}});
}

void LauncherEntry::Update(const QVariantMap& properties) const {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return;
    }
    QDBusMessage update =
        QDBusMessage::createSignal(objectPath_, "com.canonical.Unity.LauncherEntry", "Update");
    // The order is the signal's signature: the URI as a string, then the properties as an a{sv}
    // map.
    update << appUri_ << properties;
    bus.send(update);
}

}  // namespace arvelon::widgets
