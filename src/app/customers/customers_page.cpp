#include "app/customers/customers_page.h"

#include "app/common/accessible_names.h"
#include "app/common/block_balance.h"
#include "app/common/change_rights.h"
#include "app/common/prompts.h"
#include "app/common/qt_text.h"
#include "app/common/reported_action.h"
#include "app/customers/connect_flow.h"
#include "app/customers/connection_dialog.h"
#include "app/customers/credentials_dialog.h"
#include "app/customers/customer_detail_pane.h"
#include "app/customers/customer_dialog.h"
#include "app/customers/customer_list_model.h"
#include "app/customers/customer_store.h"
#include "app/customers/hour_blocks_dialog.h"
#include "app/customers/lost_update.h"
#include "app/customers/quick_connect.h"
#include "app/sessions/others_running.h"
#include "app/sessions/session_timer_bar.h"
#include "app/widgets/adaptive_row.h"
#include "app/widgets/shape_sized_delegate.h"
#include "core/connectors/rdp_credential.h"
#include "core/constants.h"
#include "core/db/change_count.h"
#include "core/db/invoices.h"
#include "core/db/recently_connected.h"
#include "core/db/sessions.h"
#include "core/store/data_store.h"
#include "platform/platform.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

namespace {
constexpr int LEFT_MIN_WIDTH = 320;
constexpr int LEFT_WIDTH = 380;
constexpr int RIGHT_WIDTH = 620;
constexpr const char* SESSIONS_SINCE = "2000-01-01";

} // namespace

CustomersPage::CustomersPage(const SessionTimerBar& sessions, QWidget* parent)
    : QWidget(parent), changes_(app::may_change()), sessions_(sessions) {
    auto* page_layout = new QVBoxLayout(this);
    page_layout->setContentsMargins(0, 0, 0, 0);

    auto* left = new QWidget;
    left->setMinimumWidth(LEFT_MIN_WIDTH);
    auto* left_layout = new QVBoxLayout(left);

    search = new QLineEdit;
    search->setObjectName("search");
    search->setPlaceholderText(QStringLiteral("Suchen: Name, Firma, ID, Notiz …   (Strg+F)"));
    search->setClearButtonEnabled(true);
    search->setAccessibleName(QStringLiteral("Kunden suchen"));
    connect(search, &QLineEdit::textChanged, this, [this] { refresh(); });
    // Enter connects the one customer the search leaves, or the typed ID or address that none
    // matches; Escape empties the search.
    connect(search, &QLineEdit::returnPressed, this, [this] {
        if (list_model->rowCount() == 1) {
            list->setCurrentIndex(list_model->index(0));
            launch_first();
        } else if (list_model->rowCount() == 0) {
            quick_connect->start();
        }
    });
    connect(
        new QShortcut(QKeySequence(Qt::Key_Escape), search, nullptr, nullptr, Qt::WidgetShortcut),
        &QShortcut::activated, search, &QLineEdit::clear);
    // Down goes on into the list, at its first row.
    connect(new QShortcut(QKeySequence(Qt::Key_Down), search, nullptr, nullptr, Qt::WidgetShortcut),
            &QShortcut::activated, this, [this] {
                if (list_model->rowCount() > 0) {
                    list->setCurrentIndex(list_model->index(0));
                    list->setFocus();
                }
            });
    left_layout->addWidget(search);
    quick_connect = new QuickConnect;
    connect(quick_connect, &QuickConnect::connect_requested, this, &CustomersPage::launch_quick);
    left_layout->addWidget(quick_connect);

    // The toggles go under the tag filter when the side is too narrow for the three.
    auto* filters = new AdaptiveRow;
    filters->layout()->setContentsMargins(0, 0, 0, 0);
    tag_filter = new QComboBox;
    app::name_combo(tag_filter, QStringLiteral("Tag-Filter"));
    connect(tag_filter, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
    fav_only = new QPushButton(QStringLiteral("★ Favoriten"));
    fav_only->setCheckable(true);
    connect(fav_only, &QPushButton::toggled, this, [this] { refresh(); });
    recent_only = new QPushButton(QStringLiteral("Zuletzt verbunden"));
    recent_only->setCheckable(true);
    recent_only->setToolTip(
        QStringLiteral("Die zuletzt verbundenen Kunden zuerst; nie verbundene sind ausgeblendet"));
    connect(recent_only, &QPushButton::toggled, this, [this] { refresh(); });
    filters->leading()->addWidget(tag_filter, 1);
    filters->trailing()->addWidget(fav_only);
    filters->trailing()->addWidget(recent_only);
    left_layout->addWidget(filters);

    list_model = new CustomerListModel(this);
    list = new QListView;
    list->setModel(list_model);
    list->setItemDelegate(new ShapeSizedDelegate(CustomerListModel::SHAPE_ROLE, list_model, list));
    list->setAccessibleName(QStringLiteral("Kundenliste"));
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setTextElideMode(Qt::ElideRight);
    connect(list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { _selected(current); });
    connect(list, &QListView::doubleClicked, this, [this] { launch_first(); });
    // Enter on a row connects, as the double-click does.
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        connect(new QShortcut(QKeySequence(key), list, nullptr, nullptr, Qt::WidgetShortcut),
                &QShortcut::activated, this, [this] { launch_first(); });
    }
    left_layout->addWidget(list, 1);

    auto* footer = new QHBoxLayout;
    count_lbl = new QLabel;
    count_lbl->setObjectName("subtle");
    new_button_ = new QPushButton(QStringLiteral("＋  Neuer Kunde"));
    new_button_->setObjectName("primary");
    new_button_->setVisible(changes_);
    connect(new_button_, &QPushButton::clicked, this, &CustomersPage::new_customer);
    footer->addWidget(count_lbl);
    footer->addStretch();
    footer->addWidget(new_button_);
    left_layout->addLayout(footer);

    detail = new CustomerDetailPane;
    detail->set_changes_offered(changes_);
    connect(detail, &CustomerDetailPane::connect_requested, this, &CustomersPage::launch);
    connect(detail, &CustomerDetailPane::edit_customer_requested, this,
            &CustomersPage::edit_customer);
    connect(detail, &CustomerDetailPane::delete_customer_requested, this,
            &CustomersPage::delete_customer);
    connect(detail, &CustomerDetailPane::add_connection_requested, this,
            [this] { edit_connection(); });
    connect(detail, &CustomerDetailPane::edit_connection_requested, this,
            [this](const db::Connection& connection) { edit_connection(connection); });
    connect(detail, &CustomerDetailPane::delete_connection_requested, this,
            &CustomersPage::delete_connection);
    connect(detail, &CustomerDetailPane::copy_requested, this, &CustomersPage::_copy_address);
    connect(detail, &CustomerDetailPane::copy_password_requested, this,
            &CustomersPage::_copy_password);
    connect(detail, &CustomerDetailPane::favorite_toggled, this, &CustomersPage::_set_favorite);
    connect(detail, &CustomerDetailPane::manage_blocks_requested, this,
            &CustomersPage::manage_blocks);
    connect(detail, &CustomerDetailPane::manage_credentials_requested, this,
            &CustomersPage::manage_credentials);

    splitter = new QSplitter(Qt::Horizontal);
    splitter->addWidget(left);
    splitter->addWidget(detail);
    splitter->setStretchFactor(1, 1);
    // Neither side can be dragged below its minimum, so the search and the list never vanish.
    splitter->setChildrenCollapsible(false);
    splitter->setSizes({LEFT_WIDTH, RIGHT_WIDTH});
    page_layout->addWidget(splitter);

    connect(new QShortcut(QKeySequence::Find, this), &QShortcut::activated, this,
            [this] { search->setFocus(); });
    if (changes_) {
        connect(new QShortcut(QKeySequence::New, this), &QShortcut::activated, this,
                &CustomersPage::new_customer);
    }
    auto* others_timer = new QTimer(this);
    others_timer->setInterval(app::OTHERS_RUNNING_MS);
    connect(others_timer, &QTimer::timeout, this, [this] {
        if (isVisible()) {
            _show_others_running();
        }
    });
    others_timer->start();
    // The tags and the list are loaded once by the main window at the end of its construction,
    // after the start-up backup.
}

bool CustomersPage::_guarded(const std::function<void()>& action) {
    return app::run_reported(
        this, QStringLiteral("Datenbank"),
        QStringLiteral("Die Kundendaten konnten nicht gelesen oder gespeichert werden"), action);
}

void CustomersPage::reload_tags() {
    std::vector<std::string> tags;
    if (!_guarded([&] { tags = store::current().all_tags(); })) {
        return;
    }
    const QSignalBlocker blocker(tag_filter);
    const QVariant remembered = tag_filter->currentData();
    tag_filter->clear();
    tag_filter->addItem(QStringLiteral("Alle Kunden"), QString());
    for (const std::string& tag : tags) {
        tag_filter->addItem(QStringLiteral("# ") + to_qstring(tag), to_qstring(tag));
    }
    const int index = remembered.isValid() ? tag_filter->findData(remembered) : 0;
    tag_filter->setCurrentIndex(std::max(0, index));
}

void CustomersPage::reload() {
    reload_tags();
    refresh();
}

void CustomersPage::data_changed() {
    if (isVisible()) {
        _refresh_if_changed();
        _show_others_running();
    }
}

void CustomersPage::_show_others_running() {
    if (shown_customer_) {
        detail->show_others_running(app::others_running_of(shown_customer_->id));
    }
}

void CustomersPage::showEvent(QShowEvent* event) {
    _refresh_if_changed();
    QWidget::showEvent(event);
}

void CustomersPage::_refresh_if_changed() {
    if (list_loaded_at_ != db::change_count()) {
        refresh();
    }
}

void CustomersPage::refresh() {
    std::vector<db::Customer> customers;
    const std::uint64_t loading_at = db::change_count();
    list_loaded_at_.reset();
    const bool read = _guarded([&] {
        customers = store::current().list_customers(to_utf8(search->text().trimmed()),
                                                    to_utf8(tag_filter->currentData().toString()),
                                                    fav_only->isChecked());
        if (recent_only->isChecked()) {
            customers = db::recently_connected(std::move(customers));
        }
        // The number of all customers changes only with the data: counted again only then.
        if (const std::uint64_t now = db::change_count(); total_counted_at_ != now) {
            total_counted_at_.reset();
            total_ = store::current().count_customers();
            total_counted_at_ = now;
        }
    });
    if (!read) {
        return;
    }
    list_loaded_at_ = loading_at;

    const int shown = static_cast<int>(customers.size());
    int row_to_select = 0;
    {
        // The reset leaves the list without a current row and tells no one; the current row
        // is set once afterwards.
        const QSignalBlocker blocker(list->selectionModel());
        list_model->set_customers(std::move(customers));
        if (current_id) {
            row_to_select = list_model->row_of(*current_id).value_or(0);
        }
    }

    quick_connect->offer(shown == 0 ? search->text() : QString());
    count_lbl->setText(shown != total_ ? QStringLiteral("%1 von %2 Kunden").arg(shown).arg(total_)
                                       : QStringLiteral("%1 Kunden").arg(total_));
    if (shown > 0) {
        list->setCurrentIndex(list_model->index(row_to_select));
    } else if (total_ > 0) {
        current_id.reset();
        pane_source_.reset();
        detail->show_notice(QStringLiteral("Keine Treffer."));
        _order_tabs();
    } else {
        current_id.reset();
        pane_source_.reset();
        detail->show_empty();
        _order_tabs();
    }
}

void CustomersPage::_order_tabs() {
    // The quick connect shows only when nothing is listed, and is then the next stop.
    std::vector<QWidget*> order{search, quick_connect->button, quick_connect->kind, list};
    const std::vector<QWidget*> pane = detail->tab_stops();
    order.insert(order.end(), pane.begin(), pane.end());
    order.insert(order.end(), {tag_filter, fav_only, recent_only, new_button_});
    for (std::size_t i = 1; i < order.size(); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }
}

void CustomersPage::_selected(const QModelIndex& item) {
    if (!item.isValid()) {
        return;
    }
    current_id = item.data(Qt::UserRole).value<qint64>();
    _show_detail();
}

void CustomersPage::_show_detail() {
    const std::optional<PaneSource> source =
        current_id
            ? std::optional(PaneSource{*current_id, db::change_count(), QDate::currentDate()})
            : std::nullopt;
    if (source && source == pane_source_) {
        return;
    }
    pane_source_.reset();
    shown_customer_.reset();
    std::optional<db::Customer> customer;
    std::vector<db::Connection> connections;
    std::vector<db::Credential> credentials;
    std::vector<db::Session> sessions;
    std::optional<std::int64_t> block_left;
    const bool read =
        current_id && _guarded([&] {
            customer = store::current().get_customer(*current_id);
            if (customer) {
                connections = store::current().list_connections(customer->id);
                credentials = store::current().list_credentials(customer->id);
                sessions = store::current().list_sessions(
                    SESSIONS_SINCE, to_utf8(source->day.toString(Qt::ISODate)), customer->id);
                if (const std::optional<reports::BlockAccount> account =
                        app::read_block_account(customer->id)) {
                    block_left = reports::left_on(*account, app::today_text());
                }
            }
        });
    if (!read) {
        // A failed read leaves the pane empty.
        detail->clear();
    } else if (!customer) {
        detail->show_empty();
    } else {
        detail->show_customer(*customer, connections, sessions, block_left, credentials);
        pane_source_ = source;
        shown_customer_ = customer;
        _show_others_running();
    }
    _order_tabs();
}

void CustomersPage::new_customer() {
    std::vector<std::string> tags;
    if (!_guarded([&] { tags = store::current().all_tags(); })) {
        return;
    }
    CustomerDialog dialog(this, std::nullopt, tags);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    db::Id cid = 0;
    if (!_guarded([&] { cid = store_customer(dialog); })) {
        return;
    }
    current_id = cid;
    search->clear();
    reload();

    ConnectionDialog first(this, std::nullopt, cid);
    if (first.exec() != QDialog::Accepted) {
        return;
    }
    _store_connection(first, cid, std::nullopt);
}

void CustomersPage::edit_customer() {
    std::optional<db::Customer> customer;
    std::vector<std::string> tags;
    if (!current_id || !_guarded([&] {
            customer = store::current().get_customer(*current_id);
            tags = store::current().all_tags();
        })) {
        return;
    }
    if (!customer) {
        return;
    }
    CustomerDialog dialog(this, customer, tags);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    // Kept or not, what is stored now is shown.
    if (_guarded([&] { lost_update::save_customer(this, dialog, *customer); })) {
        reload();
    }
}

void CustomersPage::manage_blocks() {
    std::optional<db::Customer> customer;
    if (!current_id || !_guarded([&] { customer = store::current().get_customer(*current_id); }) ||
        !customer) {
        return;
    }
    HourBlocksDialog dialog(this, customer->id, to_qstring(customer->name));
    dialog.exec();
    refresh();
}

void CustomersPage::manage_credentials() {
    std::optional<db::Customer> customer;
    if (!current_id || !_guarded([&] { customer = store::current().get_customer(*current_id); }) ||
        !customer) {
        return;
    }
    CredentialsDialog dialog(this, customer->id, to_qstring(customer->name));
    dialog.exec();
    refresh();
}

void CustomersPage::delete_customer() {
    std::optional<db::Customer> customer;
    if (!current_id || !_guarded([&] { customer = store::current().get_customer(*current_id); }) ||
        !customer) {
        return;
    }
    // The session would go with the customer while the timer bar still runs it.
    if (sessions_.runs_session_of(customer->id)) {
        prompts::warning(this, QStringLiteral("Löschen"),
                         QStringLiteral("Für «%1» läuft gerade eine Sitzung. Beende sie zuerst "
                                        "mit «Sitzung beenden»; danach lässt sich der Kunde "
                                        "löschen.")
                             .arg(to_qstring(customer->name)));
        return;
    }
    // An invoice is never deleted, nor the customer it is addressed to.
    db::InvoiceFilter of_customer;
    of_customer.customer_id = customer->id;
    std::size_t invoices = 0;
    if (!_guarded([&] { invoices = store::current().list_invoices(of_customer).size(); })) {
        return;
    }
    if (invoices > 0) {
        prompts::warning(this, QStringLiteral("Löschen"),
                         to_qstring(db::kept_for_invoices(static_cast<int>(invoices))));
        return;
    }
    if (!prompts::confirm_destructive(this, QStringLiteral("Löschen"),
                                      QStringLiteral("Kunde «%1» mit allen Verbindungen und "
                                                     "Sitzungen löschen?")
                                          .arg(to_qstring(customer->name)))) {
        return;
    }
    // The delete names the version shown, so that a change made since is asked about first.
    const db::Customer shown =
        shown_customer_ && shown_customer_->id == customer->id ? *shown_customer_ : *customer;
    std::vector<db::Connection> connections;
    bool deleted = false;
    if (!_guarded([&] {
            connections = store::current().list_connections(customer->id);
            deleted = lost_update::delete_customer(this, shown);
        })) {
        return;
    }
    if (deleted) {
        for (const auto& connection : connections) {
            connectors::forget_credential(connection.type, connection.address);
        }
        current_id.reset();
    }
    reload();
}

void CustomersPage::edit_connection(const std::optional<db::Connection>& connection) {
    if (!current_id) {
        return;
    }
    const db::Id cid = *current_id;
    ConnectionDialog dialog(this, connection, cid);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    _store_connection(dialog, cid, connection);
}

void CustomersPage::_store_connection(const ConnectionDialog& dialog, db::Id cid,
                                      const std::optional<db::Connection>& stored) {
    const std::optional<db::Id> conn_id = stored ? std::optional(stored->id) : std::nullopt;
    bool others_stored = false;
    if (!_guarded([&] { others_stored = store::current().has_stored_passwords(conn_id); })) {
        return;
    }
    db::ConnectionData fields;
    try {
        fields = dialog.values(others_stored);
    } catch (const platform::OsError& error) {
        prompts::critical(this, QStringLiteral("Tresor"),
                          QStringLiteral("Das Passwort konnte nicht verschlüsselt werden; die "
                                         "Verbindung wurde nicht gespeichert.\n\n%1")
                              .arg(app::failure_text(error)));
        return;
    }
    bool saved = false;
    if (!_guarded([&] {
            saved = stored ? lost_update::save_connection(this, cid, fields, *stored).has_value()
                           : (store::current().save_connection(cid, fields), true);
        })) {
        return;
    }
    if (saved && stored) {
        // The next connect writes the credential anew from what was saved.
        connectors::forget_credential(stored->type, stored->address);
    }
    refresh();
}

void CustomersPage::delete_connection(const db::Connection& connection) {
    if (!prompts::confirm_destructive(
            this, QStringLiteral("Löschen"),
            QStringLiteral("Verbindung %1 löschen?").arg(to_qstring(connection.address)))) {
        return;
    }
    bool deleted = false;
    if (!_guarded([&] { deleted = lost_update::delete_connection(this, connection); })) {
        return;
    }
    if (deleted) {
        connectors::forget_credential(connection.type, connection.address);
    }
    refresh();
}

void CustomersPage::launch_first() {
    if (!current_id) {
        return;
    }
    std::optional<db::Customer> customer;
    std::vector<db::Connection> connections;
    const bool read = _guarded([&] {
        connections = store::current().list_connections(*current_id);
        if (!connections.empty()) {
            customer = store::current().get_customer(*current_id);
        }
    });
    if (read && customer) {
        launch(*customer, connections.front());
    }
}

void CustomersPage::launch(const db::Customer& customer, const db::Connection& connection) {
    if (!changes_) {
        if (connect_flow::start_unrecorded(this, customer, connection)) {
            _told_unrecorded();
            search->setFocus();
        }
        return;
    }
    if (const std::optional<db::Id> sid = connect_flow::launch(this, customer, connection)) {
        const QString name = to_qstring(customer.name);
        emit session_started(*sid, name);
        emit notice(QStringLiteral("Verbinde mit %1 …").arg(name));
        // Back to the search, for the next call.
        search->setFocus();
    }
}

void CustomersPage::launch_quick(const QString& kind, const QString& address) {
    if (!changes_) {
        if (connect_flow::start_quick_unrecorded(this, to_utf8(kind), to_utf8(address))) {
            _told_unrecorded();
            search->clear();
            search->setFocus();
        }
        return;
    }
    if (const std::optional<db::Id> sid =
            connect_flow::launch_quick(this, to_utf8(kind), to_utf8(address))) {
        emit session_started(*sid, QString::fromUtf8(db::NO_CUSTOMER));
        emit notice(QStringLiteral("Verbinde mit %1 …").arg(address));
        // The list comes back for the next call; the customer is assigned from the timer bar.
        search->clear();
        search->setFocus();
    }
}

void CustomersPage::_told_unrecorded() {
    if (!told_unrecorded_) {
        told_unrecorded_ = true;
        emit notice(QStringLiteral("Nur Lesezugriff: Das Programm ist gestartet, eine Sitzung "
                                   "wird aber nicht erfasst."));
    }
}

void CustomersPage::_set_favorite(db::Id customer_id, bool favorite) {
    if (_guarded([&] { store::current().set_favorite(customer_id, favorite); })) {
        refresh();
    }
}

void CustomersPage::_copy_address(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    emit notice(QStringLiteral("ID kopiert"));
}

void CustomersPage::_copy_password(const db::Connection& connection) {
    if (connect_flow::copy_password(this, connection)) {
        emit notice(QStringLiteral("Passwort kopiert – wird in 30 s gelöscht"));
    }
}
