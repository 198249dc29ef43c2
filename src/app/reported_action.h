// Runs a page action whose failure the user must learn about: a critical box with the
// failure's own text instead of a crash or a silent end.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace app {

// Runs `action`; when it throws, shows a critical box titled `title` with "{what}:\n{error}"
// and returns false. Returns true when the action ran to its end.
bool run_reported(QWidget* parent, const QString& title, const QString& what,
                  const std::function<void()>& action);

} // namespace app
