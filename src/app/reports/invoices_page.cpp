#include "app/reports/invoices_page.h"

#include "app/common/accessible_names.h"
#include "app/common/change_rights.h"
#include "app/common/prompts.h"
#include "app/common/qt_text.h"
#include "app/common/reported_action.h"
#include "app/reports/invoice_sheet.h"
#include "app/widgets/sampled_columns.h"
#include "core/db/change_count.h"
#include "core/db/invoices.h"
#include "core/store/data_store.h"
#include "platform/platform.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <map>
#include <set>

namespace {

const QString TITLE = QStringLiteral("Rechnungen");

constexpr db::InvoiceState STATES[] = {db::InvoiceState::Open, db::InvoiceState::Paid,
                                       db::InvoiceState::Cancelled};

QString state_text(db::InvoiceState state) {
    return QString::fromUtf8(db::invoice_state_text(state));
}

QString day_text(const std::string& day) {
    const QDate date = QDate::fromString(to_qstring(day), Qt::ISODate);
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : to_qstring(day);
}

QTableWidgetItem* item(const QString& text, Qt::Alignment alignment = Qt::AlignLeft) {
    auto* cell = new QTableWidgetItem(text);
    cell->setTextAlignment(alignment | Qt::AlignVCenter);
    return cell;
}

} // namespace

InvoicesPage::InvoicesPage(QWidget* parent)
    : QWidget(parent), write_sheet(app::write_invoice_sheet) {
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(TITLE);
    title->setObjectName("pageTitle");
    layout->addWidget(title);

    state = new QComboBox;
    app::name_combo(state, QStringLiteral("Status"));
    state->addItem(QStringLiteral("Alle Status"));
    for (const db::InvoiceState known : STATES) {
        state->addItem(state_text(known), static_cast<int>(known));
    }
    customer = new QComboBox;
    app::name_combo(customer, QStringLiteral("Kunde"));
    customer->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    year = new QComboBox;
    app::name_combo(year, QStringLiteral("Jahr"));
    for (QComboBox* filter : {state, customer, year}) {
        connect(filter, &QComboBox::currentIndexChanged, this, &InvoicesPage::refresh);
    }
    pdf_button = new QPushButton(QStringLiteral("PDF öffnen"));
    pdf_button->setObjectName("primary");
    connect(pdf_button, &QPushButton::clicked, this, &InvoicesPage::open_pdf);
    paid_button = new QPushButton(QStringLiteral("Als bezahlt markieren"));
    connect(paid_button, &QPushButton::clicked, this, &InvoicesPage::mark_paid);
    cancel_button = new QPushButton(QStringLiteral("Stornieren"));
    connect(cancel_button, &QPushButton::clicked, this, &InvoicesPage::cancel);

    auto* bar = new QHBoxLayout;
    bar->addWidget(state);
    bar->addWidget(customer);
    bar->addWidget(year);
    bar->addStretch();
    bar->addWidget(pdf_button);
    bar->addWidget(paid_button);
    bar->addWidget(cancel_button);
    // Marked paid or cancelled only by a login that may change data.
    const bool changes = app::may_change();
    paid_button->setVisible(changes);
    cancel_button->setVisible(changes);
    layout->addLayout(bar);

    table = new QTableWidget(0, 5);
    table->setAccessibleName(TITLE);
    table->setHorizontalHeaderLabels({QStringLiteral("Nummer"), QStringLiteral("Kunde"),
                                      QStringLiteral("Datum"), QStringLiteral("Betrag"),
                                      QStringLiteral("Status")});
    table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    table->verticalHeader()->hide();
    table->setAlternatingRowColors(true);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(table, &QTableWidget::itemSelectionChanged, this, &InvoicesPage::_enable_actions);
    connect(table, &QTableWidget::cellDoubleClicked, this, &InvoicesPage::open_pdf);
    layout->addWidget(table, 1);
    _enable_actions();
}

void InvoicesPage::showEvent(QShowEvent* event) {
    _catch_up();
    QWidget::showEvent(event);
}

void InvoicesPage::data_changed() {
    if (isVisible()) {
        _catch_up();
    }
}

void InvoicesPage::_catch_up() {
    if (loaded_at_ != db::change_count()) {
        _reload_filters();
        refresh();
    }
}

void InvoicesPage::_reload_filters() {
    std::vector<db::Invoice> all;
    if (!app::run_reported(this, TITLE,
                           QStringLiteral("Die Rechnungen konnten nicht gelesen werden"),
                           [&] { all = store::current().list_invoices(); })) {
        return;
    }
    std::map<db::Id, std::string> customers;
    std::set<int> years;
    for (const db::Invoice& invoice : all) {
        customers.emplace(invoice.customer_id, invoice.customer);
        years.insert(invoice.year);
    }
    std::vector<std::pair<std::string, db::Id>> by_name;
    for (const auto& [id, name] : customers) {
        by_name.emplace_back(name, id);
    }
    std::sort(by_name.begin(), by_name.end());

    const QVariant chosen_customer = customer->currentData();
    const QVariant chosen_year = year->currentData();
    const QSignalBlocker customer_blocker(customer);
    const QSignalBlocker year_blocker(year);
    customer->clear();
    customer->addItem(QStringLiteral("Alle Kunden"));
    for (const auto& [name, id] : by_name) {
        customer->addItem(to_qstring(name), QVariant::fromValue<qint64>(id));
    }
    year->clear();
    year->addItem(QStringLiteral("Alle Jahre"));
    for (auto it = years.rbegin(); it != years.rend(); ++it) {
        year->addItem(QString::number(*it), *it);
    }
    customer->setCurrentIndex(std::max(0, customer->findData(chosen_customer)));
    year->setCurrentIndex(std::max(0, year->findData(chosen_year)));
}

void InvoicesPage::refresh() {
    // Ids start at 1: 0 is no invoice.
    const db::Id chosen = _chosen() ? _chosen()->id : 0;
    db::InvoiceFilter filter;
    if (state->currentData().isValid()) {
        filter.state = static_cast<db::InvoiceState>(state->currentData().toInt());
    }
    if (customer->currentData().isValid()) {
        filter.customer_id = customer->currentData().value<qint64>();
    }
    if (year->currentData().isValid()) {
        filter.year = year->currentData().toInt();
    }
    const std::uint64_t loading_at = db::change_count();
    invoices.clear();
    const bool read = app::run_reported(
        this, TITLE, QStringLiteral("Die Rechnungen konnten nicht gelesen werden"),
        [&] { invoices = store::current().list_invoices(filter); });
    loaded_at_ = read ? std::optional(loading_at) : std::nullopt;

    const QSignalBlocker blocker(table);
    table->clearSelection();
    table->setRowCount(static_cast<int>(invoices.size()));
    for (int row = 0; row < table->rowCount(); ++row) {
        const db::Invoice& invoice = invoices[static_cast<std::size_t>(row)];
        table->setItem(row, 0, item(to_qstring(invoice.number)));
        table->setItem(row, 1, item(to_qstring(invoice.customer)));
        table->setItem(row, 2, item(day_text(invoice.created)));
        table->setItem(row, 3,
                       item(QStringLiteral("%1 %2").arg(
                                to_qstring(invoice.currency),
                                to_qstring(billing::format_amount(invoice.total_cents))),
                            Qt::AlignRight));
        table->setItem(row, 4, item(state_text(invoice.state)));
        if (invoice.id == chosen) {
            table->selectRow(row);
        }
    }
    for (const int column : {0, 2, 3, 4}) {
        sampled_columns::fit(*table, column);
    }
    _enable_actions();
}

const db::Invoice* InvoicesPage::_chosen() const {
    const QList<QTableWidgetSelectionRange> ranges = table->selectedRanges();
    if (ranges.isEmpty()) {
        return nullptr;
    }
    const auto row = static_cast<std::size_t>(ranges.front().topRow());
    return row < invoices.size() ? &invoices[row] : nullptr;
}

void InvoicesPage::_enable_actions() {
    const db::Invoice* chosen = _chosen();
    const bool open = chosen && chosen->state == db::InvoiceState::Open;
    pdf_button->setEnabled(chosen != nullptr);
    paid_button->setEnabled(open);
    cancel_button->setEnabled(open);
}

void InvoicesPage::open_pdf() {
    const db::Invoice* chosen = _chosen();
    if (!chosen) {
        return;
    }
    QString path;
    if (!app::run_reported(
            this, QStringLiteral("PDF öffnen"),
            QStringLiteral("Das PDF der Rechnung konnte nicht erstellt werden"), [&] {
                const std::optional<db::Invoice> stored = store::current().get_invoice(chosen->id);
                if (!stored) {
                    throw db::InvoiceRefused("Diese Rechnung gibt es nicht.");
                }
                path = app::write_stored_invoice(*stored, write_sheet);
            })) {
        return;
    }
    app::run_reported(this, QStringLiteral("PDF öffnen"),
                      QStringLiteral("Das PDF ist erstellt, konnte aber nicht geöffnet werden"),
                      [&] { platform::shell_open(to_utf8(QDir::toNativeSeparators(path))); });
}

void InvoicesPage::mark_paid() {
    const db::Invoice* chosen = _chosen();
    if (!chosen) {
        return;
    }
    const std::string number = chosen->number;
    if (app::run_reported(this, QStringLiteral("Als bezahlt markieren"),
                          QStringLiteral("Die Rechnung wurde nicht als bezahlt markiert"), [&] {
                              store::current().mark_paid(
                                  chosen->id, to_utf8(QDate::currentDate().toString(Qt::ISODate)));
                          })) {
        emit notice(QStringLiteral("Rechnung %1 bezahlt").arg(to_qstring(number)));
    }
    refresh();
}

void InvoicesPage::cancel() {
    const db::Invoice* chosen = _chosen();
    if (!chosen) {
        return;
    }
    const db::Id id = chosen->id;
    const QString number = to_qstring(chosen->number);
    if (!prompts::confirm_destructive(
            this, QStringLiteral("Stornieren"),
            QStringLiteral("Rechnung %1 stornieren?\n\nIhre Sitzungen werden wieder offen und "
                           "lassen sich neu verrechnen. Die Rechnung bleibt als „storniert“ im "
                           "Verzeichnis, ihre Nummer wird nicht wieder vergeben.")
                .arg(number))) {
        return;
    }
    if (app::run_reported(this, QStringLiteral("Stornieren"),
                          QStringLiteral("Die Rechnung wurde nicht storniert"),
                          [&] { store::current().cancel_invoice(id); })) {
        emit notice(QStringLiteral("Rechnung %1 storniert").arg(number));
    }
    refresh();
}
