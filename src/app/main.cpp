// Start-up: log, process identity, Qt application with icon and style sheet, database, window.
#include "app/main_window.h"
#include "app/qt_text.h"
#include "core/constants.h"
#include "core/db/database.h"
#include "core/logfile.h"
#include "core/paths.h"
#include "platform/platform.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTranslator>
#include <exception>
#include <optional>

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

int fail_start(const QString& what, const std::exception& error) {
    QMessageBox::critical(nullptr, to_qstring(constants::APP_TITLE),
                          what + "\n\n" + QString::fromUtf8(error.what()));
    return 1;
}
} // namespace

int main(int argc, char* argv[]) {
    // Clear-text passwords pass through memory; none of it may end up in a core dump.
    platform::disable_core_dumps();
    std::optional<std::runtime_error> log_failure;
    try {
        _setup_logging();
    } catch (const std::exception& error) {
        log_failure.emplace(error.what());
    }
    platform::set_app_user_model_id(constants::APP_USER_MODEL_ID);

    QApplication app(argc, argv);
    QApplication::setApplicationName(to_qstring(constants::APP_NAME));
    QApplication::setOrganizationName(to_qstring(constants::ORG_NAME));
    load_german_qt_texts(app);
    if (log_failure) {
        return fail_start(QStringLiteral("Der Datenordner kann nicht angelegt werden."),
                          *log_failure);
    }
    QApplication::setWindowIcon(QIcon(path_to_qstring(paths::resource_path("app_icon.ico"))));
    load_style(app);

    try {
        db::init();
    } catch (const std::exception& error) {
        return fail_start(QStringLiteral("Die Datenbank kann nicht geöffnet werden."), error);
    }

    MainWindow window;
    window.show();
    return QApplication::exec();
}
