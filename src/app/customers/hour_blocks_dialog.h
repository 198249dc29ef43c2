// A customer's prepaid hour blocks: the list with what is left of each, and adding, editing and
// deleting them. Every change is stored at once.
#pragma once

#include "core/db/records.h"

#include <QDialog>
#include <functional>
#include <optional>
#include <vector>

class QPushButton;
class QTableWidget;

class HourBlocksDialog : public QDialog {
    Q_OBJECT

public:
    HourBlocksDialog(QWidget* parent, db::Id customer_id, const QString& customer_name);

    void add_block();
    // The selected block.
    void edit_block();
    void delete_block();

    QTableWidget* table = nullptr;
    QPushButton* edit_button = nullptr;
    QPushButton* delete_button = nullptr;

private:
    // Reads the blocks and their balances anew; an empty list when the read fails.
    void _reload();
    std::optional<db::HourBlock> _selected() const;
    bool _reported(const QString& what, const std::function<void()>& action);

    db::Id customer_id_ = 0;
    std::vector<db::HourBlock> blocks_;
};
