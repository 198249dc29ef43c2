// The year on the reports page as a whole process: the page alone with the program's style
// sheet, its range set to the year 2025 before it is first shown (the customer choice loaded,
// the sessions listed, billed and sized), ended after the table's first paint.
// Usage: APPDATA=FOLDER report_year_first_paint (a folder that make_large_db has filled).
#include "app/reports/reports_page.h"
#include "app/sessions/session_timer_bar.h"
#include "core/db/database.h"
#include "first_paint_exit.h"
#include "program_style.h"

#include <QApplication>
#include <QDateEdit>
#include <QTableView>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    FirstPaintExit::install<QTableView>();
    load_program_style(app);
    db::init();
    // No session runs: the page only asks the bar which one is running.
    const SessionTimerBar sessions;
    ReportsPage page(sessions);
    {
        // The range is set before the first show, which loads it once.
        const QSignalBlocker from(page.date_from);
        const QSignalBlocker to(page.date_to);
        page.date_from->setDate(QDate(2025, 1, 1));
        page.date_to->setDate(QDate(2025, 12, 31));
    }
    page.resize(1180, 740);
    page.show();
    return QApplication::exec();
}
