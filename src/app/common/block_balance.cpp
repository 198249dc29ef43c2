#include "app/common/block_balance.h"

#include "app/common/qt_text.h"
#include "core/billing_settings.h"
#include "core/db/hour_blocks.h"
#include "core/hour_blocks.h"
#include "core/settings.h"
#include "core/store/data_store.h"

#include <QDate>

namespace app {

namespace {
// The warning red of the style sheet.
constexpr const char* LOW_COLOR = "#f06a5a";
} // namespace

std::optional<reports::BlockAccount> read_block_account(db::Id customer_id) {
    db::BlockHistory history = store::current().block_history(customer_id);
    if (history.blocks.empty()) {
        return std::nullopt;
    }
    const reports::Report report(std::move(history.sessions), billing::load(settings::store()));
    return reports::block_account(std::move(history.blocks), report);
}

std::string today_text() {
    return to_utf8(QDate::currentDate().toString(Qt::ISODate));
}

QString block_balance_html(std::int64_t minutes) {
    const QString text = to_qstring(hour_blocks::left_text(minutes)).toHtmlEscaped();
    if (!hour_blocks::is_low(minutes)) {
        return text;
    }
    return QStringLiteral("<span style='color:%1'>%2</span>").arg(QLatin1String(LOW_COLOR), text);
}

} // namespace app
