#include "app/reports/reports_page.h"

#include "app/common/accessible_names.h"
#include "app/common/busy_cursor.h"
#include "app/common/change_rights.h"
#include "app/common/file_dialogs.h"
#include "app/common/prompts.h"
#include "app/common/qt_text.h"
#include "app/common/reported_action.h"
#include "app/common/time_stamps.h"
#include "app/reports/date_ranges.h"
#include "app/reports/invoice_creation.h"
#include "app/reports/invoice_export.h"
#include "app/reports/report_pdf.h"
#include "app/reports/session_dialog.h"
#include "app/reports/session_table_model.h"
#include "app/sessions/assign_customer_dialog.h"
#include "app/sessions/session_timer_bar.h"
#include "app/widgets/adaptive_row.h"
#include "app/widgets/date_field.h"
#include "app/widgets/kept_selection.h"
#include "app/widgets/sampled_columns.h"
#include "core/billing_settings.h"
#include "core/constants.h"
#include "core/db/change_count.h"
#include "core/db/customers.h"
#include "core/db/sessions.h"
#include "core/last_folders.h"
#include "core/reports/file_names.h"
#include "core/reports/invoice.h"
#include "core/reports/report.h"
#include "core/reports/session_csv.h"
#include "core/session_edit.h"
#include "core/settings.h"
#include "core/store/data_store.h"
#include "platform/platform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStringList>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <optional>

namespace {

std::string iso_date(const QDateEdit* edit) {
    return to_utf8(edit->date().toString(Qt::ISODate));
}

// The data of the filter entry for the sessions without a customer; a customer's entry holds an
// integer id.
const QString WITHOUT_CUSTOMER = QStringLiteral("ohne");

// Enough of a customer's name to tell customers apart, in the filter and in the table; the combo
// box grows when there is room.
constexpr int CUSTOMER_MIN_CHARS = 14;

// The label before a field, which names the field for a screen reader too.
QLabel* label_for(const QString& text, QWidget* field) {
    auto* label = new QLabel(text);
    label->setBuddy(field);
    return label;
}
} // namespace

ReportsPage::ReportsPage(const SessionTimerBar& sessions, QWidget* parent)
    : QWidget(parent), sessions_(sessions), team_(store::current().is_team()),
      changes_(app::may_change()) {
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Rapporte"));
    title->setObjectName("pageTitle");
    layout->addWidget(title);

    auto* quick = new QComboBox;
    quick->addItems(app::quick_range_names());
    app::name_combo(quick, QStringLiteral("Zeitraum"));
    connect(quick, &QComboBox::activated, this, &ReportsPage::_quick);
    const app::DateRange start = app::quick_range(0, QDate::currentDate());
    date_from = new DateField(start.from);
    date_to = new DateField(start.to);
    connect(date_from, &QDateEdit::dateChanged, this, &ReportsPage::refresh);
    connect(date_to, &QDateEdit::dateChanged, this, &ReportsPage::refresh);
    customer = new QComboBox;
    app::name_combo(customer, QStringLiteral("Kunde"));
    customer->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    customer->setMinimumContentsLength(CUSTOMER_MIN_CHARS);
    connect(customer, &QComboBox::currentIndexChanged, this, &ReportsPage::refresh);
    technician = new QComboBox;
    app::name_combo(technician, QStringLiteral("Techniker"));
    technician->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    technician->addItem(QStringLiteral("Alle"), QString());
    technician->setVisible(team_);
    connect(technician, &QComboBox::currentIndexChanged, this, &ReportsPage::refresh);
    open_only = new QCheckBox(QStringLiteral("Nur offene"));
    open_only->setToolTip(QStringLiteral("Nur Sitzungen, die noch nicht verrechnet sind"));
    connect(open_only, &QCheckBox::toggled, this, &ReportsPage::refresh);
    auto* record = new QPushButton(QStringLiteral("Sitzung erfassen …"));
    record->setObjectName("recordSession");
    record->setToolTip(
        QStringLiteral("Eine Sitzung ohne Verbindung eintragen, etwa ein Telefonat"));
    connect(record, &QPushButton::clicked, this, &ReportsPage::record_session);
    auto* csv = new QPushButton(QStringLiteral("CSV exportieren"));
    connect(csv, &QPushButton::clicked, this, &ReportsPage::export_csv);
    auto* invoice = new QPushButton(QStringLiteral("Abrechnung …"));
    invoice->setObjectName("invoiceBtn");
    connect(invoice, &QPushButton::clicked, this, &ReportsPage::export_invoice);
    auto* create = new QPushButton(QStringLiteral("Rechnung erstellen …"));
    create->setObjectName("createInvoice");
    create->setToolTip(QStringLiteral("Eine Rechnung mit Nummer für den gewählten Kunden und "
                                      "Zeitraum"));
    connect(create, &QPushButton::clicked, this, &ReportsPage::create_invoice);
    auto* pdf = new QPushButton(QStringLiteral("PDF-Rapport"));
    pdf->setObjectName("primary");
    connect(pdf, &QPushButton::clicked, this, &ReportsPage::export_pdf);

    // When the window is too narrow for one line, the customer filter goes under the range and
    // the export buttons under both; the date fields always keep the room for the whole date.
    auto* filters = new AdaptiveRow(AdaptiveRow::Spare::Trailing);
    filters->layout()->setContentsMargins(0, 0, 0, 0);
    QHBoxLayout* range = filters->leading();
    range->addWidget(quick);
    range->addWidget(label_for(QStringLiteral("von"), date_from));
    range->addWidget(date_from);
    range->addWidget(label_for(QStringLiteral("bis"), date_to));
    range->addWidget(date_to);
    range->addStretch();
    filters->trailing()->addWidget(customer, 1);
    filters->trailing()->addWidget(technician);
    filters->trailing()->addWidget(open_only);
    auto* bar = new AdaptiveRow;
    bar->layout()->setContentsMargins(0, 0, 0, 0);
    bar->leading()->addWidget(filters);
    bar->trailing()->addWidget(record);
    bar->trailing()->addWidget(csv);
    bar->trailing()->addWidget(invoice);
    bar->trailing()->addWidget(create);
    bar->trailing()->addWidget(pdf);
    for (QPushButton* change : {record, invoice, create}) {
        change->setVisible(changes_);
    }
    layout->addWidget(bar);

    model = new SessionTableModel(this);
    table = new QTableView;
    table->setModel(model);
    table->setAccessibleName(QStringLiteral("Sitzungen"));
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->hide();
    table->setAlternatingRowColors(true);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    table->installEventFilter(this);
    table->viewport()->installEventFilter(this);
    connect(table, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { _edit_row(index.row(), index.column()); });
    connect(table, &QTableView::customContextMenuRequested, this, &ReportsPage::_menu);
    layout->addWidget(table, 1);

    total = new QLabel;
    total->setObjectName("sectionTitle");
    layout->addWidget(total);
    billing_total = new QLabel;
    billing_total->setObjectName("sectionTitle");
    billing_total->hide();
    layout->addWidget(billing_total);
}

// Shown again over unchanged data and billing settings, the page already shows what a reload
// would bring; the range and the filters refresh the table themselves whenever they change.
void ReportsPage::showEvent(QShowEvent* event) {
    _catch_up();
    QWidget::showEvent(event);
}

void ReportsPage::data_changed() {
    if (isVisible()) {
        _catch_up();
    }
}

void ReportsPage::_catch_up() {
    if (customers_loaded_at_ != db::change_count()) {
        reload_customers();
    }
    _bring_up_to_date();
}

bool ReportsPage::_bring_up_to_date() {
    if (rows_loaded_at_ != db::change_count() ||
        billing::load(settings::store()) != rows_billed_with_) {
        refresh();
    }
    return rows_loaded_at_.has_value();
}

void ReportsPage::reload_customers() {
    const QVariant remembered = customer->currentData();
    const std::uint64_t loading_at = db::change_count();
    customers_loaded_at_.reset();
    std::vector<db::CustomerName> customers;
    bool without_customer = false;
    const bool read =
        app::run_reported(this, QStringLiteral("Rapporte"),
                          QStringLiteral("Die Kunden konnten nicht gelesen werden"), [&] {
                              customers = store::current().list_customer_names();
                              without_customer = store::current().has_sessions_without_customer();
                          });
    const QSignalBlocker blocker(customer);
    customer->clear();
    customer->addItem(QStringLiteral("Alle Kunden"));
    if (!read) {
        return;
    }
    if (without_customer) {
        customer->addItem(QString::fromUtf8(db::NO_CUSTOMER), WITHOUT_CUSTOMER);
    }
    for (const db::CustomerName& entry : customers) {
        customer->addItem(to_qstring(entry.name), QVariant::fromValue<qint64>(entry.id));
    }
    const int index = remembered.isValid() ? customer->findData(remembered) : 0;
    customer->setCurrentIndex(index < 0 ? 0 : index);
    // A choice that is gone ("Ohne Kunde" once every session has a customer) lists anew.
    if (customer->currentData() != remembered) {
        rows_loaded_at_.reset();
    }
    customers_loaded_at_ = loading_at;
}

void ReportsPage::_quick(int index) {
    const app::DateRange range = app::quick_range(index, QDate::currentDate());
    {
        // Both ends are set before the one refresh, so no half-set range runs a query.
        const QSignalBlocker from_blocker(date_from);
        const QSignalBlocker to_blocker(date_to);
        date_from->setDate(range.from);
        date_to->setDate(range.to);
    }
    refresh();
}

void ReportsPage::refresh() {
    const QVariant chosen = customer->currentData();
    const bool without_customer = chosen == WITHOUT_CUSTOMER;
    const std::optional<db::Id> cid = chosen.isValid() && !without_customer
                                          ? std::optional<db::Id>(chosen.value<qint64>())
                                          : std::nullopt;
    const std::uint64_t loading_at = db::change_count();
    std::vector<db::Session> sessions;
    const bool read = app::run_reported(
        this, QStringLiteral("Rapporte"),
        QStringLiteral("Die Sitzungen konnten nicht gelesen werden"), [&] {
            sessions =
                without_customer
                    ? store::current().list_sessions_without_customer(iso_date(date_from),
                                                                      iso_date(date_to))
                    : store::current().list_sessions(iso_date(date_from), iso_date(date_to), cid);
        });
    if (!read) {
        sessions.clear();
    }
    if (team_) {
        _offer_technicians(sessions);
        if (const std::string chosen = to_utf8(technician->currentData().toString());
            !chosen.empty()) {
            std::erase_if(sessions, [&chosen](const db::Session& session) {
                return session.technician != chosen;
            });
        }
    }
    if (open_only->isChecked()) {
        std::erase_if(sessions,
                      [](const db::Session& session) { return session.invoiced_at.has_value(); });
    }
    const billing::Settings rules = billing::load(settings::store());
    const KeptSelection::Key session_id = [this](int row) {
        return rows().at(static_cast<std::size_t>(row)).id;
    };
    const KeptSelection kept(*table, session_id);
    model->set_rows(std::move(sessions), rules, team_);
    kept.restore(*table, session_id);
    rows_loaded_at_ = read ? std::optional(loading_at) : std::nullopt;
    rows_billed_with_ = rules;
    sampled_columns::fit_all(*table);
    _fit_text_columns();

    const std::vector<reports::Row>& shown = model->report().rows();
    const reports::Totals sum = reports::totals(shown);
    total->setText(QStringLiteral("Total: %1 Sitzungen · %2")
                       .arg(sum.sessions)
                       .arg(to_qstring(reports::duration_text(sum.minutes))));
    billing_total->setVisible(model->shows_billing());
    if (model->shows_billing()) {
        try {
            const reports::BilledTotals billed = reports::billed_totals(model->report().calls());
            billing_total->setText(QStringLiteral("Verrechenbar: %1 h · %2 %3")
                                       .arg(to_qstring(billing::format_hours(billed.hours)),
                                            to_qstring(rules.currency),
                                            to_qstring(billing::format_amount(billed.amount))));
        } catch (const billing::AmountTooLarge&) {
            billing_total->setText(QStringLiteral("Verrechenbar: – (Betrag zu gross)"));
        }
    }
}

void ReportsPage::_offer_technicians(const std::vector<db::Session>& sessions) {
    std::vector<std::string> found;
    for (const db::Session& session : sessions) {
        if (!session.technician.empty()) {
            found.push_back(session.technician);
        }
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    const QVariant remembered = technician->currentData();
    const QSignalBlocker blocker(technician);
    technician->clear();
    technician->addItem(QStringLiteral("Alle"), QString());
    for (const std::string& name : found) {
        technician->addItem(to_qstring(name), to_qstring(name));
    }
    technician->setCurrentIndex(std::max(0, technician->findData(remembered)));
}

const std::vector<db::Session>& ReportsPage::rows() const {
    return model->rows();
}

QString ReportsPage::_why_locked(int row) const {
    const db::Session& session = rows().at(static_cast<std::size_t>(row));
    return to_qstring(session_edit::why_locked(session, sessions_.session_id() == session.id));
}

void ReportsPage::_edit_row(int row, int /*column*/) {
    if (!changes_) {
        return;
    }
    const db::Session& session = rows().at(static_cast<std::size_t>(row));
    if (session.invoiced_at) {
        prompts::information(this, QStringLiteral("Sitzung bearbeiten"), _why_locked(row));
    } else if (sessions_.session_id() == session.id) {
        _edit_note(row);
    } else {
        _edit_session(row);
    }
}

void ReportsPage::_edit_note(int row) {
    const db::Session session = rows().at(static_cast<std::size_t>(row));
    if (session.invoiced_at) {
        prompts::information(this, QStringLiteral("Notiz"), _why_locked(row));
        return;
    }
    const std::optional<QString> note = prompts::get_text(
        this, QStringLiteral("Notiz"),
        QStringLiteral("Was wurde bei %1 gemacht?").arg(to_qstring(session.customer)),
        to_qstring(session.note));
    if (!note) {
        return;
    }
    app::run_reported(
        this, QStringLiteral("Notiz"), QStringLiteral("Die Notiz konnte nicht gespeichert werden"),
        [&] { store::current().update_session_note(session.id, to_utf8(note->trimmed())); });
    refresh();
}

void ReportsPage::_edit_session(int row) {
    if (const QString locked = _why_locked(row); !locked.isEmpty()) {
        prompts::information(this, QStringLiteral("Sitzung bearbeiten"), locked);
        return;
    }
    SessionDialog dialog(this, rows().at(static_cast<std::size_t>(row)));
    if (dialog.exec() == QDialog::Accepted) {
        refresh();
    }
}

void ReportsPage::record_session() {
    std::vector<db::Customer> customers;
    if (!app::run_reported(this, QStringLiteral("Sitzung erfassen"),
                           QStringLiteral("Die Kunden konnten nicht gelesen werden"),
                           [&] { customers = store::current().list_customers(); })) {
        return;
    }
    if (customers.empty()) {
        prompts::information(this, QStringLiteral("Sitzung erfassen"),
                             QStringLiteral("Lege zuerst einen Kunden an; eine Sitzung gehört "
                                            "immer zu einem Kunden."));
        return;
    }
    const QVariant chosen = customer->currentData();
    SessionDialog dialog(this, customers,
                         chosen.isValid() ? std::optional<db::Id>(chosen.value<qint64>())
                                          : std::nullopt);
    if (dialog.exec() == QDialog::Accepted) {
        emit notice(QStringLiteral("Sitzung erfasst"));
        refresh();
    }
}

void ReportsPage::_menu(const QPoint& position) {
    const int row = table->rowAt(position.y());
    // Every entry of the menu changes a session.
    if (row < 0 || !changes_) {
        return;
    }
    // The menu acts on the selection; a row outside it becomes the selection first.
    if (!table->selectionModel()->isRowSelected(row, {})) {
        table->selectRow(row);
    }
    const db::Session& session = rows().at(static_cast<std::size_t>(row));
    const bool invoiced = session.invoiced_at.has_value();
    const db::Id sid = session.id;
    const QString locked = _why_locked(row);
    QMenu menu(this);
    menu.setToolTipsVisible(true);
    QAction* edit_session = menu.addAction(QStringLiteral("Sitzung bearbeiten …"));
    QAction* edit = menu.addAction(QStringLiteral("Notiz bearbeiten"));
    QAction* remove = menu.addAction(QStringLiteral("Sitzung löschen"));
    const auto lock = [](QAction* action, bool locked_out, const QString& why) {
        action->setEnabled(!locked_out);
        if (locked_out) {
            action->setToolTip(why);
        }
    };
    lock(edit_session, !locked.isEmpty(), locked);
    lock(edit, invoiced, QStringLiteral("Verrechnet – zuerst die Markierung entfernen"));
    lock(remove, _deletable_selected().empty(), locked);
    const QAction* assign =
        session.customer_id ? nullptr : menu.addAction(QStringLiteral("Kunde zuordnen …"));
    menu.addSeparator();
    const QAction* mark = menu.addAction(QStringLiteral("Als verrechnet markieren"));
    const QAction* unmark = menu.addAction(QStringLiteral("Markierung entfernen"));
    const QAction* chosen = menu.exec(table->viewport()->mapToGlobal(position));
    if (chosen == edit_session) {
        _edit_session(row);
    } else if (chosen == edit) {
        _edit_note(row);
    } else if (chosen == remove) {
        _delete_selected();
    } else if (assign != nullptr && chosen == assign) {
        if (assign_customer(this, sid)) {
            refresh();
        }
    } else if (chosen == mark || chosen == unmark) {
        _mark_selected(chosen == mark);
    }
}

void ReportsPage::_fit_text_columns() {
    const int name_column = model->customer_column();
    const int note_column = model->columnCount() - 1;
    const std::array<int, 3> texts{name_column, name_column + 1, note_column};
    QHeaderView* header = table->horizontalHeader();
    int fixed = 0;
    for (int column = 0; column < model->columnCount(); ++column) {
        if (std::find(texts.begin(), texts.end(), column) == texts.end()) {
            fixed += header->sectionSize(column);
        }
    }
    // The customer, the connection and the note share the room the other columns leave: each as
    // wide as its contents when there is room, else at least its heading (the customer a few
    // letters more) and the rest by what each would need beyond that; longer texts end in "…".
    const int room = table->viewport()->width() - fixed;
    std::array<int, 3> wanted{};
    std::array<int, 3> least{};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        sampled_columns::fit(*table, texts[i]);
        least[i] = header->sectionSizeHint(texts[i]);
        wanted[i] = std::max(header->sectionSize(texts[i]), least[i]);
    }
    least[0] = std::max(least[0], table->fontMetrics().averageCharWidth() * CUSTOMER_MIN_CHARS);
    const int wanted_sum = wanted[0] + wanted[1] + wanted[2];
    const int least_sum = least[0] + least[1] + least[2];
    for (std::size_t i = 0; i < texts.size(); ++i) {
        int width = wanted[i];
        if (wanted_sum > room) {
            width = least[i];
            if (room > least_sum && wanted_sum > least_sum) {
                width += static_cast<int>(static_cast<qint64>(room - least_sum) *
                                          (wanted[i] - least[i]) / (wanted_sum - least_sum));
            }
        }
        header->resizeSection(texts[i], width);
    }
}

bool ReportsPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == table->viewport() && event->type() == QEvent::Resize) {
        _fit_text_columns();
    }
    if (watched == table && event->type() == QEvent::ContextMenu &&
        static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
        // The mouse's menu opens at the pointer; the keyboard's at the current row.
        const QModelIndex current = table->currentIndex();
        if (current.isValid()) {
            _menu(table->visualRect(current).center());
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

std::vector<db::Id> ReportsPage::_deletable_selected() const {
    std::vector<db::Id> ids;
    for (const QModelIndex& index : table->selectionModel()->selectedRows()) {
        const db::Session& session = rows().at(static_cast<std::size_t>(index.row()));
        if (!session.invoiced_at && sessions_.session_id() != session.id) {
            ids.push_back(session.id);
        }
    }
    return ids;
}

void ReportsPage::_delete_selected() {
    const std::vector<db::Id> ids = _deletable_selected();
    const auto count = static_cast<qsizetype>(ids.size());
    if (count == 0) {
        return;
    }
    QString question = count == 1 ? QStringLiteral("1 Sitzung löschen?")
                                  : QStringLiteral("%1 Sitzungen löschen?").arg(count);
    if (const qsizetype kept = table->selectionModel()->selectedRows().size() - count; kept > 0) {
        question += kept == 1 ? QStringLiteral("\n\nEine gewählte Sitzung bleibt: Sie ist "
                                               "verrechnet oder läuft noch.")
                              : QStringLiteral("\n\n%1 gewählte Sitzungen bleiben: Sie sind "
                                               "verrechnet oder laufen noch.")
                                    .arg(kept);
    }
    if (!prompts::confirm_destructive(this, QStringLiteral("Sitzung löschen"), question)) {
        return;
    }
    if (app::run_reported(this, QStringLiteral("Sitzung löschen"),
                          QStringLiteral("Die Sitzungen konnten nicht gelöscht werden, es wurde "
                                         "keine gelöscht"),
                          [&] { store::current().delete_sessions(ids); })) {
        emit notice(count == 1 ? QStringLiteral("Sitzung gelöscht")
                               : QStringLiteral("%1 Sitzungen gelöscht").arg(count));
    }
    refresh();
}

std::vector<db::Id> ReportsPage::_selected_ids() const {
    QModelIndexList selected = table->selectionModel()->selectedRows();
    std::sort(selected.begin(), selected.end());
    std::vector<db::Id> ids;
    for (const QModelIndex& index : selected) {
        ids.push_back(rows().at(static_cast<std::size_t>(index.row())).id);
    }
    return ids;
}

void ReportsPage::_mark_selected(bool invoiced) {
    const std::vector<db::Id> ids = _selected_ids();
    app::run_reported(this, QStringLiteral("Verrechnet"),
                      QStringLiteral("Die Markierung konnte nicht gespeichert werden"),
                      [&] { store::current().set_invoiced(ids, invoiced); });
    refresh();
}

QString ReportsPage::_filename(std::string_view prefix, std::string_view extension) const {
    const QVariant chosen = customer->currentData();
    return to_qstring(reports::proposed_file_name(
        prefix, chosen.isValid() ? std::optional(to_utf8(customer->currentText())) : std::nullopt,
        iso_date(date_from), iso_date(date_to), extension));
}

void ReportsPage::export_csv() {
    if (!_bring_up_to_date()) {
        return;
    }
    const QString path =
        file_dialogs::save_file(this, last_folders::REPORTS, QStringLiteral("Rapport speichern"),
                                _filename("Rapport", "csv"), QStringLiteral("CSV (*.csv)"));
    if (path.isEmpty()) {
        return;
    }
    if (app::run_reported(this, QStringLiteral("Rapport speichern"),
                          QStringLiteral("Der Rapport konnte nicht gespeichert werden"), [&] {
                              const BusyCursor busy;
                              reports::export_sessions_csv(model->report(), to_path(path), team_);
                          })) {
        emit notice(QStringLiteral("Rapport gespeichert"));
    }
}

void ReportsPage::export_pdf() {
    if (!_bring_up_to_date()) {
        return;
    }
    const QString path =
        file_dialogs::save_file(this, last_folders::REPORTS, QStringLiteral("PDF speichern"),
                                _filename("Rapport", "pdf"), QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty()) {
        return;
    }
    const QVariant chosen = customer->currentData();
    const app::PagedTable document = app::report_document(
        model->report(), date_from->date(), date_to->date(),
        chosen.isValid() ? std::optional<QString>(customer->currentText()) : std::nullopt, team_);
    if (!app::run_reported(this, QStringLiteral("PDF speichern"),
                           QStringLiteral("Das PDF konnte nicht gespeichert werden"), [&] {
                               const BusyCursor busy;
                               app::write_pdf(document, path);
                           })) {
        return;
    }
    emit notice(QStringLiteral("PDF gespeichert"));
    app::run_reported(this, QStringLiteral("PDF öffnen"),
                      QStringLiteral("Das PDF ist gespeichert, konnte aber nicht geöffnet werden"),
                      [&] { platform::shell_open(to_utf8(QDir::toNativeSeparators(path))); });
}

void ReportsPage::export_invoice() {
    if (!_bring_up_to_date()) {
        return;
    }
    const reports::Invoice invoice = reports::invoice(rows(), billing::load(settings::store()));
    const app::InvoiceScope scope{date_from->date(), date_to->date(),
                                  customer->currentData().isValid()
                                      ? std::optional<QString>(customer->currentText())
                                      : std::nullopt,
                                  _filename("abrechnung", "pdf")};
    if (app::export_invoice(this, invoice, scope,
                            [this] { emit notice(QStringLiteral("Abrechnung gespeichert")); })) {
        refresh();
    }
}

void ReportsPage::create_invoice() {
    const QVariant chosen = customer->currentData();
    if (!chosen.isValid() || chosen == WITHOUT_CUSTOMER) {
        prompts::information(this, QStringLiteral("Rechnung erstellen"),
                             QStringLiteral("Wähle zuerst den Kunden, dem die Rechnung gilt."));
        return;
    }
    if (!_bring_up_to_date()) {
        return;
    }
    const app::InvoiceRequest request{chosen.value<qint64>(), customer->currentText(),
                                      date_from->date(), date_to->date()};
    if (const std::optional<db::Invoice> made = app::make_invoice(this, request, rows())) {
        emit notice(QStringLiteral("Rechnung %1 erstellt").arg(to_qstring(made->number)));
    }
    refresh();
}
