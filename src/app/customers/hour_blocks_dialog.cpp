#include "app/customers/hour_blocks_dialog.h"

#include "app/common/block_balance.h"
#include "app/common/change_rights.h"
#include "app/common/dialog_helpers.h"
#include "app/common/prompts.h"
#include "app/common/qt_text.h"
#include "app/common/reported_action.h"
#include "app/common/time_stamps.h"
#include "app/customers/hour_block_form.h"
#include "core/billing.h"
#include "core/db/hour_blocks.h"
#include "core/hour_blocks.h"
#include "core/reports/report.h"
#include "core/store/data_store.h"

#include <QDate>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
const QStringList COLUMNS = {QStringLiteral("Stunden"), QStringLiteral("Ab"), QStringLiteral("Bis"),
                             QStringLiteral("Preis"), QStringLiteral("Übrig")};

QString day_shown(const std::string& day) {
    return QDate::fromString(to_qstring(day), Qt::ISODate).toString(app::date_format());
}

// "3 h 15 min", and whether the block is over: what is left of it no longer counts.
QString left_shown(const db::HourBlock& block, std::int64_t left, const std::string& today) {
    const QString shown = to_qstring(reports::duration_text(left));
    return block.end && *block.end < today ? shown + QStringLiteral(" (abgelaufen)") : shown;
}
} // namespace

HourBlocksDialog::HourBlocksDialog(QWidget* parent, db::Id customer_id,
                                   const QString& customer_name)
    : QDialog(parent), customer_id_(customer_id) {
    setWindowTitle(QStringLiteral("Kontingent – %1").arg(customer_name));
    auto* layout = new QVBoxLayout(this);
    table = new QTableWidget(0, static_cast<int>(COLUMNS.size()));
    table->setHorizontalHeaderLabels(COLUMNS);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    // A login that may not change data sees the blocks only.
    const bool changes = app::may_change();
    if (changes) {
        connect(table, &QTableWidget::cellDoubleClicked, this, &HourBlocksDialog::edit_block);
    }
    layout->addWidget(table);

    const dialogs::ListActions actions = dialogs::add_list_actions(this, layout, changes);
    edit_button = actions.edit;
    delete_button = actions.remove;
    connect(actions.add, &QPushButton::clicked, this, &HourBlocksDialog::add_block);
    connect(edit_button, &QPushButton::clicked, this, &HourBlocksDialog::edit_block);
    connect(delete_button, &QPushButton::clicked, this, &HourBlocksDialog::delete_block);

    connect(table, &QTableWidget::itemSelectionChanged, this, [this] {
        edit_button->setEnabled(_selected().has_value());
        delete_button->setEnabled(_selected().has_value());
    });
    resize(560, 300);
    _reload();
}

bool HourBlocksDialog::_reported(const QString& what, const std::function<void()>& action) {
    return app::run_reported(this, QStringLiteral("Kontingent"), what, action);
}

void HourBlocksDialog::_reload() {
    std::optional<reports::BlockAccount> account;
    if (!_reported(QStringLiteral("Das Kontingent konnte nicht gelesen werden"),
                   [&] { account = app::read_block_account(customer_id_); })) {
        account.reset();
    }
    blocks_ = account ? account->blocks : std::vector<db::HourBlock>();
    const std::vector<std::int64_t> balances =
        account ? hour_blocks::draw_down(account->blocks, account->calls).balances
                : std::vector<std::int64_t>();
    const std::string today = app::today_text();
    table->setRowCount(static_cast<int>(blocks_.size()));
    for (std::size_t row = 0; row < blocks_.size(); ++row) {
        const db::HourBlock& block = blocks_[row];
        const QString cells[] = {
            to_qstring(hour_blocks::hours_text(block.minutes)),
            day_shown(block.start),
            block.end ? day_shown(*block.end) : QStringLiteral("offen"),
            to_qstring(billing::format_amount(block.price_cents)),
            left_shown(block, balances[row], today),
        };
        for (int column = 0; column < static_cast<int>(COLUMNS.size()); ++column) {
            table->setItem(static_cast<int>(row), column, new QTableWidgetItem(cells[column]));
        }
    }
    table->clearSelection();
    edit_button->setEnabled(false);
    delete_button->setEnabled(false);
}

std::optional<db::HourBlock> HourBlocksDialog::_selected() const {
    const QList<QTableWidgetItem*> chosen = table->selectedItems();
    if (chosen.isEmpty()) {
        return std::nullopt;
    }
    const int row = chosen.front()->row();
    return row < static_cast<int>(blocks_.size()) ? std::optional(blocks_[row]) : std::nullopt;
}

void HourBlocksDialog::add_block() {
    HourBlockForm form(this);
    if (form.exec() != QDialog::Accepted) {
        return;
    }
    _reported(QStringLiteral("Das Kontingent konnte nicht gespeichert werden"),
              [&] { store::current().save_hour_block(customer_id_, form.values()); });
    _reload();
}

void HourBlocksDialog::edit_block() {
    const std::optional<db::HourBlock> block = _selected();
    if (!block) {
        return;
    }
    HourBlockForm form(this, block);
    if (form.exec() != QDialog::Accepted) {
        return;
    }
    _reported(QStringLiteral("Das Kontingent konnte nicht gespeichert werden"),
              [&] { store::current().save_hour_block(customer_id_, form.values(), block->id); });
    _reload();
}

void HourBlocksDialog::delete_block() {
    const std::optional<db::HourBlock> block = _selected();
    if (!block ||
        !prompts::confirm_destructive(
            this, QStringLiteral("Kontingent löschen"),
            QStringLiteral("Das Kontingent von %1 Stunden ab %2 löschen? Die Sitzungen bleiben; "
                           "was es deckte, wird danach zum Stundensatz verrechnet.")
                .arg(to_qstring(hour_blocks::hours_text(block->minutes)),
                     day_shown(block->start)))) {
        return;
    }
    _reported(QStringLiteral("Das Kontingent konnte nicht gelöscht werden"),
              [&] { store::current().delete_hour_block(block->id); });
    _reload();
}
