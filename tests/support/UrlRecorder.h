// UrlRecorder: stands in for the desktop's URL handler and keeps every address handed to it.
#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

namespace arvelon::test {

// While it lives, the addresses of the given schemes reach it instead of the desktop.
class UrlRecorder : public QObject {
    Q_OBJECT

  public:
    explicit UrlRecorder(QStringList schemes = {"http", "https", "file"});
    ~UrlRecorder() override;

    QList<QUrl> opened;

  public slots:
    void open(const QUrl& url);

  private:
    QStringList schemes_;
};

}  // namespace arvelon::test
