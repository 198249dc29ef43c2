// The vault of the Linux build, on the host: opens a stored password token with it. As a
// control it first seals and opens a text of its own, so that a token it cannot open is
// told apart from a vault that does not work. Prints "control: ok" and then
// "opened: <text>" (exit 0) or "not opened: <reason>" (exit 1).
//   XDG_CONFIG_HOME=<folder> linux_vault_open <token>
#include "core/vault.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::printf("usage: linux_vault_open <token>\n");
        return 2;
    }
    try {
        if (vault::decrypt(vault::encrypt("Kontrolle", false)) != "Kontrolle") {
            std::printf("control: failed\n");
            return 2;
        }
        std::printf("control: ok\n");
    } catch (const std::exception& error) {
        std::printf("control: failed: %s\n", error.what());
        return 2;
    }
    try {
        std::printf("opened: %s\n", vault::decrypt(argv[1]).c_str());
        return 0;
    } catch (const std::exception& error) {
        std::printf("not opened: %s\n", error.what());
        return 1;
    }
}
