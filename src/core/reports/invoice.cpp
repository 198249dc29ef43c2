#include "core/reports/invoice.h"

#include "core/text_case.h"

#include <map>
#include <set>
#include <utility>

namespace reports {

Invoice invoice(const std::vector<db::Session>& listed, const billing::Settings& settings) {
    Invoice invoice;
    std::vector<db::Session> billed;
    for (const db::Session& session : listed) {
        if (session.invoiced_at) {
            ++invoice.already_invoiced;
        } else if (!session.customer_id) {
            ++invoice.without_customer;
        } else if (!session.ended) {
            ++invoice.running;
        } else {
            billed.push_back(session);
        }
    }
    invoice.billed = Report(std::move(billed), settings);

    std::set<db::Id> named;
    std::map<std::pair<std::string, db::Id>, std::vector<Call>> by_customer;
    for (const Call& call : invoice.billed.calls()) {
        const db::Session& session = *call.rows.front()->session;
        if (!call.billed.rate && named.insert(*session.customer_id).second) {
            invoice.without_rate.push_back(session.customer);
        }
        by_customer[{text_case::to_lower(session.customer), *session.customer_id}].push_back(call);
    }
    for (auto& [customer, calls] : by_customer) {
        invoice.by_customer.push_back(std::move(calls));
    }
    return invoice;
}

} // namespace reports
