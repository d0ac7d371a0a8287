// LinkLabel: a label that reports a left click, for texts that act as links.
#pragma once

#include <QLabel>

namespace arvelon::widgets {

class LinkLabel : public QLabel {
    Q_OBJECT

  public:
    explicit LinkLabel(const QString& text = {}, QWidget* parent = nullptr);

  signals:
    void clicked();

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace arvelon::widgets
