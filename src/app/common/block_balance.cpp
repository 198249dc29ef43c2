#include "app/common/block_balance.h"

#include "app/common/qt_text.h"
#include "core/billing_settings.h"
#include "core/db/hour_blocks.h"
#include "core/db/sessions.h"
#include "core/hour_blocks.h"
#include "core/settings.h"

#include <QDate>
#include <algorithm>

namespace app {

namespace {
// The warning red of the style sheet.
constexpr const char* LOW_COLOR = "#f06a5a";
} // namespace

std::optional<reports::BlockAccount> read_block_account(db::Id customer_id) {
    std::vector<db::HourBlock> blocks = db::list_hour_blocks(customer_id);
    if (blocks.empty()) {
        return std::nullopt;
    }
    const std::string first_day =
        std::min_element(blocks.begin(), blocks.end(), [](const auto& one, const auto& other) {
            return one.start < other.start;
        })->start;
    const reports::Report report(db::list_sessions(first_day, today_text(), customer_id),
                                 billing::load(settings::store()));
    return reports::block_account(std::move(blocks), report);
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
