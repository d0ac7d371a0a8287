// ChoicePanel: one of two panels that make an exclusive choice, as radio buttons do for the
// keyboard and a screen reader, while the look and the mouse stay the panels' own.
#pragma once

#include "platformwidgets/LinkLabel.h"

namespace arvelon::widgets {

// A click, Space or Enter on a panel reports `clicked`; an arrow key reports its partner's and
// moves the focus there. Tab reaches the pair once: at the chosen panel, or the first before any
// choice. A screen reader reads each as a radio button with its checked state. Whoever owns the
// pair decides what a click chooses and shows it with SetChosen.
class ChoicePanel : public LinkLabel {
    Q_OBJECT

  public:
    explicit ChoicePanel(QWidget* parent = nullptr);

    // Pairs `first` with `second`, the one Tab reaches before any choice.
    static void Pair(ChoicePanel& first, ChoicePanel& second);

    bool IsChosen() const { return chosen_; }
    void SetChosen(bool chosen);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    // The chosen panel, or the first before any choice, is the pair's one stop for Tab.
    void UpdateTabStops();

    ChoicePanel* partner_ = nullptr;
    bool first_ = false;
    bool chosen_ = false;
};

}  // namespace arvelon::widgets
