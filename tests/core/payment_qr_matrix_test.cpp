#include "core/payment/qr_matrix.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

namespace {

using payment::QrMatrix;

// The 7 × 7 finder pattern with its top left at (column, row): a dark ring, a light ring and a
// dark 3 × 3 centre.
bool finder_at(const QrMatrix& matrix, std::size_t column, std::size_t row) {
    for (std::size_t y = 0; y < 7; ++y) {
        for (std::size_t x = 0; x < 7; ++x) {
            const std::size_t ring = std::min(std::min(x, y), std::min(6 - x, 6 - y));
            if (matrix.dark(column + x, row + y) != (ring != 1)) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

// The smallest versions that hold these many bytes at level M (14 in version 1, 26 in version 2,
// 84 in version 5, 106 in version 6): digits too are coded as bytes, else 85 of them would fit
// version 3, and level L would hold 85 bytes in version 5.
TEST(QrMatrix, TakesTheSmallestVersionOfByteModeAtLevelM) {
    struct Case {
        std::size_t bytes;
        std::size_t size;
    };
    for (const Case& c : {Case{1, 21}, Case{14, 21}, Case{15, 25}, Case{26, 25}, Case{84, 37},
                          Case{85, 41}, Case{106, 41}}) {
        const QrMatrix matrix = payment::qr_matrix(std::string(c.bytes, '7'));
        EXPECT_EQ(matrix.size(), c.size) << c.bytes << " bytes";
    }
}

// Finder patterns in three corners and the dark module beside the bottom left one (column 8,
// eight rows from the bottom): the matrix is read row by row, not transposed or shifted.
TEST(QrMatrix, LiesTheRightWayRound) {
    const std::string payload =
        "SPC\r\n0200\r\n1\r\nCH4431999123000889012\r\nS\r\nRobert Schneider AG";
    const QrMatrix matrix = payment::qr_matrix(payload);
    const std::size_t far = matrix.size() - 7;
    EXPECT_TRUE(finder_at(matrix, 0, 0));
    EXPECT_TRUE(finder_at(matrix, far, 0));
    EXPECT_TRUE(finder_at(matrix, 0, far));
    EXPECT_FALSE(finder_at(matrix, far, far));
    EXPECT_TRUE(matrix.dark(8, matrix.size() - 8));
}

// Version 40 at level M holds 2331 bytes, no more.
TEST(QrMatrix, RefusesWhatNoVersionHolds) {
    EXPECT_EQ(payment::qr_matrix(std::string(2331, 'a')).size(), 177u);
    EXPECT_THROW(payment::qr_matrix(std::string(2332, 'a')), std::length_error);
}
