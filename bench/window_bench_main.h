// The main of the benchmarks that build windows: a Qt application on the offscreen platform
// (unless another is asked for) over a temporary data folder, the benchmarks, then `finish`,
// which releases the windows before the application ends.
#pragma once

#include "core/settings.h"
#include "platform/platform.h"
#include "program_style.h"
#include "support/temp_data_dir.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <functional>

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
