// Conversions at the boundary between the Qt widgets and the UTF-8 core.
#pragma once

#include "platform/platform.h"

#include <QString>
#include <filesystem>
#include <string>
#include <string_view>

inline QString to_qstring(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

inline QString path_to_qstring(const std::filesystem::path& path) {
    return to_qstring(std::string_view(platform::path_to_utf8(path)));
}

inline std::string to_utf8(const QString& text) {
    return text.toStdString();
}

inline std::filesystem::path to_path(const QString& text) {
    return platform::path_from_utf8(text.toStdString());
}
