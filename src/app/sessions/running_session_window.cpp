#include "app/sessions/running_session_window.h"

#include "app/common/qt_text.h"
#include "app/sessions/session_timer_bar.h"
#include "app/widgets/elided_label.h"
#include "core/logfile.h"
#include "core/settings.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <exception>
#include <string>

namespace {
// The name takes no more than this; the window stays small.
constexpr int NAME_MAX_WIDTH = 220;
// The gap to the screen's edge at the first place.
constexpr int EDGE_GAP = 24;

std::optional<QPoint> stored_place() {
    const std::optional<settings::Value> stored = settings::get(settings::SESSION_WINDOW);
    if (!stored || !stored->is_object() || !stored->contains("x") || !stored->contains("y") ||
        !(*stored)["x"].is_number_integer() || !(*stored)["y"].is_number_integer()) {
        return std::nullopt;
    }
    return QPoint((*stored)["x"].get<int>(), (*stored)["y"].get<int>());
}

bool on_a_screen(const QRect& area) {
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen->availableGeometry().contains(area)) {
            return true;
        }
    }
    return false;
}
} // namespace

RunningSessionWindow::RunningSessionWindow(SessionTimerBar& bar, QWidget& main_window)
    : QFrame(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint |
                          Qt::WindowDoesNotAcceptFocus),
      bar_(bar), main_(main_window) {
    setObjectName("sessionWindow");
    setWindowTitle(QStringLiteral("Laufende Sitzung"));
    // Shown over the remote-support program, it must not take the keyboard from it, neither
    // when it shows nor when its button is clicked.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setToolTip(QStringLiteral("Zum Verschieben ziehen"));

    auto* layout = new QHBoxLayout(this);
    name_ = new ElidedLabel([](const QFont&, int) { return QString(); }, {}, Qt::PlainText);
    name_->setObjectName("sessionWindowName");
    name_->setMaximumWidth(NAME_MAX_WIDTH);
    time_ = new QLabel;
    time_->setObjectName("sessionWindowTime");
    time_->setTextFormat(Qt::PlainText);
    auto* stop = new QPushButton(QStringLiteral("Sitzung beenden"));
    stop->setObjectName("primary");
    stop->setFocusPolicy(Qt::NoFocus);
    connect(stop, &QPushButton::clicked, &bar_, &SessionTimerBar::stop);
    layout->addWidget(name_);
    layout->addWidget(time_);
    layout->addWidget(stop);

    connect(&bar_, &SessionTimerBar::ticked, this,
            [this](const QString& customer_name, const QString& elapsed) {
                if (customer_name != shown_name_) {
                    shown_name_ = customer_name;
                    name_->set_content(
                        [customer_name](const QFont& font, int width) {
                            return QFontMetrics(font).elidedText(customer_name, Qt::ElideRight,
                                                                 width);
                        },
                        customer_name);
                }
                time_->setText(elapsed);
                update_shown();
            });
    connect(&bar_, &SessionTimerBar::ended, this, &RunningSessionWindow::update_shown);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &RunningSessionWindow::update_shown);
    main_.installEventFilter(this);
}

void RunningSessionWindow::update_shown() {
    const bool wanted = bar_.running() && main_.isVisible() && !_main_in_front() &&
                        settings::store().get_bool(settings::SESSION_ON_TOP, true);
    if (wanted == isVisible()) {
        return;
    }
    if (!wanted) {
        hide();
        return;
    }
    if (!placed_) {
        _place();
    }
    show();
    raise();
}

bool RunningSessionWindow::_main_in_front() const {
    if (main_.isMinimized()) {
        return false;
    }
    for (const QWindow* window = QGuiApplication::focusWindow(); window;
         window = window->transientParent()) {
        if (window == main_.windowHandle()) {
            return true;
        }
    }
    return false;
}

bool RunningSessionWindow::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::WindowStateChange:
    case QEvent::ActivationChange:
    case QEvent::Show:
    case QEvent::Hide:
        update_shown();
        break;
    default:
        break;
    }
    return QFrame::eventFilter(watched, event);
}

void RunningSessionWindow::_place() {
    adjustSize();
    const std::optional<QPoint> stored = stored_place();
    if (stored && on_a_screen(QRect(*stored, size()))) {
        move(*stored);
    } else if (const QScreen* primary = QGuiApplication::primaryScreen()) {
        const QRect area = primary->availableGeometry();
        move(area.right() - width() - EDGE_GAP, area.bottom() - height() - EDGE_GAP);
    }
    placed_ = true;
}

void RunningSessionWindow::_remember_place() {
    if (!placed_ || stored_place() == pos()) {
        return;
    }
    settings::Value place = settings::Value::object();
    place["x"] = pos().x();
    place["y"] = pos().y();
    try {
        settings::set(settings::SESSION_WINDOW, std::move(place));
    } catch (const std::exception& error) {
        logfile::warning(std::string("Ort des Sitzungsfensters nicht gespeichert: ") +
                         error.what());
    }
}

void RunningSessionWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QFrame::mousePressEvent(event);
        return;
    }
    // The system moves the window where it can; elsewhere it follows the mouse.
    if (windowHandle() && windowHandle()->startSystemMove()) {
        grip_.reset();
    } else {
        grip_ = event->position().toPoint();
    }
}

void RunningSessionWindow::mouseMoveEvent(QMouseEvent* event) {
    if (grip_) {
        move(event->globalPosition().toPoint() - *grip_);
    }
}

void RunningSessionWindow::mouseReleaseEvent(QMouseEvent* event) {
    grip_.reset();
    _remember_place();
    QFrame::mouseReleaseEvent(event);
}

void RunningSessionWindow::hideEvent(QHideEvent* event) {
    _remember_place();
    QFrame::hideEvent(event);
}
