/*
 * POSIX forms of the file helpers: stat tells presence, std::filesystem removes files and creates
 * folders, and each failure returns the system's message in motivo.
 */
#include "platform/file.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/percorso.h"

namespace compattatore {

StatoFile stato_file(const std::string& percorso) {
    struct stat st {};
    if (::stat(percorso.c_str(), &st) == 0) return StatoFile::presente;
    // Only ENOENT counts as absent. stat follows links, so a dangling link is also absent.
    return errno == ENOENT ? StatoFile::assente : StatoFile::ignoto;
}

std::string nome_registrato(const std::string& percorso) {
    // Names tell letter case apart: the name given is the one stored.
    return nome_file(percorso);
}

bool cancella_file(const std::string& percorso, std::string& motivo) {
    std::error_code ec;
    // Removing nothing is no error, so only ec decides the result.
    std::filesystem::remove(percorso, ec);
    if (ec) motivo = ec.message();
    return !ec;
}

bool crea_cartelle(const std::string& percorso, std::string& motivo) {
    std::error_code ec;
    // An existing folder is no failure.
    std::filesystem::create_directories(percorso, ec);
    if (ec) motivo = ec.message();
    return !ec;
}

}  // namespace compattatore
