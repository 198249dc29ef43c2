// The process's memory apart from mapped files, for the benchmarks: the peak that the system
// reports counts the database pages that SQLite reads through its memory map too.
#pragma once

#include <fstream>
#include <string>

// RssAnon now, in kB (Linux); 0 where the system does not say.
inline long private_memory_kb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("RssAnon:")) {
            return std::stol(line.substr(8));
        }
    }
    return 0;
}
