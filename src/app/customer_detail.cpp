// The detail pane of the customers page: header, contact line, tags, connection rows, notes,
// the last sessions and the time stamps of the current customer.
#include "app/customer_dialog.h"
#include "app/customers_page.h"
#include "app/html.h"
#include "app/qt_text.h"
#include "app/time_stamps.h"
#include "core/constants.h"
#include "core/db/sessions.h"

#include <QDate>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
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

QPushButton* button(const QString& text, const QString& tooltip = {},
                    const char* object_name = nullptr) {
    auto* push = new QPushButton(text);
    if (!tooltip.isEmpty()) {
        push->setToolTip(tooltip);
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

QString address_html(const db::Connection& connection) {
    QString html = QStringLiteral("<b>%1</b>").arg(html_escape(to_qstring(connection.address)));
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

QString session_line(const db::Session& session) {
    QString line = app::_fmt_dt(session.started) + QStringLiteral("  ·  ") +
                   QString::number(session.minutes) + QStringLiteral(" min  ·  ") +
                   to_qstring(constants::type_label(session.conn_type));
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
    std::optional<db::Customer> customer;
    std::vector<db::Connection> connections;
    std::vector<db::Session> sessions;
    const bool read =
        current_id && guarded([&] {
            customer = db::get_customer(*current_id);
            if (customer) {
                connections = db::list_connections(customer->id);
                sessions = db::list_sessions(SESSIONS_SINCE,
                                             to_utf8(QDate::currentDate().toString(Qt::ISODate)),
                                             customer->id);
            }
        });
    _clear_detail();
    if (!read) {
        return;
    }
    if (!customer) {
        _show_empty();
        return;
    }
    const db::Customer& shown = *customer;

    auto* header = new QHBoxLayout;
    QLabel* name = plain_label(to_qstring(shown.name), "detailName");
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
    header->addWidget(name);
    header->addWidget(star);
    header->addStretch();
    header->addWidget(edit);
    header->addWidget(remove);
    detail_lay->addLayout(header);

    if (const QString contact = contact_html(shown); !contact.isEmpty()) {
        auto* line = new QLabel(contact);
        line->setTextFormat(Qt::RichText);
        line->setOpenExternalLinks(true);
        line->setTextInteractionFlags(Qt::TextBrowserInteraction);
        detail_lay->addWidget(line);
    }

    if (const QStringList tags = split_tags(to_qstring(shown.tags.value_or(std::string())));
        !tags.isEmpty()) {
        auto* badges = new QHBoxLayout;
        for (const QString& tag : tags) {
            badges->addWidget(plain_label(tag, "badge"));
        }
        badges->addStretch();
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
        QLabel* notes = plain_label(to_qstring(shown.notes));
        notes->setWordWrap(true);
        notes->setTextInteractionFlags(Qt::TextSelectableByMouse);
        detail_lay->addWidget(notes);
    }

    detail_lay->addWidget(plain_label(QStringLiteral("Letzte Sitzungen"), "sectionTitle"));
    if (sessions.empty()) {
        detail_lay->addWidget(plain_label(
            QStringLiteral(
                "Noch keine Sitzungen – «Verbinden» startet automatisch die Zeiterfassung."),
            "subtle"));
    }
    for (std::size_t i = 0; i < std::min(sessions.size(), SESSIONS_SHOWN); ++i) {
        detail_lay->addWidget(plain_label(session_line(sessions[i]), "subtle"));
    }

    detail_lay->addSpacing(FOOTER_SPACING);
    detail_lay->addWidget(
        plain_label(QStringLiteral("Erfasst %1 · geändert %2")
                        .arg(app::_fmt_dt(shown.created), app::_fmt_dt(shown.updated)),
                    "subtle"));
}

QFrame* CustomersPage::_conn_row(const db::Customer& customer, const db::Connection& connection) {
    auto* row = new QFrame;
    row->setObjectName("connRow");
    auto* layout = new QHBoxLayout(row);

    QLabel* badge = plain_label(to_qstring(constants::type_label(connection.type)), "typeBadge");
    badge->setFixedWidth(TYPE_BADGE_WIDTH);
    badge->setAlignment(Qt::AlignCenter);
    layout->addWidget(badge);

    auto* address = new QLabel(address_html(connection));
    address->setTextFormat(Qt::RichText);
    address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(address, 1);

    if (!connection.password_enc.empty()) {
        QPushButton* key = button(
            QStringLiteral("🔑"),
            QStringLiteral("Passwort kopieren (wird nach 30 s aus der Zwischenablage gelöscht)"));
        connect(key, &QPushButton::clicked, this,
                [this, connection] { _copy_password(connection); });
        layout->addWidget(key);
    }
    QPushButton* copy_id = button(QStringLiteral("ID"), QStringLiteral("ID / Adresse kopieren"));
    connect(copy_id, &QPushButton::clicked, this, [this, text = to_qstring(connection.address)] {
        _copy(text, QStringLiteral("ID kopiert"));
    });
    QPushButton* edit = button(QStringLiteral("✎"), QStringLiteral("Bearbeiten"));
    connect(edit, &QPushButton::clicked, this, [this, connection] { edit_connection(connection); });
    QPushButton* remove = button(QStringLiteral("✕"), QStringLiteral("Verbindung löschen"));
    connect(remove, &QPushButton::clicked, this,
            [this, connection] { delete_connection(connection); });
    QPushButton* start = button(QStringLiteral("Verbinden"), {}, "connectBtn");
    connect(start, &QPushButton::clicked, this,
            [this, customer, connection] { this->connect(customer, connection); });
    layout->addWidget(copy_id);
    layout->addWidget(edit);
    layout->addWidget(remove);
    layout->addWidget(start);
    return row;
}
