#pragma once
// What the benches report as memory: the process's resident set, read from /proc.

#include <cstdio>

namespace bench {

// Resident memory of this process in KiB (0 when /proc cannot be read).
inline long residentKiB()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * 4;
}

} // namespace bench
