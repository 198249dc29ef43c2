// Giving a session without a customer (a quick connect) its customer, an existing one or a new
// one, and storing the ID or address that was connected with that customer when asked.
#pragma once

#include "core/db/records.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

class AssignCustomerDialog : public QDialog {
    Q_OBJECT

public:
    AssignCustomerDialog(QWidget* parent, const db::Session& session);

    // Once accepted: the customer chosen in the list or created by "Neuer Kunde …".
    std::optional<db::Customer> chosen() const { return chosen_; }
    // Whether the connected ID or address is to be stored with the customer.
    bool store_connection() const;

    QLineEdit* search = nullptr;
    QListWidget* customers = nullptr;
    QPushButton* new_customer = nullptr;
    // Only for a quick connect to a kind of the catalogue.
    QCheckBox* store = nullptr;
    QPushButton* assign = nullptr;

private:
    void _fill();
    void _choose_current();
    void _create_customer();
    // Runs a read or write of the data store; a failure is told in a box.
    bool _guarded(const QString& what, const std::function<void()>& action);

    std::optional<db::Customer> chosen_;
};

struct AssignedCustomer {
    db::Id id = 0;
    QString name;
};

// Asks for the customer of session sid and stores the choice, with the connection when asked
// for. The customer the session has by then; nothing when cancelled, or when it failed or the
// session is gone (told in a box).
std::optional<AssignedCustomer> assign_customer(QWidget* parent, db::Id sid);
