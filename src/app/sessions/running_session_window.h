// The running session in a small window above every other one, while the main window is behind
// another program (the remote-support program, typically) or minimised: the customer, the time
// and the end of the session. It can be moved and comes back where it was left.
#pragma once

#include <QFrame>
#include <QPoint>
#include <optional>

class ElidedLabel;
class QLabel;
class SessionTimerBar;

class RunningSessionWindow : public QFrame {
    Q_OBJECT

public:
    // Follows the bar's session and whether `main_window` is in front; the end is the bar's.
    // A window of its own, without parent: an owned window would go with a minimised owner.
    RunningSessionWindow(SessionTimerBar& bar, QWidget& main_window);

    // Shows the window while a session runs, the setting is on and the main window, shown, is
    // not in front; hides it otherwise.
    void update_shown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Whether the main window or one of its dialogs has the focus.
    bool _main_in_front() const;
    // The remembered place when it lies on a screen, else the lower right of the primary one.
    void _place();
    void _remember_place();

    SessionTimerBar& bar_;
    QWidget& main_;
    ElidedLabel* name_ = nullptr;
    QLabel* time_ = nullptr;
    QString shown_name_;
    // Where the window was grabbed, from its top left, while it is dragged by hand.
    std::optional<QPoint> grip_;
    bool placed_ = false;
};
