#include "core/payment/mod97.h"

#include <string>

namespace payment {

int mod97(std::string_view alphanumerics) {
    int remainder = 0;
    for (const char c : alphanumerics) {
        if (c >= '0' && c <= '9') {
            remainder = (remainder * 10 + (c - '0')) % 97;
        } else {
            remainder = (remainder * 100 + (c - 'A' + 10)) % 97;
        }
    }
    return remainder;
}

bool mod97_holds(std::string_view code) {
    if (code.size() < 4) {
        return false;
    }
    return mod97(std::string(code.substr(4)) + std::string(code.substr(0, 4))) == 1;
}

int mod97_check_digits(std::string_view prefix, std::string_view body) {
    return 98 - mod97(std::string(body) + std::string(prefix) + "00");
}

} // namespace payment
