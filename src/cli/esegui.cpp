#include "cli/esegui.h"

#include <iostream>
#include <string>
#include <vector>

#include "cli/aperti.h"
#include "cli/comandi.h"
#include "cli/incorporato.h"
#include "core/errori.h"
#include "platform/programma.h"
#include "platform/segnali.h"
#include "platform/sessione.h"
#include "platform/terminale.h"

namespace compattatore {

int esegui(int argc, char** argv) {
    prepara_terminale();
    prepara_segnali();
    try {
        const auto programma = argomenti_programma(argc, argv);
        if (programma.size() <= 1) return esegui_incorporato(cartella_eseguibile(), true);
        const std::vector<std::string> argomenti(programma.begin() + 1, programma.end());
        // Files dropped on the program or opened with it from the desktop.
        if (!avviato_da_console() && sono_file_aperti(argomenti)) return apri_file(argomenti);
        // Any other argument selects one of the authors' commands.
        const int stato = esegui_comandi(argomenti, std::cout, std::cerr);
        std::cout.flush();
        if (!std::cout) {
            segnala(std::cerr, "standard output could not be written");
            return uscita_piattaforma;
        }
        return stato;
    } catch (...) {
        return riferisci_guasto(std::cerr);
    }
}

}  // namespace compattatore
