// The customers page: the filtered customer list on the left, the current customer's detail
// pane on the right, and the flows that create, edit, delete and connect.
#pragma once

#include "core/db/customers.h"

#include <QDate>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>

class ConnectionDialog;
class CustomerDetailPane;
class CustomerListModel;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QModelIndex;
class QPushButton;
class QuickConnect;
class QSplitter;
class SessionTimerBar;

class CustomersPage : public QWidget {
    Q_OBJECT

public:
    // The timer bar is asked whether a customer's session runs before the customer is deleted.
    explicit CustomersPage(const SessionTimerBar& sessions, QWidget* parent = nullptr);

    // Rebuilds the tag filter, keeping its choice while the tag exists; does not refresh.
    void reload_tags();
    // Rebuilds the list from the database and the detail pane of the current customer; a pane
    // that already shows the current customer over unchanged data stays as it is.
    void refresh();
    // Both, after a change of many customers at once.
    void reload();
    // Refreshes when the data changed since the last load, while the page is shown; a page not
    // shown does so when it is shown next.
    void data_changed();

    void new_customer();
    void edit_customer();
    void delete_customer();
    // Edits the connection, or adds one to the current customer when none is given.
    void edit_connection(const std::optional<db::Connection>& connection = std::nullopt);
    void delete_connection(const db::Connection& connection);
    // Opens the current customer's prepaid hour blocks.
    void manage_blocks();
    void manage_credentials();

    // Connects the current customer's first connection.
    void launch_first();
    // Starts the connection's program, records a session and hands it to the timer bar.
    void launch(const db::Customer& customer, const db::Connection& connection);
    // Starts the program of the kind for a typed ID or address and records a session without a
    // customer.
    void launch_quick(const QString& kind, const QString& address);

    std::optional<db::Id> current_id;

    QLineEdit* search = nullptr;
    // Shown under the search while it lists nothing and its text looks like an ID or address.
    QuickConnect* quick_connect = nullptr;
    QComboBox* tag_filter = nullptr;
    QPushButton* fav_only = nullptr;
    // "Zuletzt verbunden": only the customers connected before, the last connected first.
    QPushButton* recent_only = nullptr;
    QListView* list = nullptr;
    CustomerListModel* list_model = nullptr;
    QLabel* count_lbl = nullptr;
    CustomerDetailPane* detail = nullptr;
    // Between the list and the detail pane; its sizes are kept with the window's.
    QSplitter* splitter = nullptr;

signals:
    void session_started(qint64 session_id, const QString& customer_name);
    // A short message for the status bar.
    void notice(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void _refresh_if_changed();
    // The Tab order: search, list, the pane (its first "Verbinden" first), then the filters and
    // "Neuer Kunde". Set anew with every content of the pane, whose widgets are new each time.
    void _order_tabs();
    void _selected(const QModelIndex& item);
    // Shows the current customer in the detail pane, read anew unless the pane shows it over
    // unchanged data already.
    void _show_detail();
    // Other technicians' running sessions of the customer shown, read anew.
    void _show_others_running();
    void _set_favorite(db::Id customer_id, bool favorite);
    void _copy_address(const QString& text);
    void _copy_password(const db::Connection& connection);

    // Runs an action on the data store; a failure is shown in a message box, and the action
    // stops where it failed. Returns whether the action ran to its end.
    bool _guarded(const std::function<void()>& action);
    // Stores the accepted dialog's connection for the customer, in place of the stored one when
    // given, then refreshes; a password that cannot be encrypted stores nothing.
    void _store_connection(const ConnectionDialog& dialog, db::Id cid,
                           const std::optional<db::Connection>& stored);

    // A connect of a login that may not change data records no session; the status bar says
    // so at the first.
    void _told_unrecorded();

    // The login may change data: the page offers new, edit, delete and the favourite.
    const bool changes_;
    bool told_unrecorded_ = false;
    QPushButton* new_button_ = nullptr;
    const SessionTimerBar& sessions_;
    // The data store's change count at the list's last successful load; nothing before it.
    std::optional<std::uint64_t> list_loaded_at_;

    // What the detail pane shows: the customer, the data store's change count and
    // the day (its sessions run up to today). None while it shows anything else.
    struct PaneSource {
        db::Id customer = 0;
        std::uint64_t changes = 0;
        QDate day;
        bool operator==(const PaneSource&) const = default;
    };
    std::optional<PaneSource> pane_source_;
    // The customer as the pane shows it, the version a delete names.
    std::optional<db::Customer> shown_customer_;
    // The number of all customers, and the change count at which it was counted.
    int total_ = 0;
    std::optional<std::uint64_t> total_counted_at_;
};
