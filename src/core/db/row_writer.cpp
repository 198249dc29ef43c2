#include "core/db/row_writer.h"

#include "core/billing.h"

#include <stdexcept>

namespace db {

void RowWriter::check_rate(std::optional<std::int64_t> cents) {
    if (cents && !billing::in_range(*cents)) {
        throw std::invalid_argument("Der Stundensatz " + billing::format_cents(*cents) +
                                    " liegt nicht zwischen 0.00 und " +
                                    billing::format_cents(billing::LARGEST_CENTS) + ".");
    }
}

} // namespace db
