#include "app/sessions/assign_customer_dialog.h"

#include "app/common/prompts.h"
#include "app/common/qt_text.h"
#include "app/common/reported_action.h"
#include "app/common/time_stamps.h"
#include "app/customers/customer_dialog.h"
#include "app/customers/customer_store.h"
#include "core/connectors/connection_kinds.h"
#include "core/connectors/connectors.h"
#include "core/constants.h"
#include "core/db/customers.h"
#include "core/db/sessions.h"
#include "core/store/data_store.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {
constexpr int MIN_WIDTH = 420;

QString target_text(const db::Session& session) {
    return QStringLiteral("%1 %2").arg(to_qstring(constants::type_label(session.conn_type)),
                                       to_qstring(session.quick_address));
}

// The customer's connection of this kind to this ID or address, stored already or stored now.
db::Id connection_for(db::Id cid, const db::Session& session) {
    const std::string wanted = connectors::_clean_id(session.quick_address);
    for (const db::Connection& stored : store::current().list_connections(cid)) {
        if (stored.type == session.conn_type && connectors::_clean_id(stored.address) == wanted) {
            return stored.id;
        }
    }
    db::ConnectionData connection;
    connection.type = session.conn_type;
    connection.address = session.quick_address;
    return store::current().save_connection(cid, connection);
}
} // namespace

AssignCustomerDialog::AssignCustomerDialog(QWidget* parent, const db::Session& session)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Kunde zuordnen"));
    setMinimumWidth(MIN_WIDTH);
    auto* layout = new QVBoxLayout(this);
    QString about = QStringLiteral("Sitzung vom %1").arg(app::stamp_text(session.started));
    if (!session.quick_address.empty()) {
        about += QStringLiteral(" · ") + target_text(session);
    }
    auto* heading = new QLabel(about);
    heading->setTextFormat(Qt::PlainText);
    layout->addWidget(heading);

    search = new QLineEdit;
    search->setPlaceholderText(QStringLiteral("Kunde suchen …"));
    search->setClearButtonEnabled(true);
    search->setAccessibleName(QStringLiteral("Kunde suchen"));
    connect(search, &QLineEdit::textChanged, this, &AssignCustomerDialog::_fill);
    layout->addWidget(search);
    customers = new QListWidget;
    customers->setAccessibleName(QStringLiteral("Kunden"));
    connect(customers, &QListWidget::itemDoubleClicked, this,
            &AssignCustomerDialog::_choose_current);
    layout->addWidget(customers, 1);

    if (!session.quick_address.empty() && connectors::find_kind(session.conn_type) != nullptr) {
        store = new QCheckBox(
            QStringLiteral("Verbindung %1 beim Kunden speichern").arg(target_text(session)));
        store->setChecked(true);
        layout->addWidget(store);
    }

    auto* buttons = new QDialogButtonBox;
    new_customer =
        buttons->addButton(QStringLiteral("Neuer Kunde …"), QDialogButtonBox::ActionRole);
    new_customer->setAutoDefault(false);
    connect(new_customer, &QPushButton::clicked, this, &AssignCustomerDialog::_create_customer);
    assign = buttons->addButton(QStringLiteral("Zuordnen"), QDialogButtonBox::AcceptRole);
    assign->setObjectName("primary");
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    connect(assign, &QPushButton::clicked, this, &AssignCustomerDialog::_choose_current);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    connect(customers, &QListWidget::currentRowChanged, this,
            [this](int row) { assign->setEnabled(row >= 0); });
    _fill();
    search->setFocus();
}

bool AssignCustomerDialog::store_connection() const {
    return store != nullptr && store->isChecked();
}

bool AssignCustomerDialog::_guarded(const QString& what, const std::function<void()>& action) {
    return app::run_reported(this, windowTitle(), what, action);
}

void AssignCustomerDialog::_fill() {
    std::vector<db::Customer> found;
    _guarded(QStringLiteral("Die Kunden konnten nicht gelesen werden"),
             [&] { found = store::current().list_customers(to_utf8(search->text().trimmed())); });
    customers->clear();
    for (const db::Customer& customer : found) {
        QString line = to_qstring(customer.name);
        if (!customer.company.empty()) {
            line += QStringLiteral("  –  ") + to_qstring(customer.company);
        }
        auto* item = new QListWidgetItem(line, customers);
        item->setData(Qt::UserRole, QVariant::fromValue<qint64>(customer.id));
        item->setData(Qt::UserRole + 1, to_qstring(customer.name));
    }
    customers->setCurrentRow(found.empty() ? -1 : 0);
    assign->setEnabled(!found.empty());
}

void AssignCustomerDialog::_choose_current() {
    const QListWidgetItem* item = customers->currentItem();
    if (item == nullptr) {
        return;
    }
    db::Customer customer;
    customer.id = item->data(Qt::UserRole).value<qint64>();
    customer.name = to_utf8(item->data(Qt::UserRole + 1).toString());
    chosen_ = customer;
    accept();
}

void AssignCustomerDialog::_create_customer() {
    std::vector<std::string> tags;
    if (!_guarded(QStringLiteral("Die Kunden konnten nicht gelesen werden"),
                  [&] { tags = store::current().all_tags(); })) {
        return;
    }
    CustomerDialog dialog(this, std::nullopt, tags);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    db::Customer customer;
    customer.name = dialog.values().name.value_or(std::string());
    if (!_guarded(QStringLiteral("Der Kunde konnte nicht gespeichert werden"),
                  [&] { customer.id = store_customer(dialog); })) {
        return;
    }
    chosen_ = customer;
    accept();
}

std::optional<AssignedCustomer> assign_customer(QWidget* parent, db::Id sid) {
    const QString title = QStringLiteral("Kunde zuordnen");
    std::optional<db::Session> session;
    if (!app::run_reported(parent, title, QStringLiteral("Die Sitzung konnte nicht gelesen werden"),
                           [&] { session = store::current().get_session(sid); })) {
        return std::nullopt;
    }
    if (!session) {
        prompts::warning(parent, title, QStringLiteral("Die Sitzung gibt es nicht mehr."));
        return std::nullopt;
    }
    if (session->customer_id) {
        // Assigned meanwhile, on another page.
        return AssignedCustomer{*session->customer_id, to_qstring(session->customer)};
    }
    AssignCustomerDialog dialog(parent, *session);
    if (dialog.exec() != QDialog::Accepted || !dialog.chosen()) {
        return std::nullopt;
    }
    const db::Customer customer = *dialog.chosen();
    bool assigned = false;
    if (!app::run_reported(
            parent, title, QStringLiteral("Die Sitzung konnte nicht zugeordnet werden"), [&] {
                const std::optional<db::Id> conn_id =
                    dialog.store_connection() ? std::optional(connection_for(customer.id, *session))
                                              : std::nullopt;
                assigned = store::current().assign_session(sid, customer.id, conn_id);
            })) {
        return std::nullopt;
    }
    if (!assigned) {
        // Assigned meanwhile, on another page: that customer stays.
        return assign_customer(parent, sid);
    }
    return AssignedCustomer{customer.id, to_qstring(customer.name)};
}
