// The modules of a QR code as the Swiss QR-bill requires it: the text in byte mode, error
// correction level M, the smallest version that holds it. The Swiss cross in its middle is no
// part of the matrix; whoever draws the code lays it over.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace payment {

class QrMatrix {
public:
    QrMatrix(std::size_t size, std::vector<bool> dark);

    // Modules per side, without the quiet zone around them.
    std::size_t size() const { return size_; }

    // Whether the module in this column and row is dark; (0, 0) is the top left.
    bool dark(std::size_t column, std::size_t row) const { return dark_[row * size_ + column]; }

private:
    std::size_t size_;
    std::vector<bool> dark_;
};

// The QR code of these bytes. Throws std::length_error when no version holds them.
QrMatrix qr_matrix(std::string_view text);

} // namespace payment
