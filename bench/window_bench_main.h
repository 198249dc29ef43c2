// The main of the benchmarks that build windows: a Qt application on the offscreen platform
// (unless another is asked for) over a temporary data folder, the benchmarks, then `finish`,
// which releases the windows before the application ends.
#pragma once

#include "core/paths.h"
#include "core/settings.h"
#include "platform/platform.h"
#include "support/temp_data_dir.h"

#include <QApplication>
#include <QFile>
#include <benchmark/benchmark.h>
#include <functional>

// The program's own style sheet, which decides the size of every list item.
inline void load_program_style(QApplication& app) {
    QFile file(QString::fromStdString(platform::path_to_utf8(paths::resource_path("style.qss"))));
    if (file.open(QIODevice::ReadOnly)) {
        app.setStyleSheet(QString::fromUtf8(file.readAll()));
    }
}

// Paints the whole window now, as its first exposure or a change makes the system ask, and
// deletes what the last change handed to deferred deletion.
inline void paint_now(QWidget& window) {
    QApplication::processEvents();
    window.repaint();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

inline int run_window_benchmarks(int argc, char** argv,
                                 const std::function<void(QApplication&)>& prepare,
                                 const std::function<void()>& finish) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    prepare(app);
    const testing_support::TempDataDir folder;
    settings::set(settings::AUTO_BACKUP, false);
    settings::set(settings::LEGACY_ASKED, true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    finish();
    return 0;
}
