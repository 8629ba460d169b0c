/*
 * Compiles in memory on a private Form1 whose interface shows nothing, and moves the scenario,
 * report and final code into a Compilazione that is returned in every case, with the fatal text or
 * the caught exception stored in it; adotta then hands the results to the run's own Form1, and
 * stampa_diagnostiche prints the collected messages.
 */
#include "driver/compilazione.h"

#include <ostream>
#include <utility>

#include "core/errori.h"
#include "core/interfaccia.h"
#include "track/memorizza_percorso.h"

namespace compattatore {

Compilazione compila(Sorgente linea, Sorgente treno, std::string nome_scenario,
                     std::string numero_treno, const OpzioniCompilazione& opzioni) {
    // The silent interface lives in this frame: the form only points at it and does not outlive
    // the call.
    InterfacciaMuta muta;
    Form1 form;
    form.interfaccia = &muta;
    form.stampa_messaggi = false;
    form.senza_file_binari = true;
    form.cancella_sorgenti = false;
    form.nome_scenario = std::move(nome_scenario);
    form.numero_treno = std::move(numero_treno);
    form.file_linea = std::move(linea.nome);
    form.file_treno = std::move(treno.nome);
    form.testo_linea = std::move(linea.testo);
    form.testo_treno = std::move(treno.testo);

    Compilazione c;
    try {
        // memorizza_percorso takes the option as an integer, 1 or 0.
        int32_t j = opzioni.tracciato ? 1 : 0;
        memorizza_percorso(form, j);
    } catch (const ErroreFatale& e) {
        c.testo_fatale = e.what();
    } catch (...) {
        // Kept, not renamed: the caller's handlers see the failure itself.
        c.interruzione = std::current_exception();
    }
    // Only the Scenario base is moved out here; adotta assigns it back into the run's form the
    // same way.
    c.scenario = std::move(static_cast<Scenario&>(form));
    c.resoconto = std::move(form.resoconto);
    c.codice_errore = form.codice_errore;
    c.posizione_errore = form.posizione_errore;
    return c;
}

void adotta(Form1& form, Compilazione& c) {
    static_cast<Scenario&>(form) = std::move(c.scenario);
    form.codice_errore = c.codice_errore;
    form.posizione_errore = c.posizione_errore;
    // The run's list of files already written is moved into the compile's report first, so
    // replacing the form's report keeps that list.
    c.resoconto.scritti = std::move(form.resoconto.scritti);
    form.resoconto = std::move(c.resoconto);
}

void stampa_diagnostiche(const Compilazione& c, std::ostream& out, bool silenzioso) {
    for (const Diagnostica& d : c.resoconto.diagnostiche) {
        if (silenzioso && d.tipo != Diagnostica::Tipo::errore) continue;
        out << d.riga_messaggio() << '\n';
    }
}

}  // namespace compattatore
