#include "app/sessions/session_caption.h"

#include "app/common/html.h"
#include "app/common/qt_text.h"
#include "core/constants.h"
#include "core/db/customers.h"

#include <QFont>
#include <QFontMetrics>
#include <algorithm>
#include <exception>

namespace app {

namespace {
const QString LEAD = QStringLiteral("⏱  ");
const QString SEPARATOR = QStringLiteral(" · ");
// What the name keeps before the connection is shortened too.
const QString NAME_KEPT = QStringLiteral("MMMMMM");
// Rich text is laid out a pixel or two wider than the font metrics tell.
constexpr int SLACK = 2;

QString tail(const QString& connection) {
    return connection.isEmpty() ? QString() : SEPARATOR + connection;
}
} // namespace

QString session_connection(const db::Session& session) {
    if (session.conn_type.empty()) {
        return {};
    }
    QString shown = to_qstring(constants::type_label(session.conn_type));
    try {
        if (session.connection_id) {
            if (const std::optional<db::Connection> connection =
                    db::get_connection(*session.connection_id)) {
                shown += ' ' + to_qstring(connection->address).simplified();
            }
        }
    } catch (const std::exception&) {
        // Without its address the kind still tells the connection.
    }
    return shown;
}

QString session_caption_html(const QString& customer, const QString& connection, const QFont& font,
                             int width) {
    QFont bold = font;
    bold.setBold(true);
    const QFontMetrics plain(font);
    const QFontMetrics strong(bold);
    const QString rest = tail(connection);
    const int room = width - SLACK - plain.horizontalAdvance(LEAD);
    const int name_room =
        std::max(room - plain.horizontalAdvance(rest),
                 std::min(strong.horizontalAdvance(customer), strong.horizontalAdvance(NAME_KEPT)));
    const QString name = strong.elidedText(customer, Qt::ElideRight, name_room);
    const QString after =
        plain.elidedText(rest, Qt::ElideRight, std::max(0, room - strong.horizontalAdvance(name)));
    return LEAD + QStringLiteral("<b>%1</b>%2").arg(html_escape(name), html_escape(after));
}

QString session_caption_text(const QString& customer, const QString& connection) {
    return customer + tail(connection);
}

} // namespace app
