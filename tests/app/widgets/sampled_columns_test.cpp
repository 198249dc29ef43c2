// Column widths from the heading and the first rows of a table.
#include "app/widgets/sampled_columns.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

class SampledColumnsTest : public QObject {
    Q_OBJECT

private slots:
    // A long text among the first rows widens its column, one further down does not, and a
    // column of short cells keeps the width of its heading.
    void widthsComeFromTheHeadingAndTheFirstRows() {
        QStandardItemModel model(300, 2);
        model.setHorizontalHeaderLabels(
            {QStringLiteral("Kunde"), QStringLiteral("Eine lange Überschrift der Spalte")});
        for (int row = 0; row < model.rowCount(); ++row) {
            model.setItem(row, 0, new QStandardItem(QStringLiteral("Aare")));
            model.setItem(row, 1, new QStandardItem(QStringLiteral("x")));
        }
        const QString sampled(40, QLatin1Char('m'));
        const QString beyond(120, QLatin1Char('m'));
        model.item(150, 0)->setText(sampled);
        model.item(250, 0)->setText(beyond);
        QTableView table;
        table.setModel(&model);

        sampled_columns::fit_all(table);

        const QHeaderView* header = table.horizontalHeader();
        const int sampled_width =
            table.sizeHintForIndex(model.index(150, 0)).width() + (table.showGrid() ? 1 : 0);
        QCOMPARE(header->sectionSize(0), sampled_width);
        QVERIFY(header->sectionSize(0) < table.sizeHintForIndex(model.index(250, 0)).width());
        QCOMPARE(header->sectionSize(1), header->sectionSizeHint(1));

        // All rows are read when asked for them, as resizeColumnToContents does.
        sampled_columns::fit(table, 0, model.rowCount());
        const int every_row = header->sectionSize(0);
        table.resizeColumnToContents(0);
        QCOMPARE(every_row, header->sectionSize(0));
    }
};

QTEST_MAIN(SampledColumnsTest)
#include "sampled_columns_test.moc"
