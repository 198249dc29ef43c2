#include "app/sessions/others_running.h"

#include "app/common/qt_text.h"
#include "app/common/time_stamps.h"
#include "core/store/data_store.h"

#include <QStringList>
#include <exception>

namespace app {

QString others_running_text(const std::vector<db::Session>& running, db::Id customer) {
    QStringList whom;
    for (const db::Session& session : running) {
        if (session.customer_id != customer) {
            continue;
        }
        const std::optional<QDateTime> started = read_stamp(session.started);
        whom << QStringLiteral("%1 seit %2")
                    .arg(to_qstring(session.technician),
                         started ? started->toString(time_format()) : stamp_text(session.started));
    }
    return whom.isEmpty() ? QString() : QStringLiteral("Läuft: ") + whom.join(QStringLiteral(", "));
}

QString others_running_of(db::Id customer) {
    try {
        if (!store::current().is_team()) {
            return {};
        }
        return others_running_text(store::current().others_running_sessions(), customer);
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace app
