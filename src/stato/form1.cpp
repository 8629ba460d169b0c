/*
 * Provides the services that every stage of Form1 shares: a fatal error that shows its message and
 * throws, path building for the program and output directories, writing a text table to a file,
 * and the message channel. A text file is either written and named at once or completed inside the
 * pending Sostituzioni set, which names it later. Every warning, reader error and marker-pass
 * record passes through diagnostica. It prints the message when asked and always appends it to
 * resoconto.diagnostiche, so the kept list and the printed lines share one order.
 */
#include "stato/form1.h"

#include <iostream>
#include <string>
#include <utility>

#include "core/codici_errore.h"
#include "core/errori.h"
#include "platform/file_sostitutivo.h"
#include "platform/nomi_file.h"
#include "platform/percorso.h"

namespace compattatore {

namespace {
// A table line equal to this text ends the written file, and the marker itself is never written.
constexpr std::string_view marcatore_fine = "riferimento fine del file";
}

void Form1::conferma_uscite(Sostituzioni& insieme) {
    // The guard's destructor copies the named files into scritti even when conferma throws, so
    // files named before a failure are still listed.
    struct Annota {
        Form1& f;
        Sostituzioni& s;
        ~Annota() {
            f.resoconto.scritti.insert(f.resoconto.scritti.end(), s.nominati().begin(),
                                       s.nominati().end());
        }
    } annota{*this, insieme};
    insieme.conferma();
}

void Form1::errore(const std::string& a) {
    const std::string testo = " Errore n. " + a;
    interfaccia->mostra_errore(testo);
    // Only the digits of `a` are kept, in order: "12a50" gives 1250, and a text with no digit
    // leaves the fatal code at 0.
    int numero = 0;
    for (char c : a) {
        if (c >= '0' && c <= '9') numero = numero * 10 + (c - '0');
    }
    // Stored before the throw, so the report and the exit status can read the code after the
    // exception has unwound the run.
    resoconto.fatale = numero;
    throw ErroreFatale(numero);
}

std::string Form1::unisci(const std::string& cartella, std::string_view nome) {
    std::string percorso = cartella;
    percorso += separatore_cartelle();
    percorso += nome_per_il_sistema(nome);
    return percorso;
}

std::string Form1::percorso_programma(std::string_view nome) const {
    return unisci(cartella_programma, nome);
}

std::string Form1::percorso_uscita(std::string_view nome) const {
    // An empty output directory means the binary files go beside the program.
    return unisci(cartella_uscita.empty() ? cartella_programma : cartella_uscita, nome);
}

std::string Form1::percorso_linea() const {
    // With no file named, the line source is NAME_linea.txt in the program directory.
    return file_linea.empty() ? percorso_programma(nome_scenario + "_linea.txt") : file_linea;
}

std::string Form1::percorso_treno() const {
    // Scenario "X" and train "7" give X_7-.txt in the program directory.
    return file_treno.empty() ? percorso_programma(nome_scenario + "_" + numero_treno + "-.txt")
                              : file_treno;
}

void Form1::scrivi_testo(std::string_view nome, const char* const* righe, size_t quante) {
    const auto scrivi_righe = [&](FileSostitutivo& file) {
        for (size_t i = 0; i < quante; ++i) {
            const std::string_view riga = righe[i];
            // Stops before the marker. A table without the marker is written whole, all `quante`
            // lines.
            if (riga == marcatore_fine) break;
            file.scrivi(riga);
            file.scrivi("\r\n");
        }
    };
    // With a pending set the file is only completed here; its name is added to scritti when the
    // set is confirmed (see conferma_uscite), so only the direct path below lists it itself.
    if (uscite != nullptr) {
        FileSostitutivo& file = uscite->nuovo(percorso_programma(nome), std::string(nome));
        scrivi_righe(file);
        file.completa();
        return;
    }
    FileSostitutivo file(percorso_programma(nome));
    scrivi_righe(file);
    file.chiudi();
    resoconto.scritti.emplace_back(nome);
}

std::ostream& Form1::uscita_messaggi() {
    return messaggi ? *messaggi : std::cerr;
}

std::string Diagnostica::riga_messaggio() const {
    std::string uscita = "compattatore:";
    const auto posto = [&] {
        // The line and column are printed only for a known line (above 0), and the column always
        // follows the line.
        if (riga > 0) uscita += std::to_string(riga) + ':' + std::to_string(colonna) + ':';
    };
    switch (tipo) {
        case Tipo::avviso:
            // A warning always prints its file, even an empty one.
            uscita += file + ':';
            posto();
            uscita += " warning: ";
            break;
        case Tipo::errore:
            // An error with no file prints as "compattatore: error N: text".
            if (!file.empty()) {
                uscita += file + ':';
                posto();
            }
            uscita += " error " + std::to_string(codice) + ": ";
            break;
        case Tipo::marcatura:
            // A mark has a place only when the record that caused it is known.
            if (record) {
                uscita += file + ':';
                posto();
            }
            uscita += " warning " + std::to_string(codice) + ": ";
            break;
    }
    return uscita + testo;
}

void Form1::diagnostica(Diagnostica d) {
    // An error is printed even with silenzioso set; a warning only without it. Every message is
    // kept either way.
    if (stampa_messaggi && (d.tipo == Diagnostica::Tipo::errore || !silenzioso)) {
        uscita_messaggi() << d.riga_messaggio() << '\n';
    }
    resoconto.diagnostiche.push_back(std::move(d));
}

void Form1::segnala_errore_lettore() {
    ErroreSorgente& e = resoconto.lettore;
    if (e.messaggio.empty()) {
        // No cause in words: the code's meaning, with the position where the code has one.
        const auto d = descrivi_codice(e.codice);
        e.messaggio = d.significato;
        // For example, a code described with a position and e.posizione 1200 gives "... (position
        // 1200 m)".
        if (d.con_posizione) e.messaggio += " (position " + std::to_string(e.posizione) + " m)";
    }
    diagnostica({Diagnostica::Tipo::errore, "", e.codice, e.file, e.riga, e.colonna, e.messaggio});
}

void Form1::segnala_registrazione(const Registrazione& r) {
    Diagnostica d{Diagnostica::Tipo::marcatura, "", r.codice, "", 0, 0, "", r.origine};
    d.testo = std::string(descrivi_codice(r.codice).significato) + " (position " +
              std::to_string(r.posizione) + " m";
    if (r.origine) {
        d.file = r.origine->file;
        d.riga = r.origine->riga;
        d.colonna = r.origine->colonna;
        d.testo +=
            "; for the " + r.origine->record + " at " + std::to_string(r.origine->posizione) + " m";
    }
    d.testo += ")";
    // A slowdown whose windows are all taken gives the same record several times over.
    if (!resoconto.righe_registrazioni.insert(d.riga_messaggio()).second) return;
    diagnostica(std::move(d));
}

void Form1::avvisa(Avviso a) {
    // A warning has no code, so 0 is passed for it.
    diagnostica({Diagnostica::Tipo::avviso, a.tipo, 0, a.file, a.riga, a.colonna, a.testo});
    resoconto.avvisi.push_back(std::move(a));
}

}  // namespace compattatore
