// HTML escaping of user text for rich-text labels and reports.
#pragma once

#include <QString>

// Escapes &, <, >, " and ' (Qt's own escaping leaves the apostrophe alone).
QString html_escape(const QString& text);
