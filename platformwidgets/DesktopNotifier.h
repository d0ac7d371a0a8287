// DesktopNotifier: notifications through the desktop's notification service, posted without
// waiting for it; choosing one runs what its poster asked for.
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>

namespace arvelon::widgets {

struct Notice {
    QString appName;
    // An icon name of the desktop's icon theme.
    QString icon;
    // The desktop file's name without ".desktop", which lets the desktop group and raise the
    // program's notices.
    QString desktopEntry;
    QString summary;
    QString body;
};

class DesktopNotifier : public QObject {
    Q_OBJECT

  public:
    explicit DesktopNotifier(QObject* parent = nullptr);

    // Posts `notice` in place of the last one this notifier posted, if the desktop still shows
    // it; `chosen` runs when the user picks the notice (its default action). Returns at once:
    // without a session bus or a notification service, or when the service is slow or fails,
    // nothing happens and nobody is told.
    void Post(const Notice& notice, std::function<void()> chosen);

  private slots:
    void OnActionInvoked(uint id, const QString& action);

  private:
    void ListenForActions();

    bool listening_ = false;
    // The id the service gave the last notice, 0 until it answers; an answer to an earlier post
    // that comes late is not taken for it.
    uint shownId_ = 0;
    std::uint64_t posts_ = 0;
    std::function<void()> chosen_;
};

}  // namespace arvelon::widgets
