// The order of the customer list, for either store.
#pragma once

#include "core/search_key.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace db {

// Favourites first, then by name as German readers expect (search_key::plain); names of one
// key by their bytes, then by id. For customers and for their names alone.
template <typename Listed> std::vector<Listed> in_list_order(std::vector<Listed> customers) {
    std::vector<std::string> keys;
    keys.reserve(customers.size());
    for (const Listed& customer : customers) {
        keys.push_back(search_key::plain(customer.name));
    }
    std::vector<size_t> order(customers.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const Listed& first = customers[a];
        const Listed& second = customers[b];
        return std::tie(second.favorite, keys[a], first.name, first.id) <
               std::tie(first.favorite, keys[b], second.name, second.id);
    });
    std::vector<Listed> ordered;
    ordered.reserve(customers.size());
    for (const size_t index : order) {
        ordered.push_back(std::move(customers[index]));
    }
    return ordered;
}

} // namespace db
