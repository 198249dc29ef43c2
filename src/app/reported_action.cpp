/*
 * Calls the action and passes the message of a caught std::exception to prompts::critical, so an
 * installed responder receives it in place of a box.
 */
#include "app/reported_action.h"

#include "app/prompts.h"

#include <exception>

namespace app {

bool run_reported(QWidget* parent, const QString& title, const QString& what,
                  const std::function<void()>& action) {
    try {
        action();
        return true;
    } catch (const std::exception& error) {
        prompts::critical(parent, title,
                          QStringLiteral("%1:\n%2").arg(what, QString::fromUtf8(error.what())));
        return false;
    }
}

} // namespace app
