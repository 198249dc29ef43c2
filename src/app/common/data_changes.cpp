#include "app/common/data_changes.h"

#include "core/db/change_count.h"

namespace {
// The bridge that the core's one hook calls.
DataChanges* hooked = nullptr;
} // namespace

DataChanges::DataChanges(QObject* parent) : QObject(parent) {
    hooked = this;
    db::set_change_hook([] {
        if (hooked) {
            hooked->_heard();
        }
    });
}

DataChanges::~DataChanges() {
    if (hooked == this) {
        hooked = nullptr;
        db::set_change_hook({});
    }
}

void DataChanges::_heard() {
    if (pending_) {
        return;
    }
    pending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            pending_ = false;
            emit changed();
        },
        Qt::QueuedConnection);
}
