// The detail pane of the customers page: header, contact line, tags, connection rows, notes, the
// last sessions and the time stamps of one customer, or a notice in their place. It shows what
// it is given and reads nothing itself; its buttons ask the page by signals.
#pragma once

#include "core/db/records.h"

#include <QScrollArea>
#include <cstdint>
#include <optional>
#include <vector>

class QFrame;
class QLabel;
class QVBoxLayout;

class CustomerDetailPane : public QScrollArea {
    Q_OBJECT

public:
    explicit CustomerDetailPane(QWidget* parent = nullptr);

    // Without changes the pane offers no button that changes data: only copying and connecting.
    // Takes effect with the next customer shown.
    void set_changes_offered(bool offered);
    // The customer with connections and sessions (newest first; the first few are listed),
    // what is left of its prepaid hour blocks when it has any, and the credential entries its
    // connections may use (a connection using one shows the entry's name).
    void show_customer(const db::Customer& customer, const std::vector<db::Connection>& connections,
                       const std::vector<db::Session>& sessions,
                       std::optional<std::int64_t> block_left = std::nullopt,
                       const std::vector<db::Credential>& credentials = {});
    // Other technicians' running sessions of the customer shown, over its last sessions;
    // nothing shows for an empty text.
    void show_others_running(const QString& text);
    // A centred line of secondary text in place of a customer.
    void show_notice(const QString& text);
    // The notice of a data store without customers.
    void show_empty();
    // Nothing at all, as after a failed read.
    void clear();

    // What the pane shows now. A content replaced stays hidden beside it until the event loop
    // deletes it: the action that replaced it may have come from one of its buttons.
    QWidget* content() const;
    // The widgets of the content that Tab reaches: the first connection's "Verbinden" first,
    // since connecting is what the pane is for, then the others in reading order.
    std::vector<QWidget*> tab_stops() const;

signals:
    void connect_requested(const db::Customer& customer, const db::Connection& connection);
    void edit_customer_requested();
    void delete_customer_requested();
    void add_connection_requested();
    void edit_connection_requested(const db::Connection& connection);
    void delete_connection_requested(const db::Connection& connection);
    // The connection's ID or address, to be copied.
    void copy_requested(const QString& text);
    void copy_password_requested(const db::Connection& connection);
    void favorite_toggled(db::Id customer_id, bool favorite);
    void manage_blocks_requested();
    void manage_credentials_requested();

private:
    static std::vector<QWidget*> _stops_of(const QWidget& content);
    // Starts a new, empty content; shown by _put in place of the old one.
    QVBoxLayout* _begin();
    void _put();
    // `used`: the credential entry the connection uses, if any.
    QFrame* _connection_row(const db::Customer& customer, const db::Connection& connection,
                            const db::Credential* used);

    QWidget* content_ = nullptr;
    QWidget* next_ = nullptr;
    // The line of other technicians' sessions in the content shown; none without a customer.
    QLabel* others_running_ = nullptr;
    bool changes_offered_ = true;
};
