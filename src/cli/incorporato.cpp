#include "cli/incorporato.h"

#include <iostream>
#include <string>

#include "cli/comandi.h"
#include "core/errori.h"
#include "driver/form_load.h"
#include "platform/blocco_cartella.h"
#include "platform/file.h"
#include "platform/percorso.h"
#include "platform/scelta_interfaccia.h"
#include "platform/sessione.h"
#include "stato/form1.h"

namespace compattatore {

namespace {

// What a failure tells the person: the failure, then what to do about it. On a console, the
// command that writes elsewhere; to a person who started the program from the desktop, what
// to do there: close the program that holds a file, or put the program where it may write.
std::string testo_guasto(const Guasto& g, const std::string& cartella, bool accanto_al_programma) {
    const std::string nome(nome_nei_messaggi);
    std::string testo = nome + ' ' + g.testo;
    if (!g.della_piattaforma) return testo;
    const std::string dove = cartella.empty() ? std::string("/") : cartella;
    if (avviato_da_console()) {
        // An installed program usually may not write beside itself, so the no-argument run
        // names the way out.
        if (accanto_al_programma) {
            testo += "\n" + nome +
                     " the run without arguments writes its files beside the program, in " + dove +
                     "; 'compattatore run DIR' does the same run in a directory of your choice";
        }
        return testo;
    }
    const std::string file = g.file.empty() ? std::string("a file") : nome_file(g.file);
    switch (g.causa) {
        case CausaGuasto::in_uso:
            testo += "\n\n" + file +
                     " is open in another program, most likely the simulator or an editor. "
                     "Close that program, then start compattatore again. The earlier files "
                     "are as they were.";
            break;
        case CausaGuasto::non_scrivibile:
            if (accanto_al_programma) {
                testo += "\n\ncompattatore writes its files beside itself, in " + dove +
                         ", and may not write there. Copy compattatore.exe into a folder of your "
                         "own (in Documents, for example) and start it from there.";
            } else {
                testo += "\n\ncompattatore may not write in " + dove +
                         ". Choose a folder of your own (in Documents, for example).";
            }
            break;
        case CausaGuasto::altra:
            break;
    }
    return testo;
}

}  // namespace

int esegui_incorporato(const std::string& cartella, bool accanto_al_programma, bool attendi) {
    // The desktop window when the executable registered one and a display opens, else the
    // terminal.
    const auto interfaccia = scegli_interfaccia();
    Form1 form;
    form.interfaccia = interfaccia.get();
    form.cartella_programma = cartella;
    try {
        std::string motivo;
        if (!accanto_al_programma && !crea_cartelle(cartella, motivo)) {
            throw ErrorePiattaforma(cartella + ": " + motivo);
        }
        // One run at a time in the folder, from the first source written to the last file
        // named.
        const BloccoCartella blocco(cartella, attendi,
                                    [&] { segnala(std::cerr, messaggio_attesa(cartella)); });
        const int stato = Form_Load(form);
        // A run into a folder of the person's choice, started from the desktop (the
        // Start-menu entry): the folder is shown, where they find the six files.
        if (stato == uscita_ok && !accanto_al_programma && !avviato_da_console()) {
            interfaccia->mostra_cartella(cartella);
        }
        return stato;
    } catch (...) {
        const Guasto g = guasto_corrente();
        // The fatal ending has been shown where it happened.
        if (g.stato == uscita_fatale) return g.stato;
        // Reported on standard error, and in a box on a desktop, where nobody may be reading
        // standard error.
        interfaccia->chiudi_attesa();
        interfaccia->mostra_guasto(testo_guasto(g, cartella, accanto_al_programma));
        return g.stato;
    }
}

}  // namespace compattatore
