// A second program on the data folder for the tests. Without arguments it claims the folder as
// Wartorium does, says "bereit" and holds it until its standard input ends or it is killed;
// with "idle" it claims nothing and just lives for three seconds, as a program started from
// Wartorium may outlive it.
#include "app/startup/data_folder_lock.h"

#include <chrono>
#include <iostream>
#include <string>
#include <thread>

int main(int argc, char* argv[]) {
    if (argc > 1 && std::string(argv[1]) == "idle") {
        std::this_thread::sleep_for(std::chrono::seconds(3));
        return 0;
    }
    const app::DataFolderClaim claim = app::claim_data_folder();
    if (!claim.lock) {
        return 1;
    }
    std::cout << "bereit" << std::endl;
    for (std::string line; std::getline(std::cin, line);) {
    }
    return 0;
}
