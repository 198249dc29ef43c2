// The reports page: the sessions of a date range, of all customers or of one, with their total
// time and, once a rate is set, billable time and amount; sessions are corrected, typed in,
// deleted or marked as invoiced here, and the list saved as CSV or PDF.
#pragma once

#include "core/billing_settings.h"
#include "core/db/records.h"

#include <QWidget>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QTableView;
class SessionTableModel;
class SessionTimerBar;

class ReportsPage : public QWidget {
    Q_OBJECT

public:
    // The timer bar tells which session runs: that one is only read here, its note aside.
    explicit ReportsPage(const SessionTimerBar& sessions, QWidget* parent = nullptr);

    // Rebuilds the customer filter, keeping the chosen customer while it exists; no refresh.
    void reload_customers();
    // Lists the sessions of the range and the chosen customer, with the totals.
    void refresh();
    // Records a session typed in by hand, for the chosen customer or another.
    void record_session();
    void export_csv();
    void export_pdf();
    // Saves the shown sessions that are ended and not yet invoiced as invoice PDF and, beside
    // it, as invoice CSV, then offers to mark them as invoiced. Without a rate for one of them
    // nothing is written.
    void export_invoice();
    // Makes the invoice of the chosen customer's open sessions in the range, after a question.
    void create_invoice();
    // Loads anew what changed in the data since, while the page is shown; a page not shown
    // does so when it is shown next.
    void data_changed();

    QDateEdit* date_from = nullptr;
    QDateEdit* date_to = nullptr;
    QComboBox* customer = nullptr;
    // A team's filter by technician: "Alle" and each technician of the range's sessions; hidden
    // outside a team.
    QComboBox* technician = nullptr;
    QTableView* table = nullptr;
    SessionTableModel* model = nullptr;
    QCheckBox* open_only = nullptr;
    QLabel* total = nullptr;
    // The billable time and amount under the total; shown only while a rate is set.
    QLabel* billing_total = nullptr;
    // The sessions shown, newest first; row i of the table shows rows()[i].
    const std::vector<db::Session>& rows() const;

signals:
    // A short message for the status bar.
    void notice(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;
    // The Menu key (or Shift+F10) on the table opens the context menu of the current row.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _quick(int index);
    // Offers the technicians of the sessions read, keeping the choice while one is among them.
    void _offer_technicians(const std::vector<db::Session>& sessions);
    // Shares the room the other columns leave between the customer, connection and note columns.
    void _fit_text_columns();
    // A double-click: the session's dialog, or its note while it runs; an invoiced one says
    // why it stays as it is.
    void _edit_row(int row, int column);
    void _edit_note(int row);
    void _edit_session(int row);
    // Why the session of this row cannot be changed nor deleted; empty when it can.
    QString _why_locked(int row) const;
    void _menu(const QPoint& position);
    // The selected sessions that can be deleted: neither invoiced nor running.
    std::vector<db::Id> _deletable_selected() const;
    // Deletes them after one question.
    void _delete_selected();
    // The sessions of the selected rows, in table order.
    std::vector<db::Id> _selected_ids() const;
    void _mark_selected(bool invoiced);
    // "{prefix}_{customer or alle}_{range}.{extension}" for the save dialogs.
    QString _filename(std::string_view prefix, std::string_view extension) const;
    // Lists the sessions anew when the data or the billing settings changed since the last
    // load, so that what is shown and exported is what is stored; false when they could not
    // be read (the box has said why).
    bool _bring_up_to_date();
    // Both lists anew where the data or the billing settings changed since they were loaded.
    void _catch_up();

    const SessionTimerBar& sessions_;
    // The data store is a team's: sessions have technicians.
    const bool team_;
    // The login may change data: sessions are recorded, edited, deleted, marked and invoiced.
    const bool changes_;
    // The data store's change count at the last successful load; nothing before the first.
    std::optional<std::uint64_t> customers_loaded_at_;
    std::optional<std::uint64_t> rows_loaded_at_;
    // The billing settings the shown amounts were worked out with.
    billing::Settings rows_billed_with_;
};
