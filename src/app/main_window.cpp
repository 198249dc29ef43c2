#include "app/main_window.h"

#include "app/common/change_rights.h"
#include "app/common/data_changes.h"
#include "app/common/enter_presses_button.h"
#include "app/common/global_hotkey.h"
#include "app/common/html.h"
#include "app/common/password_clipboard.h"
#include "app/common/password_unlock.h"
#include "app/common/prompts.h"
#include "app/common/qt_text.h"
#include "app/common/team_changes.h"
#include "app/common/team_status.h"
#include "app/common/wheel_guard.h"
#include "app/common/window_geometry.h"
#include "app/customers/customers_page.h"
#include "app/reports/invoices_page.h"
#include "app/reports/reports_page.h"
#include "app/sessions/running_session_window.h"
#include "app/sessions/session_timer_bar.h"
#include "app/settings/settings_page.h"
#include "app/startup/daily_backup.h"
#include "app/startup/restore_offer.h"
#include "app/startup/start_offers.h"
#include "core/constants.h"
#include "core/paths.h"
#include "core/store/data_store.h"
#include "core/team/change_listener.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <filesystem>

namespace {
constexpr int TOAST_MS = 4000;
constexpr int SIDEBAR_WIDTH = 210;

constexpr QSize MIN_SIZE(900, 600);
// The first size, where the screen has room for it.
constexpr QSize PREFERRED_SIZE(1180, 740);

// The places of the pages in the stack, in the order of the navigation buttons.
constexpr int CUSTOMERS_PAGE = 0;
constexpr int REPORTS_PAGE = 1;
constexpr int SETTINGS_PAGE = 2;
constexpr int INVOICES_PAGE = 3;

// The icon and the name; the name alone when the icon file is missing, so that no broken
// image shows.
QString brand_html() {
    const std::filesystem::path file = paths::resource_path("app_icon.png");
    if (!std::filesystem::is_regular_file(file)) {
        return QStringLiteral("Wartorium");
    }
    const QString icon = path_to_qstring(file);
    return QStringLiteral("<img src='%1' width='28' height='28' style='vertical-align:middle'>"
                          "&nbsp; Wartorium")
        .arg(html_escape(QString(icon).replace('\\', '/')));
}
} // namespace

MainWindow::MainWindow() {
    app::guard_wheel_over_unfocused_fields();
    app::watch_program_input();
    setWindowTitle(to_qstring(constants::APP_TITLE));
    // The smallest size at which every page shows its controls whole.
    setMinimumSize(MIN_SIZE);
    window_geometry::restore(*this, PREFERRED_SIZE);

    auto* sidebar = new QFrame;
    sidebar->setObjectName("sidebar");
    sidebar->setFixedWidth(SIDEBAR_WIDTH);
    auto* side = new QVBoxLayout(sidebar);

    auto* brand = new QLabel(brand_html());
    brand->setObjectName("brand");
    brand->setAccessibleName(to_qstring(constants::APP_NAME));
    side->addWidget(brand);

    nav = new QButtonGroup(this);
    nav->setExclusive(true);
    stack = new QStackedWidget;

    timer_bar = new SessionTimerBar;
    connect(timer_bar, &SessionTimerBar::notice, this, &MainWindow::toast);
    session_window_ = std::make_unique<RunningSessionWindow>(*timer_bar, *this);
    customers = new CustomersPage(*timer_bar);
    window_geometry::restore_splitter(*customers->splitter);
    connect(customers, &CustomersPage::notice, this, &MainWindow::toast);
    connect(customers, &CustomersPage::session_started, timer_bar, &SessionTimerBar::start);
    data_changes_ = new DataChanges(this);
    connect(data_changes_, &DataChanges::changed, customers, &CustomersPage::data_changed);
    connect(data_changes_, &DataChanges::changed, timer_bar, &SessionTimerBar::follow_assignment);
    connect(data_changes_, &DataChanges::changed, timer_bar, &SessionTimerBar::reread_blocks);
    team_changes_ = app::listen_for_team_changes(store::current());
    connect(data_changes_, &DataChanges::changed, timer_bar, &SessionTimerBar::reread_others);

    struct Page {
        QString text;
        QString name; // for a screen reader, without the symbol
        QWidget* widget;
        int digit; // Ctrl with this digit shows the page
    };
    // The pages not shown at start hold an empty place until they are first needed.
    const Page pages[] = {
        {QStringLiteral("👥  Kunden"), QStringLiteral("Kunden"), customers, 1},
        {QStringLiteral("⏱  Rapporte"), QStringLiteral("Rapporte"), new QWidget, 2},
        {QStringLiteral("⚙  Einstellungen"), QStringLiteral("Einstellungen"), new QWidget, 3},
        {QStringLiteral("📄  Rechnungen"), QStringLiteral("Rechnungen"), new QWidget, 4},
    };
    int id = 0;
    for (const auto& [text, name, page, digit] : pages) {
        auto* button = new QPushButton(text);
        button->setObjectName("navBtn");
        button->setCheckable(true);
        button->setAccessibleName(name);
        button->setToolTip(QStringLiteral("%1 (Strg+%2)").arg(name).arg(digit));
        connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_0 + digit)), this),
                &QShortcut::activated, button, [button] { button->setChecked(true); });
        // Focus by Tab only: a click shows the page, not a focus ring.
        button->setFocusPolicy(Qt::TabFocus);
        nav->addButton(button, id++);
        side->addWidget(button);
        stack->addWidget(page);
    }
    nav->button(CUSTOMERS_PAGE)->setChecked(true);
    // Whatever checks a button (a click, the keyboard, a screen reader's toggle) shows its page.
    connect(nav, &QButtonGroup::idToggled, this, [this](int page, bool checked) {
        if (checked) {
            _nav(page);
        }
    });

    side->addStretch();
    auto* version = new QLabel(
        QStringLiteral("Version %1 · %2")
            .arg(to_qstring(constants::APP_VERSION), to_qstring(constants::PUBLISHER_WEB)));
    version->setObjectName("version");
    version->setTextFormat(Qt::PlainText);
    // Wider fonts than the sidebar was made for (other systems, scaling) wrap the line
    // instead of cutting it.
    version->setWordWrap(true);
    side->addWidget(version);

    auto* content = new QWidget;
    auto* content_layout = new QVBoxLayout(content);
    content_layout->setContentsMargins(16, 14, 16, 10);
    content_layout->addWidget(timer_bar);
    content_layout->addWidget(stack, 1);

    auto* central = new QWidget;
    auto* central_layout = new QHBoxLayout(central);
    central_layout->setContentsMargins(0, 0, 0, 0);
    central_layout->setSpacing(0);
    central_layout->addWidget(sidebar);
    central_layout->addWidget(content, 1);
    setCentralWidget(central);

    statusBar()->setSizeGripEnabled(false);
    if (store::current().is_team()) {
        statusBar()->addPermanentWidget(new TeamStatus(store::current()));
    }

    daily_backup_ = new DailyBackup(this);
    connect(daily_backup_, &DailyBackup::notice, this, &MainWindow::toast);
    connect(daily_backup_, &DailyBackup::checked_at_start, this, &MainWindow::_after_start_check);
    daily_backup_->start_after_first_paint(*customers->list->viewport());
    customers->reload();
    // A technician starts by typing a name.
    customers->search->setFocus();
    app::press_focused_button_on_enter(*this);
    hotkey_ = new GlobalHotkey(this);
    connect(hotkey_, &GlobalHotkey::pressed, this, &MainWindow::_come_forward);
    if (const std::optional<QString> told = hotkey_->take_stored()) {
        toast(*told);
    }
    QTimer::singleShot(400, this, &MainWindow::_first_start);
}

MainWindow::~MainWindow() = default;

void MainWindow::ask_missed_ends() {
    app::ask_missed_ends(this, timer_bar->session_id());
}

void MainWindow::_after_start_check(const QString& damage) {
    if (!damage.isEmpty()) {
        _offer_restore(damage);
    }
    emit start_checked();
}

void MainWindow::_offer_restore(const QString& damage) {
    // A session started meanwhile is saved before its data are replaced; one that cannot be
    // saved keeps them (the timer bar says why).
    timer_bar->stop();
    if (!timer_bar->running() && app::offer_restore(this, damage)) {
        // The restored data get the day's backup that the damaged ones could not.
        daily_backup_->retry();
    }
}

void MainWindow::_first_start() {
    // A login that may not change data takes nothing over.
    if (!app::may_change()) {
        return;
    }
    if (const std::optional<QString> told = app::offer_legacy_takeover(this)) {
        toast(*told);
    }
}

void MainWindow::toast(const QString& msg) {
    statusBar()->showMessage(msg, TOAST_MS);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    timer_bar->stop();
    // An end that could not be stored would lose the session's note: only on request.
    if (timer_bar->running() && !prompts::confirm_destructive(
                                    this, QStringLiteral("Sitzung"),
                                    QStringLiteral("Die laufende Sitzung konnte nicht gespeichert "
                                                   "werden. Trotzdem beenden?"))) {
        event->ignore();
        return;
    }
    password_clipboard::clear_pending();
    window_geometry::remember(*this, *customers->splitter);
    QMainWindow::closeEvent(event);
}

ReportsPage* MainWindow::reports() {
    if (!reports_) {
        reports_ = new ReportsPage(*timer_bar);
        connect(reports_, &ReportsPage::notice, this, &MainWindow::toast);
        connect(data_changes_, &DataChanges::changed, reports_, &ReportsPage::data_changed);
        _place_page(REPORTS_PAGE, reports_);
    }
    return reports_;
}

SettingsPage* MainWindow::settings_page() {
    if (!settings_page_) {
        settings_page_ = new SettingsPage(*timer_bar, *hotkey_);
        connect(settings_page_, &SettingsPage::notice, this, &MainWindow::toast);
        connect(settings_page_, &SettingsPage::customers_changed, customers,
                &CustomersPage::reload);
        _place_page(SETTINGS_PAGE, settings_page_);
    }
    return settings_page_;
}

InvoicesPage* MainWindow::invoices() {
    if (!invoices_) {
        invoices_ = new InvoicesPage;
        connect(invoices_, &InvoicesPage::notice, this, &MainWindow::toast);
        connect(data_changes_, &DataChanges::changed, invoices_, &InvoicesPage::data_changed);
        _place_page(INVOICES_PAGE, invoices_);
    }
    return invoices_;
}

void MainWindow::_place_page(int idx, QWidget* page) {
    QWidget* stand_in = stack->widget(idx);
    stack->insertWidget(idx, page);
    stack->removeWidget(stand_in);
    delete stand_in;
}

void MainWindow::_come_forward() {
    QWidget* front = QApplication::activeModalWidget();
    if (!front) {
        nav->button(CUSTOMERS_PAGE)->setChecked(true);
        customers->search->setFocus(Qt::ShortcutFocusReason);
        customers->search->selectAll();
        front = this;
    }
    front->setWindowState((front->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    front->show();
    front->raise();
    front->activateWindow();
}

void MainWindow::_nav(int idx) {
    if (idx == REPORTS_PAGE) {
        reports();
    } else if (idx == SETTINGS_PAGE) {
        settings_page();
    } else if (idx == INVOICES_PAGE) {
        invoices();
    }
    stack->setCurrentIndex(idx);
}
