#include "core/secret.h"

namespace secret {

void wipe(std::string& text) {
    // The characters beyond the size may hold an earlier, longer content.
    text.resize(text.capacity());
    // Volatile, so that the stores are not dropped as dead before the memory is freed.
    volatile char* bytes = text.data();
    for (size_t i = 0; i < text.size(); ++i) {
        bytes[i] = '\0';
    }
    text.clear();
}

void wipe(std::vector<std::string>& texts) {
    for (auto& text : texts) {
        wipe(text);
    }
}

} // namespace secret
