// Start-up: log, process identity, Qt application with icon and style sheet, the data folder
// claimed for this program, database, the team's server when one is set, window; or the import
// of a file without a window.
#include "app/common/desktop_keyring.h"
#include "app/common/qt_text.h"
#include "app/common/reported_action.h"
#include "app/main_window.h"
#include "app/startup/command_line_import.h"
#include "app/startup/data_folder_lock.h"
#include "app/startup/database_start.h"
#include "app/startup/store_choice.h"
#include "core/constants.h"
#include "core/logfile.h"
#include "core/paths.h"
#include "core/store/data_store.h"
#include "core/team/team_stand.h"
#include "platform/platform.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTranslator>
#include <exception>
#include <optional>
#include <string>

namespace {
void _setup_logging() {
    logfile::setup(paths::log_path());
}

void load_style(QApplication& app) {
    QFile file(path_to_qstring(paths::resource_path("style.qss")));
    if (!file.open(QIODevice::ReadOnly)) {
        logfile::warning("style.qss fehlt");
        return;
    }
    app.setStyleSheet(QString::fromUtf8(file.readAll()));
}

// Qt's own texts (Yes/No, Cancel, the file dialog) in German, like the rest of the program:
// from the translations beside the program, else from Qt's installation.
void load_german_qt_texts(QApplication& app) {
    auto* translator = new QTranslator(&app);
    for (const QString& folder : {path_to_qstring(paths::resource_path("translations")),
                                  QLibraryInfo::path(QLibraryInfo::TranslationsPath)}) {
        if (translator->load(QStringLiteral("qtbase_de"), folder)) {
            QApplication::installTranslator(translator);
            return;
        }
    }
}

// A start that cannot go on: what failed, and why.
struct StartFailure {
    QString what;
    std::exception_ptr error;
};

int fail_start(const StartFailure& failure) {
    QString why;
    try {
        std::rethrow_exception(failure.error);
    } catch (const std::exception& error) {
        why = app::failure_text(error);
    }
    QMessageBox::critical(nullptr, to_qstring(constants::APP_TITLE), failure.what + "\n\n" + why);
    return 1;
}

// The data folder, then the log in it; the first that fails ends the start.
std::optional<StartFailure> prepare_data_folder() {
    try {
        paths::user_data_dir();
    } catch (const std::exception&) {
        return StartFailure{QStringLiteral("Der Datenordner kann nicht angelegt werden."),
                            std::current_exception()};
    }
    try {
        _setup_logging();
    } catch (const std::exception&) {
        return StartFailure{QStringLiteral("Die Logdatei app.log kann nicht geöffnet werden."),
                            std::current_exception()};
    }
    return std::nullopt;
}

// The newest snapshot of the team's data, for a start while the server cannot be reached.
void keep_team_stand() {
    try {
        team::keep_stand_of(store::current(), paths::user_data_dir());
    } catch (const std::exception& error) {
        logfile::warning(std::string("Stand der Team-Daten nicht gespeichert: ") + error.what());
    }
}

} // namespace

int main(int argc, char* argv[]) {
    // Clear-text passwords pass through memory; none of it may end up in a core dump.
    platform::disable_core_dumps();
    if (app::asks_for_import(argc, argv)) {
        return app::import_from_command_line(argc, argv);
    }
    const std::optional<StartFailure> folder_failure = prepare_data_folder();
    platform::set_app_user_model_id(constants::APP_USER_MODEL_ID);

    QApplication app(argc, argv);
    QApplication::setApplicationName(to_qstring(constants::APP_NAME));
    QApplication::setOrganizationName(to_qstring(constants::ORG_NAME));
    QGuiApplication::setDesktopFileName(to_qstring(constants::DESKTOP_ID));
    use_desktop_keyring();
    load_german_qt_texts(app);
    if (folder_failure) {
        return fail_start(*folder_failure);
    }
    QApplication::setWindowIcon(QIcon(path_to_qstring(paths::resource_path("app_icon.ico"))));
    load_style(app);
    const app::DataFolderClaim claim = app::claim_data_folder();
    if (!claim.may_start) {
        return 0;
    }

    if (const std::exception_ptr failure = app::open_database_at_start()) {
        return fail_start({QStringLiteral("Die Datenbank kann nicht geöffnet werden."), failure});
    }
    app::choose_store_at_start();

    MainWindow window;
    window.show();
    // Asked once per start, once the data are known to be sound; the window carries the question.
    QObject::connect(&window, &MainWindow::start_checked, &window, &MainWindow::ask_missed_ends);
    const int code = QApplication::exec();
    keep_team_stand();
    return code;
}
