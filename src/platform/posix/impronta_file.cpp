/*
 * Takes a stat snapshot of a file: size, modification and status-change times in nanoseconds, and
 * inode number. A file that cannot be stat'ed yields a default snapshot with presente false.
 */
#include "platform/impronta_file.h"

#include <sys/stat.h>

namespace compattatore {

namespace {

int64_t nanosecondi(const struct timespec& t) {
    // Seconds are widened before multiplying: tv_sec 2 and tv_nsec 5 give 2000000005.
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

}  // namespace

ImprontaFile impronta_file(const std::string& percorso) {
    struct stat st {};
    ImprontaFile i;
    if (::stat(percorso.c_str(), &st) != 0) return i;
    i.presente = true;
    i.dimensione = static_cast<uint64_t>(st.st_size);
    i.modifica = nanosecondi(st.st_mtim);
    i.cambio = nanosecondi(st.st_ctim);
    i.identita = static_cast<uint64_t>(st.st_ino);
    return i;
}

}  // namespace compattatore
