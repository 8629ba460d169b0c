#include "platform/impronta_file.h"

#include <windows.h>

#include "platform/windows/sistema_windows.h"

namespace compattatore {

namespace {

int64_t centinaia_di_ns(const FILETIME& t) {
    return static_cast<int64_t>((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
}

}  // namespace

// Size and time of the last write, from the directory entry: nothing is opened, so an
// editor that is writing the file is never kept from it. A file renamed over another keeps
// the old one's creation time (the system's tunnelling), so that tells nothing here.
ImprontaFile impronta_file(const std::string& percorso) {
    WIN32_FILE_ATTRIBUTE_DATA a{};
    ImprontaFile i;
    if (!GetFileAttributesExW(in_utf16(percorso).c_str(), GetFileExInfoStandard, &a)) return i;
    i.presente = true;
    i.dimensione = (static_cast<uint64_t>(a.nFileSizeHigh) << 32) | a.nFileSizeLow;
    i.modifica = centinaia_di_ns(a.ftLastWriteTime);
    return i;
}

}  // namespace compattatore
