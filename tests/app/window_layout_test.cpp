// The window at its smallest and its default size, styled as shipped: the detail pane keeps every
// button of its header and connection rows in sight and its type badges one line high, the reports
// page the whole dates and the columns after a long name in sight, every control that takes focus
// has a name a screen reader can say, the reports menu opens from the keyboard, and the timer bar
// shortens a long name before its time, note and end.
#include "app/customers/connection_dialog.h"
#include "app/customers/customer_detail_pane.h"
#include "app/customers/customer_dialog.h"
#include "app/customers/customers_page.h"
#include "app/main_window.h"
#include "app/reports/reports_page.h"
#include "app/sessions/session_timer_bar.h"
#include "core/db/customers.h"
#include "core/db/sessions.h"
#include "support/db_data.h"
#include "ui_test_support.h"

#include <QAccessible>
#include <QButtonGroup>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <cmath>

using testing_support::connection_to;
using testing_support::customer_named;

namespace {
const QString LONG_NAME = QStringLiteral("Praxis <Dr. Huber> & Co – Gemeinschaftspraxis für "
                                         "Allgemeinmedizin und Innere Medizin");
const QString LONG_URL = QStringLiteral(
    "https://router-verwaltung.praxis-huber-und-partner.example.ch:8443/admin/login?redirect="
    "status&lang=de");

void add_long_customer() {
    db::CustomerData data = customer_named(LONG_NAME.toStdString(), "Wartungsvertrag, Praxis");
    data.company = "Gemeinschaftspraxis Huber & Partner AG";
    data.email = "empfang@praxis-huber-und-partner.ch";
    data.notes = "Serverraum im Keller: " + LONG_URL.toStdString();
    const db::Id cid = db::save_customer(data);
    db::ConnectionData anydesk = connection_to("anydesk", "123 456 789", "Empfang-PC");
    anydesk.username = "administrator.praxis";
    anydesk.password_enc = "token";
    db::save_connection(cid, anydesk);
    db::save_connection(cid, connection_to("web", LONG_URL.toStdString(), "Router"));
    db::ConnectionData ssh = connection_to("ssh", "srv01.praxis-huber-und-partner.local:2222");
    ssh.username = "root";
    db::save_connection(cid, ssh);
}

// Lets the window lay out what was just built or resized.
void settle() {
    for (int pass = 0; pass < 5; ++pass) {
        QCoreApplication::processEvents();
    }
}

QWidget* pane(const CustomersPage* page) {
    return page->detail->content();
}

// The visible part of the detail pane, in the pane's viewport coordinates.
QRect pane_area(const CustomersPage* page) {
    return page->detail->viewport()->rect();
}

QRect in_viewport(const CustomersPage* page, const QWidget* widget) {
    return QRect(widget->mapTo(page->detail->viewport(), QPoint(0, 0)), widget->size());
}

// Every button of the pane: shown, of its natural width at least, and inside the pane's width.
void check_buttons_in_sight(const CustomersPage* page) {
    const QList<QPushButton*> buttons = ui_test::widgets<QPushButton>(pane(page));
    QVERIFY(buttons.size() >= 10);
    const QRect area = pane_area(page);
    for (const QPushButton* push : buttons) {
        const QRect rect = in_viewport(page, push);
        const QString what = push->accessibleName() + " at " + QString::number(rect.x()) + "+" +
                             QString::number(rect.width()) + " in " + QString::number(area.width());
        QVERIFY2(push->isVisible(), qPrintable(what));
        QVERIFY2(rect.left() >= area.left() && rect.right() <= area.right(), qPrintable(what));
        QVERIFY2(push->width() >= push->minimumSizeHint().width(), qPrintable(what));
    }
}

// The list's filter toggles: shown whole, inside the list's side.
void check_filters_whole(const CustomersPage* page) {
    const QWidget* side = page->search->parentWidget();
    for (const QPushButton* toggle : {page->fav_only, page->recent_only}) {
        const QRect rect(toggle->mapTo(side, QPoint(0, 0)), toggle->size());
        const QString what = toggle->text() + " at " + QString::number(rect.x()) + "+" +
                             QString::number(rect.width()) + " in " +
                             QString::number(side->width());
        QVERIFY2(toggle->isVisible(), qPrintable(what));
        QVERIFY2(toggle->width() >= toggle->sizeHint().width(), qPrintable(what));
        QVERIFY2(rect.left() >= 0 && rect.right() < side->width(), qPrintable(what));
    }
}

// A name a screen reader can say: not empty and more than symbols.
bool sayable(const QString& name) {
    return std::any_of(name.cbegin(), name.cend(), [](QChar c) { return c.isLetterOrNumber(); });
}

// The controls under root that take focus and have no sayable accessible name.
QStringList unnamed_controls(const QWidget* root) {
    QStringList unnamed;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (widget->focusPolicy() == Qt::NoFocus || widget->focusProxy() || !widget->isEnabled()) {
            continue;
        }
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        const QString name = accessible ? accessible->text(QAccessible::Name) : QString();
        if (!sayable(name)) {
            unnamed << QStringLiteral("%1 \"%2\" (%3)")
                           .arg(widget->metaObject()->className(), name, widget->objectName());
        }
    }
    return unnamed;
}

// Builds the pages that are otherwise built when first shown, so that walks over the whole
// window see every control.
void build_all_pages(MainWindow& window) {
    window.reports();
    window.settings_page();
    window.invoices();
}

// The contrast ratio of two opaque colours as WCAG 2 defines it (AA asks 4.5:1 for text).
double contrast(const QColor& one, const QColor& other) {
    const auto luminance = [](const QColor& colour) {
        const auto linear = [](double c) {
            return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
               0.0722 * linear(colour.blueF());
    };
    const double a = luminance(one);
    const double b = luminance(other);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// A colour with opacity as it shows over an opaque background.
QColor over(const QColor& colour, const QColor& background) {
    const double alpha = colour.alphaF();
    const auto mix = [alpha](double top, double bottom) {
        return top * alpha + bottom * (1 - alpha);
    };
    return QColor::fromRgbF(static_cast<float>(mix(colour.redF(), background.redF())),
                            static_cast<float>(mix(colour.greenF(), background.greenF())),
                            static_cast<float>(mix(colour.blueF(), background.blueF())));
}

void load_style_sheet() {
    QFile file(QString::fromStdString(paths::resource_path("style.qss").string()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(file.readAll()));
}
} // namespace

class WindowLayoutTest : public QObject {
    Q_OBJECT

    ui_test::Environment env;

private slots:
    void initTestCase() { load_style_sheet(); }
    void init() { env.reset(); }

    void detail_buttons_stay_in_sight_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("smaller than allowed") << QSize(640, 480);
        QTest::newRow("smallest") << QSize(900, 600);
        QTest::newRow("default") << QSize(1180, 740);
    }
    void detail_buttons_stay_in_sight() {
        QFETCH(QSize, size);
        add_long_customer();
        MainWindow window;
        window.resize(size);
        window.show();
        settle();
        QVERIFY(window.width() >= 900 && window.height() >= 600);
        CustomersPage* page = window.customers;
        check_buttons_in_sight(page);
        check_filters_whole(page);

        // The long name is shortened in the header, whole in its tooltip.
        QLabel* name = ui_test::widgets<QLabel>(pane(page), "detailName").value(0);
        QVERIFY(name);
        QCOMPARE(name->toolTip(), LONG_NAME);
        QVERIFY(name->text().endsWith(QChar(0x2026)));
        QVERIFY(in_viewport(page, name).right() <= pane_area(page).right());

        // Dragging the splitter as far as it goes collapses neither side.
        auto* splitter = window.findChild<QSplitter*>();
        splitter->setSizes({2000, 0});
        settle();
        check_buttons_in_sight(page);
        splitter->setSizes({0, 2000});
        settle();
        QVERIFY(splitter->sizes().at(0) >= 320);
        QVERIFY(page->search->isVisible() && page->search->width() > 0);
        check_filters_whole(page);
    }

    // A long name gives way: the time, the end and a note field to type in stay whole inside the
    // bar. Where there is room, the connection stays whole; at the smallest width it is
    // shortened too, after the name.
    void timer_bar_shortens_a_long_name_first_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("ending");
        QTest::newRow("smallest") << 900 << QStringLiteral("…");
        QTest::newRow("default") << 1180 << QStringLiteral("…</b> · AnyDesk 123 456 789");
    }
    void timer_bar_shortens_a_long_name_first() {
        QFETCH(int, width);
        QFETCH(QString, ending);
        const QString name = QStringLiteral("Muster AG Holzbau ").repeated(7).left(120);
        const db::Id cid = db::save_customer(customer_named(name.toStdString()));
        const db::Id conn = db::save_connection(cid, connection_to("anydesk", "123 456 789"));
        MainWindow window;
        window.resize(width, 700);
        window.show();
        settle();
        QCOMPARE(window.width(), width);
        window.timer_bar->start(db::start_session(cid, conn, "anydesk"), name);
        settle();

        SessionTimerBar* bar = window.timer_bar;
        auto* label = bar->findChild<QLabel*>("timerLabel");
        auto* time = bar->findChild<QLabel*>("timerTime");
        auto* note = bar->findChild<QLineEdit*>("timerNote");
        QAbstractButton* stop = ui_test::button(bar, "Sitzung beenden");
        QVERIFY2(label->text().startsWith(QStringLiteral("⏱  <b>Muster AG")) &&
                     label->text().endsWith(ending),
                 qPrintable(label->text()));
        QCOMPARE(label->toolTip(), name + QStringLiteral(" · AnyDesk 123 456 789"));
        QCOMPARE(time->text(), QStringLiteral("00:00:00"));

        QVERIFY(window.centralWidget()->rect().contains(
            bar->geometry().translated(bar->parentWidget()->pos())));
        const QRect inside = bar->contentsRect();
        for (QWidget* part : std::initializer_list<QWidget*>{label, time, note, stop}) {
            QVERIFY2(inside.contains(part->geometry()), qPrintable(part->objectName()));
        }
        for (QWidget* whole : std::initializer_list<QWidget*>{time, stop}) {
            QVERIFY2(whole->width() >= whole->sizeHint().width(), qPrintable(whole->objectName()));
        }
        QVERIFY(note->width() >= 180);
        QVERIFY(label->geometry().right() < time->geometry().left());
        QVERIFY(time->geometry().right() < note->geometry().left());
        QVERIFY(note->geometry().right() < stop->geometry().left());
    }

    void type_badges_keep_their_one_line_height_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("one_line_rows_wrap");
        QTest::newRow("smallest") << QSize(900, 600) << true;
        QTest::newRow("default") << QSize(1180, 740) << false;
    }
    void type_badges_keep_their_one_line_height() {
        QFETCH(QSize, size);
        QFETCH(bool, one_line_rows_wrap);
        add_long_customer();
        db::save_connection(1, connection_to("anydesk", "987 654 321"));
        MainWindow window;
        window.resize(size);
        window.show();
        settle();
        const QList<QFrame*> rows = ui_test::widgets<QFrame>(pane(window.customers), "connRow");
        QCOMPARE(rows.size(), 4);
        for (const QFrame* row : rows) {
            const QLabel* badge = row->findChild<QLabel*>("typeBadge");
            const QPushButton* start = row->findChild<QPushButton*>("connectBtn");
            const QString what = badge->text() + " in a row of " + QString::number(row->height());
            QCOMPARE(badge->height(), badge->sizeHint().height());
            QVERIFY2(badge->height() < start->height() * 2, qPrintable(what));
            const QRect badge_rect(badge->mapTo(row, QPoint(0, 0)), badge->size());
            const QRect start_rect(start->mapTo(row, QPoint(0, 0)), start->size());
            QVERIFY2(row->rect().contains(badge_rect), qPrintable(what));
            if (row == rows.last()) {
                // The address alone: beside the buttons while they fit, compact under them.
                const bool wrapped = start_rect.top() >= badge_rect.bottom();
                QCOMPARE(wrapped, one_line_rows_wrap);
                const int lines =
                    wrapped ? badge_rect.height() + start_rect.height() : start_rect.height();
                QVERIFY2(row->height() < lines + start_rect.height(), qPrintable(what));
            }
        }
    }

    void reports_fit_the_smallest_window() {
        const db::Id cid = db::save_customer(customer_named(LONG_NAME.toStdString()));
        db::end_session(db::start_session(cid, std::nullopt, "anydesk"),
                        "Drucker im Büro neu eingerichtet und Treiber aktualisiert");
        MainWindow window;
        window.resize(900, 600);
        window.show();
        window.nav->button(1)->click();
        settle();
        ReportsPage* page = window.reports();
        for (const QDateEdit* field : {page->date_from, page->date_to}) {
            const QLineEdit* edit = field->findChild<QLineEdit*>();
            QVERIFY(edit->isVisible());
            const int text = edit->fontMetrics().horizontalAdvance(field->text());
            QVERIFY2(text <= edit->contentsRect().width() - 2 * 2,
                     qPrintable(field->text() + ": " + QString::number(text) + " in " +
                                QString::number(edit->width())));
        }
        // The long name ends in "…" in a bounded column and stands whole in its tooltip; the
        // columns after it stay in sight, the note takes the rest.
        QTableView* table = page->table;
        QHeaderView* header = table->horizontalHeader();
        const int name_column = 3;
        QCOMPARE(table->model()->headerData(name_column, Qt::Horizontal).toString(),
                 QStringLiteral("Kunde"));
        QCOMPARE(table->model()->index(0, name_column).data(Qt::ToolTipRole).toString(), LONG_NAME);
        const int last = header->count() - 1;
        QCOMPARE(header->sectionViewportPosition(last) + header->sectionSize(last),
                 table->viewport()->width());
        QVERIFY(header->sectionSize(last) >= header->sectionSize(name_column) / 2);
        QVERIFY(!table->horizontalScrollBar()->isVisible());
    }

    void placeholder_and_button_text_reach_four_and_a_half_to_one() {
        MainWindow window;
        build_all_pages(window);
        window.show();
        settle();
        for (const QLineEdit* field :
             {window.customers->search, window.findChild<QLineEdit*>("timerNote")}) {
            const QPalette palette = field->palette();
            const QColor base = palette.color(QPalette::Base);
            const double ratio =
                contrast(over(palette.color(QPalette::PlaceholderText), base), base);
            QVERIFY2(ratio >= 4.5, qPrintable(QString::number(ratio)));
        }
        for (const QPushButton* push : window.findChildren<QPushButton*>("primary")) {
            const QPalette palette = push->palette();
            const double ratio =
                contrast(palette.color(QPalette::ButtonText), palette.color(QPalette::Button));
            QVERIFY2(ratio >= 4.5, qPrintable(push->text() + ": " + QString::number(ratio)));
        }
    }

    void every_focusable_control_has_a_name() {
        add_long_customer();
        MainWindow window;
        build_all_pages(window);
        window.show();
        emit window.customers->session_started(0, QStringLiteral("Meier"));
        settle();
        QCOMPARE(unnamed_controls(&window), QStringList());

        CustomerDialog customer_dialog(&window, db::get_customer(1), {"Praxis"});
        QCOMPARE(unnamed_controls(&customer_dialog), QStringList());
        ConnectionDialog connection_dialog(&window, db::list_connections(1).at(0));
        QCOMPARE(unnamed_controls(&connection_dialog), QStringList());
    }

    void buttons_of_two_rows_have_different_names() {
        add_long_customer();
        MainWindow window;
        QStringList names;
        for (QPushButton* push :
             ui_test::widgets<QPushButton>(pane(window.customers), "connectBtn")) {
            names << push->accessibleName();
        }
        QCOMPARE(names, (QStringList{"Verbinden: AnyDesk 123 456 789 (Empfang-PC)",
                                     "Verbinden: Web-UI " + LONG_URL + " (Router)",
                                     "Verbinden: SSH srv01.praxis-huber-und-partner.local:2222"}));
    }

    void report_menu_opens_from_the_keyboard_for_the_current_row() {
        const db::Id cid = db::save_customer(customer_named("Meier"));
        for (const char* note : {"ältere", "neuere"}) {
            db::end_session(db::start_session(cid, std::nullopt, "anydesk"), note);
        }
        MainWindow window;
        window.show();
        window.nav->button(1)->click();
        QTableView* table = window.reports()->table;
        table->setFocus();
        table->setCurrentIndex(table->model()->index(1, 3));
        const QString current_note = table->model()->index(1, 5).data().toString();
        QStringList entries;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) {
                return;
            }
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(menu);
            QCOMPARE(accessible->role(), QAccessible::PopupMenu);
            for (int i = 0; i < accessible->childCount(); ++i) {
                entries << accessible->child(i)->text(QAccessible::Name);
            }
            menu->setActiveAction(menu->actions().value(1));
            QTest::keyClick(menu, Qt::Key_Return);
        });
        // What the platform hands the focused table for the Menu key (or Shift+F10): a
        // position near its corner, which the menu must not take for a row.
        QContextMenuEvent menu_key(QContextMenuEvent::Keyboard, QPoint(5, 5),
                                   table->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(table, &menu_key);
        QCOMPARE(entries,
                 (QStringList{"Sitzung bearbeiten …", "Notiz bearbeiten", "Sitzung löschen", "",
                              "Als verrechnet markieren", "Markierung entfernen"}));
        QCOMPARE(env.boxes(prompts::Kind::Text).value(0).value, current_note);
    }
};

QTEST_MAIN(WindowLayoutTest)
#include "window_layout_test.moc"
