#include "core/invoice_sessions.h"

#include <algorithm>
#include <set>

namespace billing {

InvoiceSessions invoice_sessions(const std::vector<db::Session>& rows, const Settings& settings) {
    InvoiceSessions invoice;
    std::set<db::Id> named;
    for (const db::Session& session : rows) {
        if (session.invoiced_at) {
            ++invoice.already_invoiced;
        } else if (!session.ended) {
            ++invoice.running;
        } else {
            invoice.billed.push_back(session);
            if (!rate_for(session.hourly_rate, settings) &&
                named.insert(session.customer_id).second) {
                invoice.without_rate.push_back(session.customer);
            }
        }
    }
    return invoice;
}

} // namespace billing
