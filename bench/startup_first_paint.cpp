// The program itself (its main.cpp is built into this one), ended after the first paint of the
// customer list: every step of a start up to it is timed, the data folder's lock and the schema;
// on the day's first start the database check and backup run beside it from the start on.
// Usage: APPDATA=FOLDER startup_first_paint (a folder that make_large_db has filled).
#include "first_paint_exit.h"

#include <QListView>

namespace {
void end_at_first_paint() {
    FirstPaintExit::install<QListView>();
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(end_at_first_paint)
