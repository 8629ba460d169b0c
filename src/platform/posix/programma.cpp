/*
 * Finds the folder holding the running program's file and copies the command-line arguments into
 * strings.
 */
#include "platform/programma.h"

#include <string>
#include <vector>

#include "platform/percorso.h"
#include "platform/posix/sistema_posix.h"

namespace compattatore {

std::string cartella_eseguibile() {
    // An empty path means the system cannot tell, so the current folder is used.
    const std::string programma = sistema_posix::percorso_eseguibile();
    // The root is "": "" + "/" + name.
    return programma.empty() ? "." : cartella_di(programma);
}

std::vector<std::string> argomenti_programma(int argc, char** argv) {
    // argv[0] is kept as the first element.
    return std::vector<std::string>(argv, argv + argc);
}

}  // namespace compattatore
