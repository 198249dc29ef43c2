#include "app/common/reported_action.h"

#include "app/common/prompts.h"
#include "core/failure_text.h"

namespace app {

QString failure_text(const std::exception& error) {
    return QString::fromStdString(failure_text::for_user(error));
}

bool run_reported(QWidget* parent, const QString& title, const QString& what,
                  const std::function<void()>& action) {
    try {
        action();
        return true;
    } catch (const std::exception& error) {
        prompts::critical(parent, title, QStringLiteral("%1:\n%2").arg(what, failure_text(error)));
        return false;
    }
}

} // namespace app
