/*
 * Prints one labelled line of process memory to stderr, in MiB: the kernel's figures, read in kB,
 * and glibc's heap figures, read in bytes.
 */
#pragma once
#include <malloc.h>
#include <cstdio>
#include <cstring>
inline void memProbe(const char* label) {
    FILE* f = std::fopen("/proc/self/status", "r");
    char line[256]; long rss = 0, anon = 0, file = 0, hwm = 0;
    while (std::fgets(line, sizeof line, f)) {
        /* A pattern that does not match leaves its variable alone, so all four can be tried on
           each line. */
        std::sscanf(line, "VmRSS: %ld", &rss); std::sscanf(line, "RssAnon: %ld", &anon);
        std::sscanf(line, "RssFile: %ld", &file); std::sscanf(line, "VmHWM: %ld", &hwm);
    }
    std::fclose(f);
    struct mallinfo2 mi = mallinfo2();
    std::fprintf(stderr, "MEM %-34s rss %6.1f hwm %6.1f anon %6.1f file %6.1f | inuse %6.1f mmap %6.1f arena %6.1f free %6.1f\n", label,
                 rss / 1024.0, hwm / 1024.0, anon / 1024.0, file / 1024.0, (mi.uordblks + mi.hblkhd) / 1048576.0, mi.hblkhd / 1048576.0,
                 mi.arena / 1048576.0, mi.fordblks / 1048576.0);
}
