// The program's own style sheet for the benchmarks' windows.
#pragma once

#include "core/paths.h"
#include "platform/platform.h"

#include <QApplication>
#include <QFile>

// Loaded as the program loads it; it decides the size of every list item.
inline void load_program_style(QApplication& app) {
    QFile file(QString::fromStdString(platform::path_to_utf8(paths::resource_path("style.qss"))));
    if (file.open(QIODevice::ReadOnly)) {
        app.setStyleSheet(QString::fromUtf8(file.readAll()));
    }
}
