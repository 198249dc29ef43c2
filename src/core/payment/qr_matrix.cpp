#include "core/payment/qr_matrix.h"

#include <cerrno>
#include <memory>
#include <qrencode.h>
#include <stdexcept>
#include <string>
#include <utility>

namespace payment {
namespace {

struct FreeCode {
    void operator()(QRcode* code) const { QRcode_free(code); }
};

// The lowest bit of each of libqrencode's module bytes tells whether it is dark.
constexpr unsigned char DARK_BIT = 0x01;

} // namespace

QrMatrix::QrMatrix(std::size_t size, std::vector<bool> dark) : size_(size), dark_(std::move(dark)) {
    if (dark_.size() != size_ * size_) {
        throw std::invalid_argument("A QR matrix needs size × size modules.");
    }
}

QrMatrix qr_matrix(std::string_view text) {
    // Version 0 lets the library pick the smallest one.
    const std::unique_ptr<QRcode, FreeCode> code(
        QRcode_encodeData(static_cast<int>(text.size()),
                          reinterpret_cast<const unsigned char*>(text.data()), 0, QR_ECLEVEL_M));
    if (!code) {
        if (errno == ERANGE) {
            throw std::length_error("Der Text ist für einen QR-Code zu lang: " +
                                    std::to_string(text.size()) + " Bytes.");
        }
        throw std::runtime_error("Der QR-Code konnte nicht erstellt werden.");
    }
    const auto size = static_cast<std::size_t>(code->width);
    std::vector<bool> dark(size * size);
    for (std::size_t i = 0; i < dark.size(); ++i) {
        dark[i] = (code->data[i] & DARK_BIT) != 0;
    }
    return QrMatrix(size, std::move(dark));
}

} // namespace payment
