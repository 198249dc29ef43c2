// libFuzzer target for the CSV reader and the dialect detection: no input may crash them, and
// every record read must come back unchanged when written and read again.
#include "core/db/csv_format.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace {

void check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text =
        csv_format::without_bom(std::string_view(reinterpret_cast<const char*>(data), size));
    try {
        csv_format::check_utf8(text);
    } catch (const csv_format::FormatError&) {
        // Invalid text is refused; the reader must still cope with it below.
    }
    csv_format::Dialect dialect;
    try {
        dialect = csv_format::detect_dialect(text);
    } catch (const csv_format::FormatError&) {
        dialect = {';', false};
    }
    const auto parsed = [&](const csv_format::Dialect& with) {
        try {
            return std::optional(csv_format::parse(text, with));
        } catch (const csv_format::FormatError&) {
            return std::optional<std::vector<csv_format::Record>>();
        }
    };
    parsed(dialect); // the detected dialect, whatever it reads
    // Spaces dropped after delimiters cannot come back, so the round trip is checked without.
    const csv_format::Dialect exact{dialect.delimiter, false};
    const auto records = parsed(exact);
    if (!records) {
        return 0;
    }
    std::string written;
    for (const auto& record : *records) {
        check(!record.cells.empty());
        csv_format::append_record(written, record.cells, exact.delimiter);
    }
    const std::vector<csv_format::Record> again = csv_format::parse(written, exact);
    check(again.size() == records->size());
    for (std::size_t index = 0; index < again.size(); ++index) {
        check(again[index].cells == (*records)[index].cells);
    }
    return 0;
}
