#include "driver/form_load.h"

#include <exception>

#include "core/errori.h"
#include "documents/documenti.h"
#include "driver/compilazione.h"
#include "platform/file_sostitutivo.h"
#include "track/memorizza_percorso.h"
#include "writers/sorgenti.h"

namespace compattatore {

int Form_Load(Form1& f) {
    f.nome_scenario = "VALCRESTINA_TORVE";
    f.numero_treno = "325";
    f.interfaccia->mostra_attesa();

    // The two sources are written whole, read back from where they were written and never
    // named, so that a run that stops anywhere leaves neither of them behind. The documents
    // and the binary files wait, complete, and take their names together at the end.
    Sostituzioni sorgenti;
    Sostituzioni prodotti;
    struct Ripristina {
        Sostituzioni*& uscite;
        ~Ripristina() { uscite = nullptr; }
    } ripristina{f.uscite};
    f.uscite = &sorgenti;
    dati_linea(f);
    dati_treno(f);

    f.uscite = &prodotti;
    dati_note(f);
    dati_rallentamenti(f);
    dati_scheda(f);

    // The sources are compiled as read back, under the names the reader would give them.
    Compilazione c = compila({f.percorso_linea(), sorgenti.file(0).leggi_tutto()},
                             {f.percorso_treno(), sorgenti.file(1).leggi_tutto()}, f.nome_scenario,
                             f.numero_treno);
    if (f.stampa_messaggi) stampa_diagnostiche(c, f.uscita_messaggi(), f.silenzioso);
    adotta(f, c);
    if (f.resoconto.fatale != 0) {
        // The fatal ending comes before any binary file: the documents stay, as they always did.
        f.interfaccia->mostra_errore(c.testo_fatale);
        f.conferma_uscite(prodotti);
        throw ErroreFatale(f.resoconto.fatale);
    }
    if (c.interruzione) std::rethrow_exception(c.interruzione);
    // After a reader error too: what could be written is written.
    if (!f.celle_percorso.empty()) scrivi_file_binari(f);
    f.conferma_uscite(prodotti);

    f.interfaccia->chiudi_attesa();
    return f.resoconto.stato;
}

}  // namespace compattatore
