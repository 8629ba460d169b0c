// What tells one saved version of a file from the next without reading it: whether it is
// there, its size, the time of its last change and, where the system gives it cheaply, which
// file on the disk stands under the name (an editor that renames a new file over the old one
// puts another there). Two looks that give the same print saw the same version.
#pragma once

#include <cstdint>
#include <string>

namespace compattatore {

struct ImprontaFile {
    bool presente = false;
    uint64_t dimensione = 0;
    int64_t modifica = 0;   // the last change of the contents, in the system's own unit
    int64_t cambio = 0;     // the last change of the file's name or attributes, or 0
    uint64_t identita = 0;  // the file on the disk, or 0 where the system does not say

    bool operator==(const ImprontaFile&) const = default;
};

// The print of the file at `percorso`; a name with nothing there (or that cannot be looked
// at) is not present.
ImprontaFile impronta_file(const std::string& percorso);

}  // namespace compattatore
