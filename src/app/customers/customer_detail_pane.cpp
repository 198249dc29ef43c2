#include "app/customers/customer_detail_pane.h"

#include "app/common/block_balance.h"
#include "app/common/html.h"
#include "app/common/qt_text.h"
#include "app/common/time_stamps.h"
#include "app/customers/customer_dialog.h"
#include "app/widgets/adaptive_row.h"
#include "app/widgets/elided_label.h"
#include "app/widgets/flow_layout.h"
#include "core/constants.h"
#include "core/db/change_count.h"
#include "core/db/sessions.h"
#include "core/hour_blocks.h"
#include "core/reports/report.h"

#include <QApplication>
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
// The narrowest pane that still shows a connection row's buttons on a line of their own.
constexpr int MIN_WIDTH = 330;
constexpr int EMPTY_STATE_SPACING = 80;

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

// What the connection logs in with, as its row shows it: "🔑 Admin Praxis" for the entry it
// uses, else "👤 " and its own user name; empty for neither.
QString login_shown(const db::Connection& connection, const db::Credential* used) {
    if (used) {
        return QStringLiteral("🔑 ") + to_qstring(used->name);
    }
    return connection.username.empty() ? QString()
                                       : QStringLiteral("👤 ") + to_qstring(connection.username);
}

// The address in bold on the first line; label and login share a grey second line.
// Lines that do not fit the width end in "…".
QString address_html(const db::Connection& connection, const QString& login, const QFont& font,
                     int width) {
    QFont bold = font;
    bold.setBold(true);
    const QString address =
        QFontMetrics(bold).elidedText(to_qstring(connection.address), Qt::ElideRight, width);
    QString html = QStringLiteral("<b>%1</b>").arg(html_escape(address));
    if (connection.label.empty() && login.isEmpty()) {
        return html;
    }
    QString second = to_qstring(connection.label);
    if (!login.isEmpty()) {
        second += (connection.label.empty() ? QString() : QStringLiteral("  · ")) + login;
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
    if (!login.isEmpty()) {
        html += QStringLiteral("<span style='color:#8d93a0'>%1%2</span>")
                    .arg(connection.label.empty() ? QStringLiteral("<br>") : QStringLiteral("  · "),
                         html_escape(login));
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

// A session without an end runs: "läuft seit 09:12 · AnyDesk", with the date when it began on
// another day.
QString running_line(const db::Session& session) {
    const std::optional<QDateTime> started = app::read_stamp(session.started);
    const QString since = !started ? app::stamp_text(session.started)
                          : started->date() == QDate::currentDate()
                              ? started->toString(app::time_format())
                              : started->toString(app::date_time_format());
    return QStringLiteral("läuft seit %1 · %2")
        .arg(since, to_qstring(constants::type_label(session.conn_type)));
}

// An ended session: "21.12.2026 09:12  ·  25 min  ·  AnyDesk".
QString ended_line(const db::Session& session) {
    return app::stamp_text(session.started) + QStringLiteral("  ·  ") +
           to_qstring(reports::minutes_text(reports::row_of(session))) +
           (session.time_unreadable ? QString() : QStringLiteral(" min")) +
           QStringLiteral("  ·  ") + to_qstring(constants::type_label(session.conn_type));
}

QString session_line(const db::Session& session) {
    QString line = session.ended ? ended_line(session) : running_line(session);
    if (!session.note.empty()) {
        line += QStringLiteral(" – ") + to_qstring(session.note);
    }
    return line;
}
} // namespace

CustomerDetailPane::CustomerDetailPane(QWidget* parent) : QScrollArea(parent) {
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMinimumWidth(MIN_WIDTH);
    setAccessibleName(QStringLiteral("Kundendetails"));
    // The scrolled widget holds the content; a content replaced stays in it, hidden, until
    // deleted.
    auto* holder = new QWidget;
    auto* holder_layout = new QVBoxLayout(holder);
    holder_layout->setContentsMargins(0, 0, 0, 0);
    setWidget(holder);
    clear();
}

QWidget* CustomerDetailPane::content() const {
    return content_;
}

std::vector<QWidget*> CustomerDetailPane::tab_stops() const {
    return _stops_of(*content_);
}

std::vector<QWidget*> CustomerDetailPane::_stops_of(const QWidget& content) {
    std::vector<QWidget*> stops;
    // Children come in the order they were added, which is the reading order.
    for (QWidget* child : content.findChildren<QWidget*>()) {
        if (child->focusPolicy() & Qt::TabFocus) {
            stops.push_back(child);
        }
    }
    const auto first_connect = std::find_if(stops.begin(), stops.end(), [](QWidget* stop) {
        return stop->objectName() == QLatin1String("connectBtn");
    });
    if (first_connect != stops.end()) {
        std::rotate(stops.begin(), first_connect, std::next(first_connect));
    }
    return stops;
}

QVBoxLayout* CustomerDetailPane::_begin() {
    next_ = new QWidget;
    auto* layout = new QVBoxLayout(next_);
    layout->setAlignment(Qt::AlignTop);
    layout->setContentsMargins(12, 0, 4, 0);
    return layout;
}

void CustomerDetailPane::_put() {
    QLayout* holder = widget()->layout();
    QLayoutItem* shown = holder->takeAt(0);
    QWidget* old = shown ? shown->widget() : nullptr;
    delete shown;
    // The focus in the old content goes to the widget in the same place of the new one, so
    // that a reload does not move it elsewhere.
    std::optional<std::size_t> focused;
    if (old && old->isAncestorOf(QApplication::focusWidget())) {
        const std::vector<QWidget*> stops = _stops_of(*old);
        const auto at = std::find(stops.begin(), stops.end(), QApplication::focusWidget());
        focused = static_cast<std::size_t>(at - stops.begin());
    }
    content_ = next_;
    next_ = nullptr;
    others_running_ = nullptr;
    holder->addWidget(content_);
    if (const std::vector<QWidget*> stops = _stops_of(*content_); focused && !stops.empty()) {
        content_->show();
        stops[std::min(*focused, stops.size() - 1)]->setFocus(Qt::OtherFocusReason);
    }
    if (old) {
        old->hide();
        // Deleted later: the action that replaced the content may have come from one of its
        // buttons. It is not taken out of the holder, which would style all of it anew.
        old->deleteLater();
    }
}

void CustomerDetailPane::clear() {
    _begin();
    _put();
}

void CustomerDetailPane::show_empty() {
    show_notice(QStringLiteral(
        "Noch keine Kunden.\n\nLege mit «＋ Neuer Kunde» den ersten an\noder übernimm dein "
        "altes Wartorium unter Einstellungen → Import."));
}

void CustomerDetailPane::show_notice(const QString& text) {
    QVBoxLayout* layout = _begin();
    layout->addSpacing(EMPTY_STATE_SPACING);
    auto* notice = new QLabel(text);
    notice->setAlignment(Qt::AlignCenter);
    notice->setObjectName("subtle");
    notice->setWordWrap(true);
    layout->addWidget(notice);
    _put();
}

void CustomerDetailPane::show_customer(const db::Customer& customer,
                                       const std::vector<db::Connection>& connections,
                                       const std::vector<db::Session>& sessions,
                                       std::optional<std::int64_t> block_left,
                                       const std::vector<db::Credential>& credentials) {
    QVBoxLayout* layout = _begin();
    const db::Customer& shown = customer;

    auto* header = new AdaptiveRow;
    const QString whole_name = to_qstring(shown.name);
    auto* name = new ElidedLabel(
        [whole_name](const QFont& font, int width) {
            return QFontMetrics(font).elidedText(whole_name, Qt::ElideRight, width);
        },
        whole_name, Qt::PlainText);
    name->setObjectName("detailName");
    name->setTextInteractionFlags(Qt::TextSelectableByMouse);
    header->leading()->addWidget(name);
    if (changes_offered_) {
        QPushButton* star = button(shown.favorite ? QStringLiteral("★") : QStringLiteral("☆"),
                                   QStringLiteral("Favorit"), "flat");
        connect(
            star, &QPushButton::clicked, this,
            [this, id = shown.id, fav = shown.favorite != 0] { emit favorite_toggled(id, !fav); });
        QPushButton* edit = button(QStringLiteral("Bearbeiten"));
        connect(edit, &QPushButton::clicked, this, &CustomerDetailPane::edit_customer_requested);
        QPushButton* remove = button(QStringLiteral("Löschen"), {}, "danger");
        connect(remove, &QPushButton::clicked, this,
                &CustomerDetailPane::delete_customer_requested);
        header->leading()->addWidget(star);
        header->trailing()->addWidget(edit);
        header->trailing()->addWidget(remove);
    }
    header->leading()->addStretch();
    layout->addWidget(header);

    if (const QString contact = contact_html(shown); !contact.isEmpty()) {
        auto* line = wrapped(new QLabel(contact));
        line->setTextFormat(Qt::RichText);
        line->setAccessibleName(QTextDocumentFragment::fromHtml(contact).toPlainText());
        line->setOpenExternalLinks(true);
        line->setTextInteractionFlags(Qt::TextBrowserInteraction);
        layout->addWidget(line);
    }

    if (const QStringList tags = split_tags(to_qstring(shown.tags.value_or(std::string())));
        !tags.isEmpty()) {
        auto* badges = new FlowLayout;
        for (const QString& tag : tags) {
            badges->addWidget(plain_label(tag, "badge"));
        }
        layout->addLayout(badges);
    }

    auto* blocks = new QHBoxLayout;
    if (block_left) {
        auto* balance = new QLabel(app::block_balance_html(*block_left));
        balance->setObjectName("blockBalance");
        balance->setTextFormat(Qt::RichText);
        balance->setAccessibleName(to_qstring(hour_blocks::left_text(*block_left)));
        blocks->addWidget(balance);
    }
    QPushButton* manage = button(QStringLiteral("Kontingent …"), {}, "flat");
    connect(manage, &QPushButton::clicked, this, &CustomerDetailPane::manage_blocks_requested);
    blocks->addWidget(manage);
    QPushButton* credentials_button = button(QStringLiteral("Zugangsdaten …"), {}, "flat");
    connect(credentials_button, &QPushButton::clicked, this,
            &CustomerDetailPane::manage_credentials_requested);
    blocks->addWidget(credentials_button);
    blocks->addStretch();
    layout->addLayout(blocks);

    layout->addWidget(plain_label(QStringLiteral("Verbindungen"), "sectionTitle"));
    for (const db::Connection& connection : connections) {
        const auto used =
            std::find_if(credentials.begin(), credentials.end(), [&](const db::Credential& entry) {
                return entry.id == connection.credential_id;
            });
        layout->addWidget(
            _connection_row(shown, connection, used == credentials.end() ? nullptr : &*used));
    }
    if (changes_offered_) {
        QPushButton* add = button(QStringLiteral("＋ Verbindung hinzufügen"), {}, "flat");
        connect(add, &QPushButton::clicked, this, &CustomerDetailPane::add_connection_requested);
        layout->addWidget(add, 0, Qt::AlignLeft);
    }

    if (!shown.notes.empty()) {
        layout->addWidget(plain_label(QStringLiteral("Notizen"), "sectionTitle"));
        QLabel* notes = wrapped(plain_label(to_qstring(shown.notes)));
        notes->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(notes);
    }

    layout->addWidget(plain_label(QStringLiteral("Letzte Sitzungen"), "sectionTitle"));
    QLabel* others = wrapped(plain_label(QString(), "othersRunning"));
    others->hide();
    layout->addWidget(others);
    if (sessions.empty()) {
        layout->addWidget(wrapped(plain_label(
            QStringLiteral(
                "Noch keine Sitzungen – «Verbinden» startet automatisch die Zeiterfassung."),
            "subtle")));
    }
    for (std::size_t i = 0; i < std::min(sessions.size(), SESSIONS_SHOWN); ++i) {
        layout->addWidget(wrapped(plain_label(session_line(sessions[i]), "subtle")));
    }

    layout->addSpacing(FOOTER_SPACING);
    layout->addWidget(wrapped(
        plain_label(QStringLiteral("Erfasst %1 · geändert %2")
                        .arg(app::stamp_text(shown.created), app::stamp_text(shown.updated)),
                    "subtle")));
    _put();
    others_running_ = others;
}

void CustomerDetailPane::set_changes_offered(bool offered) {
    changes_offered_ = offered;
}

void CustomerDetailPane::show_others_running(const QString& text) {
    if (others_running_) {
        others_running_->setText(text);
        others_running_->setVisible(!text.isEmpty());
    }
}

QFrame* CustomerDetailPane::_connection_row(const db::Customer& customer,
                                            const db::Connection& connection,
                                            const db::Credential* used) {
    auto* row = new AdaptiveRow;
    row->setObjectName("connRow");

    QLabel* badge = plain_label(to_qstring(constants::type_label(connection.type)), "typeBadge");
    badge->setFixedWidth(TYPE_BADGE_WIDTH);
    badge->setAlignment(Qt::AlignCenter);
    // One line high, however tall the row beside it.
    badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->leading()->addWidget(badge, 0, Qt::AlignVCenter);

    const QString login = login_shown(connection, used);
    QStringList second_line;
    if (!connection.label.empty()) {
        second_line << to_qstring(connection.label);
    }
    if (used) {
        second_line << login;
    } else if (!connection.username.empty()) {
        second_line << to_qstring(connection.username);
    }
    QString whole = to_qstring(connection.address);
    if (!second_line.isEmpty()) {
        whole += '\n' + second_line.join(QStringLiteral(" · "));
    }
    auto* address = new ElidedLabel(
        [connection, login](const QFont& font, int width) {
            return address_html(connection, login, font, width);
        },
        whole, Qt::RichText);
    address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->leading()->addWidget(address, 1);

    const QString named = connection_name(connection);
    if (!(used ? used->password_enc : connection.password_enc).empty()) {
        QPushButton* key = button(
            QStringLiteral("🔑"),
            QStringLiteral("Passwort kopieren (wird nach 30 s aus der Zwischenablage gelöscht)"));
        key->setAccessibleName(QStringLiteral("Passwort kopieren: %1").arg(named));
        connect(key, &QPushButton::clicked, this,
                [this, connection] { emit copy_password_requested(connection); });
        row->trailing()->addWidget(key);
    }
    QPushButton* copy_id = button(QStringLiteral("ID"), QStringLiteral("ID / Adresse kopieren"));
    copy_id->setAccessibleName(QStringLiteral("ID / Adresse kopieren: %1").arg(named));
    connect(copy_id, &QPushButton::clicked, this,
            [this, text = to_qstring(connection.address)] { emit copy_requested(text); });
    row->trailing()->addWidget(copy_id);
    if (changes_offered_) {
        QPushButton* edit = button(QStringLiteral("✎"), QStringLiteral("Bearbeiten"));
        edit->setAccessibleName(QStringLiteral("Bearbeiten: %1").arg(named));
        connect(edit, &QPushButton::clicked, this,
                [this, connection] { emit edit_connection_requested(connection); });
        QPushButton* remove = button(QStringLiteral("✕"), QStringLiteral("Verbindung löschen"));
        remove->setAccessibleName(QStringLiteral("Verbindung löschen: %1").arg(named));
        connect(remove, &QPushButton::clicked, this,
                [this, connection] { emit delete_connection_requested(connection); });
        row->trailing()->addWidget(edit);
        row->trailing()->addWidget(remove);
    }
    QPushButton* start = button(QStringLiteral("Verbinden"), {}, "connectBtn");
    start->setAccessibleName(QStringLiteral("Verbinden: %1").arg(named));
    connect(start, &QPushButton::clicked, this,
            [this, customer, connection] { emit connect_requested(customer, connection); });
    row->trailing()->addWidget(start);
    return row;
}
