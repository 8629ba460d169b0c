/*
 * Gives POSIX answers to session questions. The program always counts as started from a console,
 * and pages are opened through xdg-open. Temporaries go under TMPDIR or /tmp, and the manual and
 * licence are named in words.
 */
#include "platform/sessione.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace compattatore {

bool avviato_da_console() {
    return true;
}

bool apri_con_il_sistema(const std::string& percorso, std::string& motivo) {
    // xdg-open hands the page to the desktop's browser or file manager and returns.
    const char* argomenti[] = {"xdg-open", percorso.c_str(), nullptr};
    pid_t pid = 0;
    const int e = posix_spawnp(&pid, "xdg-open", nullptr, nullptr,
                               const_cast<char* const*>(argomenti), environ);
    if (e != 0) {
        motivo = std::string("xdg-open: ") + std::strerror(e);
        return false;
    }
    int stato = 0;
    // Retries while a signal interrupts the wait, so that the child's exit status is read.
    while (waitpid(pid, &stato, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(stato) || WEXITSTATUS(stato) != 0) {
        motivo = "xdg-open could not open it";
        return false;
    }
    return true;
}

std::string cartella_temporanea() {
    const char* tmp = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp.
    return tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
}

std::string manuale_formato() {
    return "man 5 compattatore";
}

std::string file_licenza() {
    return "the file LICENSE; installed as /usr/share/doc/compattatore/copyright";
}

}  // namespace compattatore
