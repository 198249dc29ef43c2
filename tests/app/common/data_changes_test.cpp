// The bridge from the data store's change hook to one Qt signal.
#include "app/common/data_changes.h"
#include "core/db/customers.h"
#include "core/db/database.h"
#include "support/db_data.h"
#include "support/temp_data_dir.h"

#include <QSignalSpy>
#include <QtTest>
#include <memory>

class DataChangesTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        temp_ = std::make_unique<testing_support::TempDataDir>();
        db::init();
    }
    void cleanup() { temp_.reset(); }

    void manyChangesMakeOneSignalOnceTheEventLoopRuns() {
        DataChanges changes;
        const QSignalSpy changed(&changes, &DataChanges::changed);
        const db::Id cid = db::save_customer(testing_support::customer_named("Aare AG"));
        db::set_favorite(cid, true);
        QCOMPARE(changed.size(), 0);
        QCoreApplication::processEvents();
        QCOMPARE(changed.size(), 1);

        // Reads change nothing; the next change makes the next signal.
        db::list_customers();
        QCoreApplication::processEvents();
        QCOMPARE(changed.size(), 1);
        db::delete_customer(cid);
        QCoreApplication::processEvents();
        QCOMPARE(changed.size(), 2);
    }

    void theNewestBridgeHearsAlone() {
        DataChanges first;
        const QSignalSpy first_changed(&first, &DataChanges::changed);
        {
            DataChanges second;
            const QSignalSpy second_changed(&second, &DataChanges::changed);
            db::save_customer(testing_support::customer_named("Aare AG"));
            QCoreApplication::processEvents();
            QCOMPARE(second_changed.size(), 1);
        }
        // Its end takes the hook along: nothing calls a bridge that is gone.
        db::save_customer(testing_support::customer_named("Bern AG"));
        QCoreApplication::processEvents();
        QCOMPARE(first_changed.size(), 0);
    }

private:
    std::unique_ptr<testing_support::TempDataDir> temp_;
};

QTEST_MAIN(DataChangesTest)
#include "data_changes_test.moc"
