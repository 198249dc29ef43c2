// The detail pane of the customers page: header, contact line, tags, connection rows, notes,
// the last sessions and the time stamps of the current customer.
#include "app/adaptive_row.h"
#include "app/customer_dialog.h"
#include "app/customers_page.h"
#include "app/elided_label.h"
#include "app/flow_layout.h"
#include "app/html.h"
#include "app/qt_text.h"
#include "app/time_stamps.h"
#include "core/constants.h"
#include "core/db/change_count.h"
#include "core/db/sessions.h"
#include "core/reports/report.h"

#include <QDate>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextDocumentFragment>
#include <QTime>
#include <QVBoxLayout>
#include <algorithm>

namespace {
constexpr int TYPE_BADGE_WIDTH = 92;
constexpr std::size_t SESSIONS_SHOWN = 8;
constexpr int FOOTER_SPACING = 12;
constexpr const char* SESSIONS_SINCE = "2000-01-01";

QLabel* plain_label(const QString& text, const char* object_name = nullptr) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    if (object_name) {
        label->setObjectName(object_name);
    }
    return label;
}

// A push button; one with a tooltip is named by it for a screen reader, since its text may be
// a bare symbol.
QPushButton* button(const QString& text, const QString& tooltip = {},
                    const char* object_name = nullptr) {
    auto* push = new QPushButton(text);
    if (!tooltip.isEmpty()) {
        push->setToolTip(tooltip);
        push->setAccessibleName(tooltip);
    }
    if (object_name) {
        push->setObjectName(object_name);
    }
    return push;
}

QString contact_html(const db::Customer& customer) {
    QStringList pieces;
    if (!customer.company.empty()) {
        pieces << html_escape(to_qstring(customer.company));
    }
    if (!customer.phone.empty()) {
        const QString phone = html_escape(to_qstring(customer.phone));
        pieces << QStringLiteral("☎ <a style='color:#9cc3f0' href='tel:%1'>%1</a>").arg(phone);
    }
    if (!customer.email.empty()) {
        const QString email = html_escape(to_qstring(customer.email));
        pieces << QStringLiteral("✉ <a style='color:#9cc3f0' href='mailto:%1'>%1</a>").arg(email);
    }
    return pieces.join(QStringLiteral("   "));
}

// The address in bold on the first line; label and user name share a grey second line.
// Lines that do not fit the width end in "…".
QString address_html(const db::Connection& connection, const QFont& font, int width) {
    QFont bold = font;
    bold.setBold(true);
    const QString address =
        QFontMetrics(bold).elidedText(to_qstring(connection.address), Qt::ElideRight, width);
    QString html = QStringLiteral("<b>%1</b>").arg(html_escape(address));
    if (connection.label.empty() && connection.username.empty()) {
        return html;
    }
    QString second = to_qstring(connection.label);
    if (!connection.username.empty()) {
        second += (connection.label.empty() ? QString() : QStringLiteral("  · ")) +
                  QStringLiteral("👤 ") + to_qstring(connection.username);
    }
    const QString shown = QFontMetrics(font).elidedText(second, Qt::ElideRight, width);
    if (shown != second) {
        return html +
               QStringLiteral("<br><span style='color:#8d93a0'>%1</span>").arg(html_escape(shown));
    }
    if (!connection.label.empty()) {
        html += QStringLiteral("<br><span style='color:#8d93a0'>%1</span>")
                    .arg(html_escape(to_qstring(connection.label)));
    }
    if (!connection.username.empty()) {
        html += QStringLiteral("<span style='color:#8d93a0'>%1👤 %2</span>")
                    .arg(connection.label.empty() ? QStringLiteral("<br>") : QStringLiteral("  · "),
                         html_escape(to_qstring(connection.username)));
    }
    return html;
}

// The connection as a screen reader names the buttons of its row: "AnyDesk 123 456 789".
QString connection_name(const db::Connection& connection) {
    QString name =
        to_qstring(constants::type_label(connection.type)) + ' ' + to_qstring(connection.address);
    if (!connection.label.empty()) {
        name += QStringLiteral(" (%1)").arg(to_qstring(connection.label));
    }
    return name;
}

// A label of secondary or long text that wraps instead of widening the pane.
QLabel* wrapped(QLabel* label) {
    label->setWordWrap(true);
    // A single word longer than the pane is cut rather than pushing the buttons away.
    label->setMinimumWidth(1);
    return label;
}

QString session_line(const db::Session& session) {
    QString line = app::_fmt_dt(session.started) + QStringLiteral("  ·  ") +
                   to_qstring(reports::minutes_text(reports::row_of(session))) +
                   (session.time_unreadable ? QString() : QStringLiteral(" min")) +
                   QStringLiteral("  ·  ") + to_qstring(constants::type_label(session.conn_type));
    if (!session.note.empty()) {
        line += QStringLiteral(" – ") + to_qstring(session.note);
    }
    return line;
}
} // namespace

namespace app {
QString _fmt_dt(std::string_view stamp) {
    if (stamp.empty()) {
        return QStringLiteral("–");
    }
    const auto moment = read_stamp(stamp);
    return moment ? moment->toString(date_format() + QStringLiteral(" HH:mm")) : to_qstring(stamp);
}
} // namespace app

void CustomersPage::_show_detail() {
    const std::optional<PaneSource> source =
        current_id
            ? std::optional(PaneSource{*current_id, db::change_count(), QDate::currentDate()})
            : std::nullopt;
    if (source && source == pane_source) {
        return;
    }
    std::optional<db::Customer> customer;
    std::vector<db::Connection> connections;
    std::vector<db::Session> sessions;
    const bool read =
        current_id && guarded([&] {
            customer = db::get_customer(*current_id);
            if (customer) {
                connections = db::list_connections(customer->id);
                sessions = db::list_sessions(
                    SESSIONS_SINCE, to_utf8(source->day.toString(Qt::ISODate)), customer->id);
            }
        });
    if (!read) {
        // A failed read leaves the pane empty.
        _new_detail();
        _put_detail();
        return;
    }
    if (!customer) {
        _show_empty();
        return;
    }
    _new_detail();
    const db::Customer& shown = *customer;

    auto* header = new AdaptiveRow;
    const QString whole_name = to_qstring(shown.name);
    auto* name = new ElidedLabel(
        [whole_name](const QFont& font, int width) {
            return QFontMetrics(font).elidedText(whole_name, Qt::ElideRight, width);
        },
        whole_name, Qt::PlainText);
    name->setObjectName("detailName");
    name->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPushButton* star = button(shown.favorite ? QStringLiteral("★") : QStringLiteral("☆"),
                               QStringLiteral("Favorit"), "flat");
    connect(star, &QPushButton::clicked, this, [this, id = shown.id, fav = shown.favorite != 0] {
        if (guarded([&] { db::set_favorite(id, !fav); })) {
            refresh();
        }
    });
    QPushButton* edit = button(QStringLiteral("Bearbeiten"));
    connect(edit, &QPushButton::clicked, this, &CustomersPage::edit_customer);
    QPushButton* remove = button(QStringLiteral("Löschen"), {}, "danger");
    connect(remove, &QPushButton::clicked, this, &CustomersPage::delete_customer);
    header->leading()->addWidget(name);
    header->leading()->addWidget(star);
    header->leading()->addStretch();
    header->trailing()->addWidget(edit);
    header->trailing()->addWidget(remove);
    detail_lay->addWidget(header);

    if (const QString contact = contact_html(shown); !contact.isEmpty()) {
        auto* line = wrapped(new QLabel(contact));
        line->setTextFormat(Qt::RichText);
        line->setAccessibleName(QTextDocumentFragment::fromHtml(contact).toPlainText());
        line->setOpenExternalLinks(true);
        line->setTextInteractionFlags(Qt::TextBrowserInteraction);
        detail_lay->addWidget(line);
    }

    if (const QStringList tags = split_tags(to_qstring(shown.tags.value_or(std::string())));
        !tags.isEmpty()) {
        auto* badges = new FlowLayout;
        for (const QString& tag : tags) {
            badges->addWidget(plain_label(tag, "badge"));
        }
        detail_lay->addLayout(badges);
    }

    detail_lay->addWidget(plain_label(QStringLiteral("Verbindungen"), "sectionTitle"));
    for (const db::Connection& connection : connections) {
        detail_lay->addWidget(_conn_row(shown, connection));
    }
    QPushButton* add = button(QStringLiteral("＋ Verbindung hinzufügen"), {}, "flat");
    connect(add, &QPushButton::clicked, this, [this] { edit_connection(); });
    detail_lay->addWidget(add, 0, Qt::AlignLeft);

    if (!shown.notes.empty()) {
        detail_lay->addWidget(plain_label(QStringLiteral("Notizen"), "sectionTitle"));
        QLabel* notes = wrapped(plain_label(to_qstring(shown.notes)));
        notes->setTextInteractionFlags(Qt::TextSelectableByMouse);
        detail_lay->addWidget(notes);
    }

    detail_lay->addWidget(plain_label(QStringLiteral("Letzte Sitzungen"), "sectionTitle"));
    if (sessions.empty()) {
        detail_lay->addWidget(wrapped(plain_label(
            QStringLiteral(
                "Noch keine Sitzungen – «Verbinden» startet automatisch die Zeiterfassung."),
            "subtle")));
    }
    for (std::size_t i = 0; i < std::min(sessions.size(), SESSIONS_SHOWN); ++i) {
        detail_lay->addWidget(wrapped(plain_label(session_line(sessions[i]), "subtle")));
    }

    detail_lay->addSpacing(FOOTER_SPACING);
    detail_lay->addWidget(
        wrapped(plain_label(QStringLiteral("Erfasst %1 · geändert %2")
                                .arg(app::_fmt_dt(shown.created), app::_fmt_dt(shown.updated)),
                            "subtle")));
    _put_detail();
    pane_source = source;
}

QFrame* CustomersPage::_conn_row(const db::Customer& customer, const db::Connection& connection) {
    auto* row = new AdaptiveRow;
    row->setObjectName("connRow");

    QLabel* badge = plain_label(to_qstring(constants::type_label(connection.type)), "typeBadge");
    badge->setFixedWidth(TYPE_BADGE_WIDTH);
    badge->setAlignment(Qt::AlignCenter);
    // One line high, however tall the row beside it.
    badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->leading()->addWidget(badge, 0, Qt::AlignVCenter);

    QStringList second_line;
    for (const std::string* piece : {&connection.label, &connection.username}) {
        if (!piece->empty()) {
            second_line << to_qstring(*piece);
        }
    }
    QString whole = to_qstring(connection.address);
    if (!second_line.isEmpty()) {
        whole += '\n' + second_line.join(QStringLiteral(" · "));
    }
    auto* address =
        new ElidedLabel([connection](const QFont& font,
                                     int width) { return address_html(connection, font, width); },
                        whole, Qt::RichText);
    address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->leading()->addWidget(address, 1);

    const QString named = connection_name(connection);
    if (!connection.password_enc.empty()) {
        QPushButton* key = button(
            QStringLiteral("🔑"),
            QStringLiteral("Passwort kopieren (wird nach 30 s aus der Zwischenablage gelöscht)"));
        key->setAccessibleName(QStringLiteral("Passwort kopieren: %1").arg(named));
        connect(key, &QPushButton::clicked, this,
                [this, connection] { _copy_password(connection); });
        row->trailing()->addWidget(key);
    }
    QPushButton* copy_id = button(QStringLiteral("ID"), QStringLiteral("ID / Adresse kopieren"));
    copy_id->setAccessibleName(QStringLiteral("ID / Adresse kopieren: %1").arg(named));
    connect(copy_id, &QPushButton::clicked, this, [this, text = to_qstring(connection.address)] {
        _copy(text, QStringLiteral("ID kopiert"));
    });
    QPushButton* edit = button(QStringLiteral("✎"), QStringLiteral("Bearbeiten"));
    edit->setAccessibleName(QStringLiteral("Bearbeiten: %1").arg(named));
    connect(edit, &QPushButton::clicked, this, [this, connection] { edit_connection(connection); });
    QPushButton* remove = button(QStringLiteral("✕"), QStringLiteral("Verbindung löschen"));
    remove->setAccessibleName(QStringLiteral("Verbindung löschen: %1").arg(named));
    connect(remove, &QPushButton::clicked, this,
            [this, connection] { delete_connection(connection); });
    QPushButton* start = button(QStringLiteral("Verbinden"), {}, "connectBtn");
    start->setAccessibleName(QStringLiteral("Verbinden: %1").arg(named));
    connect(start, &QPushButton::clicked, this,
            [this, customer, connection] { this->connect(customer, connection); });
    row->trailing()->addWidget(copy_id);
    row->trailing()->addWidget(edit);
    row->trailing()->addWidget(remove);
    row->trailing()->addWidget(start);
    return row;
}
