// The real boxes and inputs, without a responder: user text in them shows as typed.
#include "app/common/prompts.h"

#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {
// Inspects the next modal widget once it is shown, then closes it.
template <class Dialog> void inspect_next_modal(std::function<void(Dialog&)> check) {
    QTimer::singleShot(0, [check] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        check(*dialog);
        dialog->reject();
    });
}
} // namespace

class PromptsTest : public QObject {
    Q_OBJECT

private slots:
    void message_boxes_show_markup_as_plain_text() {
        const QString text = QStringLiteral("Kunde «<b>Huber</b> &amp; Co» löschen?");
        bool checked = false;
        inspect_next_modal<QMessageBox>([&](QMessageBox& box) {
            QCOMPARE(box.textFormat(), Qt::PlainText);
            QCOMPARE(box.text(), text);
            QCOMPARE(box.windowTitle(), QStringLiteral("Löschen"));
            checked = true;
        });
        QVERIFY(!prompts::ask_yes_no(nullptr, QStringLiteral("Löschen"), text));
        QVERIFY(checked);
    }

    void destructive_questions_answer_no_to_enter_and_escape_data() {
        QTest::addColumn<bool>("destructive");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("answer");
        QTest::newRow("delete, Enter") << true << int(Qt::Key_Return) << false;
        QTest::newRow("delete, Escape") << true << int(Qt::Key_Escape) << false;
        QTest::newRow("harmless, Enter") << false << int(Qt::Key_Return) << true;
    }
    void destructive_questions_answer_no_to_enter_and_escape() {
        QFETCH(bool, destructive);
        QFETCH(int, key);
        QFETCH(bool, answer);
        bool pressed = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            if (destructive) {
                const QAbstractButton* no = box->button(QMessageBox::No);
                QCOMPARE(static_cast<const QAbstractButton*>(box->defaultButton()), no);
                QCOMPARE(static_cast<const QAbstractButton*>(box->escapeButton()), no);
            }
            QTest::keyClick(box, static_cast<Qt::Key>(key));
            pressed = true;
        });
        const QString title = QStringLiteral("Löschen");
        const QString text = QStringLiteral("Kunde «Huber» mit allen Verbindungen löschen?");
        QCOMPARE(destructive ? prompts::confirm_destructive(nullptr, title, text)
                             : prompts::ask_yes_no(nullptr, title, text),
                 answer);
        QVERIFY(pressed);
    }

    void text_input_label_shows_names_as_typed() {
        bool checked = false;
        inspect_next_modal<QInputDialog>([&](QInputDialog& dialog) {
            auto* label = dialog.findChild<QLabel*>();
            QVERIFY(label);
            QCOMPARE(label->textFormat(), Qt::PlainText);
            QCOMPARE(dialog.textValue(), QStringLiteral("alt"));
            checked = true;
        });
        const auto entered =
            prompts::get_text(nullptr, QStringLiteral("Notiz"),
                              QStringLiteral("Bei <i>Keller</i> & Söhne?"), QStringLiteral("alt"));
        QVERIFY(!entered);
        QVERIFY(checked);
    }
};

QTEST_MAIN(PromptsTest)
#include "prompts_test.moc"
