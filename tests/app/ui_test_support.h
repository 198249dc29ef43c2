// Helpers for the Qt Tests of the program's windows: a temporary data folder with a fresh
// database per test, recorded message boxes, modal dialogs answered by code, and widgets found
// by their object name or text.
#pragma once

#include "app/common/prompts.h"
#include "app/startup/daily_backup.h"
#include "core/db/database.h"
#include "core/paths.h"
#include "core/settings.h"
#include "support/team_database.h"
#include "support/temp_data_dir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QList>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace ui_test {

// The data folder of the whole test program (the settings store keeps the folder it first
// saw), with every message box recorded, every question answered by `answer` and every file
// dialog or text input by `answers` (cancelled when its kind has no entry).
class Environment {
public:
    Environment() {
        // The vault's key of this run lives in the temporary folder too.
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((folder.root() / "config").string()));
        prompts::set_responder([this](const prompts::Request& request) {
            requests.append(request);
            if (request.kind == prompts::Kind::Question) {
                for (const auto& [part, given] : answers_by_text) {
                    if (request.text.contains(part)) {
                        return given;
                    }
                }
                return answer;
            }
            const auto found = answers.find(request.kind);
            return found == answers.end() ? QString() : found->second;
        });
        settings::set(settings::AUTO_BACKUP, false);
        settings::set(settings::LEGACY_ASKED, true);
        // Test programs running side by side would take the combination from each other.
        settings::set(settings::HOTKEY, "");
    }
    ~Environment() {
        prompts::set_responder({});
        qunsetenv("XDG_CONFIG_HOME");
    }

    // The vault's key file, which a test may damage to make encryption fail.
    std::filesystem::path vault_key() const {
        return folder.root() / "config" / "Korvanel" / "Wartorium" / "vault.key";
    }

    // Called before each test: an empty database, no recorded boxes, questions answered yes.
    void reset() {
        std::filesystem::remove(paths::db_path());
        db::init();
        // Every test starts with the window's first size and place.
        settings::set(settings::WINDOW, settings::Value::object());
        requests.clear();
        answer = QStringLiteral("yes");
        answers.clear();
        answers_by_text.clear();
    }

    // The boxes of one kind, in the order shown.
    QList<prompts::Request> boxes(prompts::Kind kind) const {
        QList<prompts::Request> found;
        for (const prompts::Request& request : requests) {
            if (request.kind == kind) {
                found.append(request);
            }
        }
        return found;
    }

    testing_support::TempDataDir folder;
    QList<prompts::Request> requests;
    QString answer = QStringLiteral("yes");
    std::map<prompts::Kind, QString> answers;
    // Questions whose text holds the first text of a pair get its answer in place of `answer`.
    std::vector<std::pair<QString, QString>> answers_by_text;
};

// Moves the database file away, so that every operation meets a database without tables, as
// after the file vanished; puts it back when destroyed.
class VanishedDatabase {
public:
    VanishedDatabase() : file_(paths::db_path()), away_(file_.string() + ".away") {
        std::filesystem::rename(file_, away_);
    }
    ~VanishedDatabase() {
        std::filesystem::remove(file_);
        std::filesystem::rename(away_, file_);
    }
    VanishedDatabase(const VanishedDatabase&) = delete;
    VanishedDatabase& operator=(const VanishedDatabase&) = delete;

private:
    std::filesystem::path file_;
    std::filesystem::path away_;
};

// Runs the handler on the next modal dialog of the given title once its exec() runs. A dialog
// that the handler leaves open is rejected, so that a failed check cannot hang the test.
template <class Dialog> void on_dialog(const QString& title, std::function<void(Dialog&)> handler) {
    auto* poll = new QTimer(qApp);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, title, handler] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog->windowTitle() != title) {
            return;
        }
        poll->stop();
        poll->deleteLater();
        handler(*dialog);
        if (dialog->isVisible()) {
            dialog->reject();
        }
    });
    poll->start();
}

// The widgets of a type under root, in the order they were made; only those with exactly this
// object name when one is given (the empty name: those without one). Widgets that a rebuild
// replaced are no longer under root, so no visibility test is needed (nor possible at once:
// widgets added to a shown window are shown by the next pass of the event loop).
template <class Widget>
QList<Widget*> widgets(const QWidget* root, const std::optional<QString>& object_name = {}) {
    QList<Widget*> found;
    for (Widget* widget : root->findChildren<Widget*>()) {
        if (!object_name || widget->objectName() == *object_name) {
            found.append(widget);
        }
    }
    return found;
}

// The first button under root with exactly this text, or null.
inline QAbstractButton* button(const QWidget* root, const QString& text) {
    for (QAbstractButton* candidate : widgets<QAbstractButton>(root)) {
        if (candidate->text() == text) {
            return candidate;
        }
    }
    return nullptr;
}

// The texts of the labels under root with the object name, in the order they were made.
inline QStringList label_texts(const QWidget* root, const QString& object_name) {
    QStringList texts;
    for (QLabel* label : widgets<QLabel>(root, object_name)) {
        texts << label->text();
    }
    return texts;
}

// The field of a form row, found by the text of its label.
template <class Widget> Widget* field(const QWidget* dialog, const QString& label_text) {
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
        if (label->text() == label_text) {
            return qobject_cast<Widget*>(label->buddy());
        }
    }
    return nullptr;
}

// Picks the entry with this text of the popup menu that opens next, or closes the menu when it
// has none; records in `opened` whether a menu opened.
inline void pick_from_next_menu(const QString& entry, bool* opened = nullptr) {
    QTimer::singleShot(0, qApp, [entry, opened] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) {
            return;
        }
        if (opened) {
            *opened = true;
        }
        for (QAction* action : menu->actions()) {
            if (action->text() == entry) {
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        }
        menu->close();
    });
}

// Waits until the window's daily backup, which runs beside it once it has painted, is done.
inline void wait_for_daily_backup(const QObject& window) {
    const auto* backup = window.findChild<DailyBackup*>();
    QVERIFY(backup);
    QTRY_VERIFY_WITH_TIMEOUT(backup->started() && !backup->busy(), 20000);
}

} // namespace ui_test

// In a test: skips, or fails when the server is required, without the team test server.
#define UI_TEST_NEED_TEAM_SERVER()                                                                 \
    if (const auto missing = testing_support::team_server_missing()) {                             \
        if (testing_support::team_server_required()) {                                             \
            QFAIL(missing->c_str());                                                               \
        }                                                                                          \
        QSKIP(missing->c_str());                                                                   \
    }
