// libFuzzer target for the readers of other connection managers' files: no input may crash or
// hang them; they read it or refuse it with their own errors. The first byte picks the reader.
#include "core/importing/peers/readers.h"
#include "core/text_encoding.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const importing::PeerSecrets secrets{"geheim", [](const std::string& plain) { return plain; }};
    using namespace importing::peers;
    try {
        switch (data[0] % 5) {
        case 0:
            read_mremoteng(bytes, "f", secrets);
            break;
        case 1:
            read_rdg(bytes, "f");
            break;
        case 2:
            read_rdp_file(bytes, "f");
            break;
        case 3:
            read_remmina(bytes, "f");
            break;
        default:
            read_putty_reg(bytes, "f");
        }
    } catch (const importing::PeerFileError&) {
        // Refused in words: what the reader is for.
    } catch (const text_encoding::DecodeError&) {
        // No text in its encoding: refused as well.
    }
    return 0;
}
