#include "app/sessions/session_caption.h"

#include "app/common/html.h"
#include "app/common/qt_text.h"
#include "core/constants.h"
#include "core/db/customers.h"
#include "core/store/data_store.h"

#include <QFont>
#include <QFontMetrics>
#include <QTextDocument>
#include <algorithm>
#include <cmath>
#include <exception>

namespace app {

namespace {
const QString LEAD = QStringLiteral("⏱  ");
const QString SEPARATOR = QStringLiteral(" · ");
// The characters the name keeps, on average, before the connection is shortened too.
constexpr int NAME_KEPT = 12;
// How much narrower each try is made when the laid-out text is still too wide.
constexpr int STEP = 4;

QString tail(const QString& connection) {
    return connection.isEmpty() ? QString() : SEPARATOR + connection;
}

QString caption(const QString& name, const QString& after) {
    return LEAD + QStringLiteral("<b>%1</b>%2").arg(html_escape(name), html_escape(after));
}

// The width of the rich text on one line, as a label lays it out.
int laid_out_width(const QString& html, const QFont& font) {
    QTextDocument document;
    document.setDefaultFont(font);
    document.setDocumentMargin(0);
    document.setHtml(html);
    return int(std::ceil(document.idealWidth()));
}
} // namespace

QString session_connection(const db::Session& session) {
    if (session.conn_type.empty()) {
        return {};
    }
    QString shown = to_qstring(constants::type_label(session.conn_type));
    if (!session.quick_address.empty()) {
        return shown + ' ' + to_qstring(session.quick_address).simplified();
    }
    try {
        if (session.connection_id) {
            if (const std::optional<db::Connection> connection =
                    store::current().get_connection(*session.connection_id)) {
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
    const QString whole = caption(customer, tail(connection));
    if (laid_out_width(whole, font) <= width) {
        return whole;
    }
    QFont bold = font;
    bold.setBold(true);
    const QFontMetrics plain(font);
    const QFontMetrics strong(bold);
    const QString rest = tail(connection);
    const int name_kept =
        std::min(strong.horizontalAdvance(customer), strong.averageCharWidth() * NAME_KEPT);
    // The font's measures tell the room nearly; the layout of the text has the last word.
    for (int room = width - plain.horizontalAdvance(LEAD);; room -= STEP) {
        const int name_room = std::max(room - plain.horizontalAdvance(rest), name_kept);
        const QString name = strong.elidedText(customer, Qt::ElideRight, name_room);
        const QString after = plain.elidedText(rest, Qt::ElideRight,
                                               std::max(0, room - strong.horizontalAdvance(name)));
        const QString shortened = caption(name, after);
        if (room <= 0 || laid_out_width(shortened, font) <= width) {
            return shortened;
        }
    }
}

QString session_caption_text(const QString& customer, const QString& connection) {
    return customer + tail(connection);
}

} // namespace app
