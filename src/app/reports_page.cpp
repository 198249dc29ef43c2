#include "app/reports_page.h"

#include "app/date_ranges.h"
#include "app/main_window.h"
#include "app/prompts.h"
#include "app/qt_text.h"
#include "app/report_pdf.h"
#include "app/report_rows.h"
#include "app/reported_action.h"
#include "app/time_stamps.h"
#include "core/constants.h"
#include "core/db/csv.h"
#include "core/db/customers.h"
#include "core/db/sessions.h"
#include "platform/platform.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <optional>

namespace {

std::string iso_date(const QDateEdit* edit) {
    return to_utf8(edit->date().toString(Qt::ISODate));
}

QTableWidgetItem* cell(const QString& text) {
    return new QTableWidgetItem(text);
}

// The busy cursor while an export runs on the GUI thread; a large PDF takes seconds.
class BusyCursor {
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

QDateEdit* date_editor(QDate date) {
    auto* edit = new QDateEdit(date);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(app::date_format());
    return edit;
}
} // namespace

ReportsPage::ReportsPage(MainWindow* window) : main(window) {
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Rapporte"));
    title->setObjectName("pageTitle");
    layout->addWidget(title);

    auto* bar = new QHBoxLayout;
    auto* quick = new QComboBox;
    quick->addItems(app::quick_range_names());
    connect(quick, &QComboBox::activated, this, &ReportsPage::_quick);
    const app::DateRange start = app::quick_range(0, QDate::currentDate());
    date_from = date_editor(start.from);
    date_to = date_editor(start.to);
    connect(date_from, &QDateEdit::dateChanged, this, &ReportsPage::refresh);
    connect(date_to, &QDateEdit::dateChanged, this, &ReportsPage::refresh);
    customer = new QComboBox;
    connect(customer, &QComboBox::currentIndexChanged, this, &ReportsPage::refresh);
    auto* csv = new QPushButton(QStringLiteral("CSV exportieren"));
    connect(csv, &QPushButton::clicked, this, &ReportsPage::export_csv);
    auto* pdf = new QPushButton(QStringLiteral("PDF-Rapport"));
    pdf->setObjectName("primary");
    connect(pdf, &QPushButton::clicked, this, &ReportsPage::export_pdf);
    bar->addWidget(quick);
    bar->addWidget(new QLabel(QStringLiteral("von")));
    bar->addWidget(date_from);
    bar->addWidget(new QLabel(QStringLiteral("bis")));
    bar->addWidget(date_to);
    bar->addWidget(customer);
    bar->addStretch();
    bar->addWidget(csv);
    bar->addWidget(pdf);
    layout->addLayout(bar);

    table = new QTableWidget(0, 6);
    table->setHorizontalHeaderLabels({QStringLiteral("Datum"), QStringLiteral("Start"),
                                      QStringLiteral("Minuten"), QStringLiteral("Kunde"),
                                      QStringLiteral("Verbindung"),
                                      QStringLiteral("Notiz (Doppelklick)")});
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->hide();
    table->setAlternatingRowColors(true);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(table, &QTableWidget::cellDoubleClicked, this, &ReportsPage::_edit_row);
    connect(table, &QTableWidget::customContextMenuRequested, this, &ReportsPage::_menu);
    layout->addWidget(table, 1);

    total = new QLabel;
    total->setObjectName("sectionTitle");
    layout->addWidget(total);
}

void ReportsPage::showEvent(QShowEvent* event) {
    reload_customers();
    refresh();
    QWidget::showEvent(event);
}

void ReportsPage::reload_customers() {
    const QVariant remembered = customer->currentData();
    std::vector<db::Customer> customers;
    const bool read = app::run_reported(this, QStringLiteral("Rapporte"),
                                        QStringLiteral("Die Kunden konnten nicht gelesen werden"),
                                        [&] { customers = db::list_customers(); });
    const QSignalBlocker blocker(customer);
    customer->clear();
    customer->addItem(QStringLiteral("Alle Kunden"));
    if (!read) {
        return;
    }
    for (const db::Customer& entry : customers) {
        customer->addItem(to_qstring(entry.name), QVariant::fromValue<qint64>(entry.id));
    }
    const int index = remembered.isValid() ? customer->findData(remembered) : 0;
    customer->setCurrentIndex(index < 0 ? 0 : index);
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
    const std::optional<db::Id> cid =
        chosen.isValid() ? std::optional<db::Id>(chosen.value<qint64>()) : std::nullopt;
    std::vector<db::Session> sessions;
    const bool read = app::run_reported(
        this, QStringLiteral("Rapporte"),
        QStringLiteral("Die Sitzungen konnten nicht gelesen werden"),
        [&] { sessions = db::list_sessions(iso_date(date_from), iso_date(date_to), cid); });
    rows = read ? std::move(sessions) : std::vector<db::Session>();

    table->setUpdatesEnabled(false);
    table->clearContents();
    table->setRowCount(static_cast<int>(rows.size()));
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const db::Session& session = rows[static_cast<std::size_t>(i)];
        table->setItem(i, 0, cell(app::start_date(session)));
        table->setItem(i, 1, cell(app::start_time(session)));
        table->setItem(
            i, 2, cell(session.ended ? QString::number(session.minutes) : QStringLiteral("läuft")));
        table->setItem(i, 3, cell(to_qstring(session.customer)));
        table->setItem(i, 4, cell(to_qstring(constants::type_label(session.conn_type))));
        table->setItem(i, 5, cell(to_qstring(session.note)));
    }
    table->resizeColumnsToContents();
    table->setUpdatesEnabled(true);

    const app::Totals sum = app::totals(rows);
    total->setText(QStringLiteral("Total: %1 Sitzungen · %2")
                       .arg(sum.sessions)
                       .arg(app::format_duration(sum.minutes)));
}

void ReportsPage::_edit_row(int row, int /*column*/) {
    const db::Session session = rows.at(static_cast<std::size_t>(row));
    const std::optional<QString> note = prompts::get_text(
        this, QStringLiteral("Notiz"),
        QStringLiteral("Was wurde bei %1 gemacht?").arg(to_qstring(session.customer)),
        to_qstring(session.note));
    if (!note) {
        return;
    }
    app::run_reported(this, QStringLiteral("Notiz"),
                      QStringLiteral("Die Notiz konnte nicht gespeichert werden"),
                      [&] { db::update_session_note(session.id, to_utf8(note->trimmed())); });
    refresh();
}

void ReportsPage::_menu(const QPoint& position) {
    const int row = table->rowAt(position.y());
    if (row < 0) {
        return;
    }
    QMenu menu(this);
    const QAction* edit = menu.addAction(QStringLiteral("Notiz bearbeiten"));
    const QAction* remove = menu.addAction(QStringLiteral("Sitzung löschen"));
    const QAction* chosen = menu.exec(table->viewport()->mapToGlobal(position));
    if (chosen == edit) {
        _edit_row(row, 0);
    } else if (chosen == remove) {
        _delete_row(row);
    }
}

void ReportsPage::_delete_row(int row) {
    const db::Id sid = rows.at(static_cast<std::size_t>(row)).id;
    app::run_reported(this, QStringLiteral("Sitzung löschen"),
                      QStringLiteral("Die Sitzung konnte nicht gelöscht werden"),
                      [&] { db::delete_session(sid); });
    refresh();
}

QString ReportsPage::_filename(const QString& extension) const {
    return QStringLiteral("Rapport_%1_%2.%3")
        .arg(date_from->date().toString(Qt::ISODate), date_to->date().toString(Qt::ISODate),
             extension);
}

void ReportsPage::export_csv() {
    const QString path =
        prompts::save_file(this, QStringLiteral("Rapport speichern"),
                           _filename(QStringLiteral("csv")), QStringLiteral("CSV (*.csv)"));
    if (path.isEmpty()) {
        return;
    }
    if (app::run_reported(this, QStringLiteral("Rapport speichern"),
                          QStringLiteral("Der Rapport konnte nicht gespeichert werden"), [&] {
                              const BusyCursor busy;
                              db::export_sessions_csv(rows, to_path(path));
                          })) {
        main->toast(QStringLiteral("Rapport gespeichert"));
    }
}

void ReportsPage::export_pdf() {
    const QString path =
        prompts::save_file(this, QStringLiteral("PDF speichern"), _filename(QStringLiteral("pdf")),
                           QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty()) {
        return;
    }
    const QVariant chosen = customer->currentData();
    const QString html = app::report_html(
        rows, date_from->date(), date_to->date(),
        chosen.isValid() ? std::optional<QString>(customer->currentText()) : std::nullopt);
    if (!app::run_reported(this, QStringLiteral("PDF speichern"),
                           QStringLiteral("Das PDF konnte nicht gespeichert werden"), [&] {
                               const BusyCursor busy;
                               app::write_report_pdf(html, path);
                           })) {
        return;
    }
    main->toast(QStringLiteral("PDF gespeichert"));
    app::run_reported(this, QStringLiteral("PDF öffnen"),
                      QStringLiteral("Das PDF ist gespeichert, konnte aber nicht geöffnet werden"),
                      [&] { platform::shell_open(to_utf8(QDir::toNativeSeparators(path))); });
}
