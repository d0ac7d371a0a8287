// ChoicePanel: keys, the focus frame, and an accessible interface of the radio button role.
#include "platformwidgets/ChoicePanel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QPainter>
#include <QPen>

namespace arvelon::widgets {

namespace {

// Tells assistive tools about a panel as a radio button. Name and checked state are read from the
// panel at each query, so nothing here can go stale. The press action emits the same clicked() as
// the keys do; neither changes chosen_ itself, which happens in SetChosen().
class ChoicePanelAccessible : public QAccessibleWidget {
  public:
    explicit ChoicePanelAccessible(ChoicePanel* panel)
        : QAccessibleWidget(panel, QAccessible::RadioButton) {}

    QString text(QAccessible::Text text) const override {
        return text == QAccessible::Name ? Panel()->text() : QAccessibleWidget::text(text);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = Panel()->IsChosen();
        return state;
    }

    QStringList actionNames() const override {
        return QStringList(pressAction()) << QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override {
        if (action == pressAction()) {
            emit Panel()->clicked();
        } else {
            QAccessibleWidget::doAction(action);
        }
    }

  private:
    ChoicePanel* Panel() const { return static_cast<ChoicePanel*>(widget()); }
};

QAccessibleInterface* MakeAccessible(const QString& className, QObject* object) {
    // Null leaves an object of another class to the other factories.
    return className == ChoicePanel::staticMetaObject.className()
               ? new ChoicePanelAccessible(static_cast<ChoicePanel*>(object))
               : nullptr;
}

}  // namespace

ChoicePanel::ChoicePanel(QWidget* parent) : LinkLabel({}, parent) {
    // The static's initialiser runs once, so the factory is installed with the first panel and not
    // again for later ones.
    static const bool factoryInstalled = (QAccessible::installFactory(MakeAccessible), true);
    static_cast<void>(factoryInstalled);
    setFocusPolicy(Qt::ClickFocus);
}

void ChoicePanel::Pair(ChoicePanel& first, ChoicePanel& second) {
    first.partner_ = &second;
    second.partner_ = &first;
    first.first_ = true;
    second.first_ = false;
    // One call serves both panels, but only once both partner pointers and first_ are set.
    first.UpdateTabStops();
}

void ChoicePanel::SetChosen(bool chosen) {
    if (chosen == chosen_) {
        return;
    }
    chosen_ = chosen;
    UpdateTabStops();
    QAccessible::State changed;
    // The event's state names the flags that changed, not their new values, so this is true also
    // when the panel is unchosen. The new value comes from chosen_, which is therefore set before.
    changed.checked = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

void ChoicePanel::UpdateTabStops() {
    for (ChoicePanel* panel : {this, partner_}) {
        if (panel == nullptr) {
            continue;
        }
        // Tab stops at the chosen panel, or at the first while neither is chosen. With only the
        // second chosen, the first gets ClickFocus and the second StrongFocus.
        const bool anyChosen = panel->chosen_ || (panel->partner_ && panel->partner_->chosen_);
        const bool stop = anyChosen ? panel->chosen_ : panel->first_;
        panel->setFocusPolicy(stop ? Qt::StrongFocus : Qt::ClickFocus);
    }
}

void ChoicePanel::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            emit clicked();
            return;
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (partner_ != nullptr) {
                emit partner_->clicked();
                partner_->setFocus(Qt::OtherFocusReason);
            }
            // The arrow key counts as handled even without a partner, so it does not reach the
            // parent widget.
            return;
        default:
            LinkLabel::keyPressEvent(event);
    }
}

// A dotted frame in the text's colour, which shows on the chosen panel's highlight as on the
// other's window colour; the style's own focus frame is lost on a highlight.
void ChoicePanel::paintEvent(QPaintEvent* event) {
    LinkLabel::paintEvent(event);
    if (!hasFocus()) {
        return;
    }
    QPainter painter(this);
    painter.setPen(QPen(palette().color(foregroundRole()), 1, Qt::DotLine));
    // A one-pixel pen draws one pixel beyond the rectangle's width and height, hence -3 against 2:
    // in a width of 100 the frame spans pixels 2 to 97, two free on either side.
    painter.drawRect(contentsRect().adjusted(2, 2, -3, -3));
}

}  // namespace arvelon::widgets
