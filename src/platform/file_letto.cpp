/*
 * Reads whole inputs into memory in 64 KiB blocks: a file through FileInLettura, or standard input
 * through stdio. Either is refused with ErrorePiattaforma once it passes a byte bound. Also lists
 * a folder's regular files, sorted.
 */
#include "platform/file_letto.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/errori.h"
#include "platform/terminale.h"

namespace compattatore {

namespace {

// "larger than 64 MiB": the bound in the unit an author reads best.
std::string oltre(uint64_t massimo) {
    // Only whole mebibytes print as MiB: 67108864 gives "larger than 64 MiB", while 1048577 gives
    // "larger than 1048577 bytes".
    if (massimo >= (uint64_t{1} << 20) && massimo % (uint64_t{1} << 20) == 0) {
        return "larger than " + std::to_string(massimo >> 20) + " MiB";
    }
    return "larger than " + std::to_string(massimo) + " bytes";
}

}  // namespace

std::string leggi_file(const std::string& percorso, Accetta accetta, uint64_t massimo) {
    FileInLettura file;
    std::string motivo;
    if (file.apri(percorso, motivo, accetta)) {
        // A regular file's size is known at opening, so an oversized one is refused before a byte
        // is read.
        if (file.regolare() && file.dimensione() > massimo) {
            throw ErrorePiattaforma("cannot read " + percorso + ": " + oltre(massimo));
        }
        std::string contenuto;
        // Sized from the file at once: the content does not grow piece by piece.
        if (file.regolare() && file.dimensione() < (uint64_t{1} << 30)) {
            contenuto.reserve(static_cast<size_t>(file.dimensione()));
        }
        char blocco[1 << 16];
        std::ptrdiff_t n = 0;
        while ((n = file.leggi(blocco, sizeof blocco, motivo)) > 0) {
            contenuto.append(blocco, static_cast<size_t>(n));
            // Checked after each block, for inputs with no size (pipes, devices) or that grew
            // after opening; the overshoot is at most one block.
            if (contenuto.size() > massimo) {
                throw ErrorePiattaforma("cannot read " + percorso + ": " + oltre(massimo));
            }
        }
        // On a read error n is -1. That case, like a failed open, falls through to the throw with
        // motivo filled by apri or leggi.
        if (n == 0) return contenuto;
    }
    throw ErrorePiattaforma("cannot read " + percorso + ": " + motivo);
}

std::string leggi_ingresso_standard(uint64_t massimo) {
    if (ingresso_standard_chiuso()) {
        throw ErrorePiattaforma("cannot read standard input: it is closed");
    }
    std::string contenuto;
    char blocco[1 << 16];
    size_t n = 0;
    while ((n = std::fread(blocco, 1, sizeof blocco, stdin)) > 0) {
        contenuto.append(blocco, n);
        if (contenuto.size() > massimo) {
            throw ErrorePiattaforma("cannot read standard input: " + oltre(massimo));
        }
    }
    // fread returns 0 both at the end and on an error; ferror tells the two apart.
    if (std::ferror(stdin)) {
        throw ErrorePiattaforma(std::string("cannot read standard input: ") + std::strerror(errno));
    }
    return contenuto;
}

std::vector<std::string> file_nella_cartella(const std::string& cartella) {
    // Paths are UTF-8 on every system: through u8string they reach the system as such.
    const std::u8string u(cartella.begin(), cartella.end());
    std::vector<std::string> nomi;
    std::error_code ec;
    // An empty name means the root. An error opening or advancing ends the loop and keeps the
    // names found so far.
    for (std::filesystem::directory_iterator i(std::filesystem::path(u.empty() ? u8"/" : u), ec),
         fine;
         !ec && i != fine; i.increment(ec)) {
        std::error_code ec_tipo;
        // is_regular_file follows links, so a link to a regular file is listed. A failed type
        // check only skips that entry, through ec_tipo.
        if (!i->is_regular_file(ec_tipo)) continue;
        const std::u8string nome = i->path().filename().u8string();
        nomi.emplace_back(nome.begin(), nome.end());
    }
    // The iterator's order is unspecified; sorting gives byte order.
    std::sort(nomi.begin(), nomi.end());
    return nomi;
}

}  // namespace compattatore
