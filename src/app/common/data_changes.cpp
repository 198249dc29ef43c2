#include "app/common/data_changes.h"

#include "core/db/change_count.h"

#include <QApplication>
#include <QTimer>

namespace {
// The bridge that holds the core's one hook.
DataChanges* hooked = nullptr;
// How often a change heard under an open dialog looks whether it has closed.
constexpr int DIALOG_CHECK_MS = 200;
} // namespace

DataChanges::DataChanges(QObject* parent) : QObject(parent) {
    hooked = this;
    db::set_change_hook([this] { _heard(); });
}

DataChanges::~DataChanges() {
    if (hooked == this) {
        hooked = nullptr;
        db::set_change_hook({});
    }
}

void DataChanges::_heard() {
    if (pending_.exchange(true)) {
        return;
    }
    QMetaObject::invokeMethod(this, &DataChanges::_deliver, Qt::QueuedConnection);
}

void DataChanges::_deliver() {
    // The windows reload only once no dialog is open: what it shows, and the action that
    // opened it, stay as they were.
    if (QApplication::activeModalWidget()) {
        QTimer::singleShot(DIALOG_CHECK_MS, this, &DataChanges::_deliver);
        return;
    }
    pending_ = false;
    emit changed();
}
