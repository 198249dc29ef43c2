#include "core/db/recently_connected.h"

#include <algorithm>

namespace db {

std::vector<Customer> recently_connected(std::vector<Customer> customers) {
    std::erase_if(customers, [](const Customer& customer) { return !customer.last_session; });
    // Stored stamps are wall-clock readings of one form, so their text sorts as their time.
    std::stable_sort(customers.begin(), customers.end(), [](const Customer& a, const Customer& b) {
        return *a.last_session > *b.last_session;
    });
    return customers;
}

} // namespace db
