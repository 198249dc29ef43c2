// Runs a page action whose failure the user must learn about: a critical box with the
// failure's own text instead of a crash or a silent end.
#pragma once

#include <QString>
#include <exception>
#include <functional>

class QWidget;

namespace app {

// The failure as the user reads it in a box: for the common failures of the data store and the
// system a German sentence of what happened and what to do, then the system's own text.
QString failure_text(const std::exception& error);

// Runs `action`; when it throws, shows a critical box titled `title` with "{what}:\n{error}",
// the error as failure_text gives it, and returns false. Returns true when the action ran to
// its end.
bool run_reported(QWidget* parent, const QString& title, const QString& what,
                  const std::function<void()>& action);

} // namespace app
