// The anchor of the window benchmarks: what plain Qt allows for the customers page's work, a
// window with a search field, a list widget of uniform item sizes filled from the same customer
// query and a count label.
#pragma once

#include "core/db/customers.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>

class AnchorWindow : public QWidget {
public:
    AnchorWindow() {
        resize(1180, 740);
        auto* layout = new QVBoxLayout(this);
        search = new QLineEdit;
        list = new QListWidget;
        list->setUniformItemSizes(true);
        count = new QLabel;
        layout->addWidget(search);
        layout->addWidget(list, 1);
        layout->addWidget(count);
        QObject::connect(search, &QLineEdit::textChanged, search, [this] { fill(); });
        fill();
    }

    // The customers of the search text, as the customers page queries them, one item each.
    void fill() {
        const std::vector<db::Customer> customers =
            db::list_customers(search->text().trimmed().toStdString());
        const int total = db::count_customers();
        list->clear();
        for (const db::Customer& customer : customers) {
            list->addItem(QString::fromStdString(customer.name + "  –  " + customer.company + "\n" +
                                                 customer.conn_summary.value_or("")));
        }
        count->setText(QStringLiteral("%1 von %2 Kunden").arg(customers.size()).arg(total));
    }

    QLineEdit* search = nullptr;
    QListWidget* list = nullptr;
    QLabel* count = nullptr;
};
