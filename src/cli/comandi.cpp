#include "cli/comandi.h"

#include <exception>
#include <iostream>
#include <sstream>
#include <string_view>
#include <utility>

#include "cli/uso.h"
#include "core/errori.h"
#include "core/interfaccia.h"
#include "core/testo.h"
#include "core/utf8.h"
#include "driver/compilazione.h"
#include "platform/blocco_cartella.h"
#include "platform/file.h"
#include "platform/file_letto.h"
#include "platform/file_sostitutivo.h"
#include "platform/percorso.h"
#include "stato/form1.h"
#include "tools/rapporto.h"
#include "track/memorizza_percorso.h"
#include "writers/sorgenti.h"

namespace compattatore {

namespace {

constexpr std::string_view suffisso_linea = "_linea.txt";
constexpr std::string_view suffisso_treno = "-.txt";
// How messages name a source read from standard input.
constexpr std::string_view nome_ingresso = "<stdin>";

// A name as the scenario table holds it: UTF-8 becomes Windows-1252, other bytes stay.
bool in_windows1252(std::string& nome) {
    auto c = da_utf8(nome);
    if (c.esito == ConversioneUtf8::Esito::senza_forma) return false;
    if (c.esito == ConversioneUtf8::Esito::convertito) nome = std::move(c.testo);
    return true;
}

std::string esadecimale(char32_t c) {
    std::ostringstream s;
    s << "U+" << std::uppercase << std::hex;
    s.width(4);
    s.fill('0');
    s << static_cast<uint32_t>(c);
    return s.str();
}

// Reads a source file that an author may have saved as UTF-8 and hands its Windows-1252 form
// to the reader, so each source is read from disk once. A file that cannot be read is a
// failure of the platform (status 4, with the system's reason), found before anything is
// written: an author's earlier output is never replaced by a compile of half the scenario.
// A character with no Windows-1252 form is an error in the source (status 1).
int prepara_sorgente(const std::string& file, std::optional<std::string>& testo,
                     std::ostream& err) {
    std::string byte;
    const bool standard = e_ingresso_standard(file);
    const std::string percorso = standard ? std::string(nome_ingresso) : file;
    try {
        byte = standard ? leggi_ingresso_standard(massimo_sorgente)
                        : leggi_file(file, Accetta::solo_regolare, massimo_sorgente);
    } catch (const ErrorePiattaforma& e) {
        segnala(err, e.what());
        return uscita_piattaforma;
    }
    const bool utf16 = ha_bom_utf16(byte);
    auto c = da_sorgente(byte);
    switch (c.esito) {
        case ConversioneUtf8::Esito::invariato:
            testo = std::move(byte);
            return uscita_ok;
        case ConversioneUtf8::Esito::convertito:
            testo = std::move(c.testo);
            return uscita_ok;
        case ConversioneUtf8::Esito::senza_forma:
            err << nome_nei_messaggi << percorso << ':' << c.riga << ':' << c.colonna
                << ": error: the character " << esadecimale(c.carattere)
                << " has no Windows-1252 form; the file is read as "
                << (utf16 ? "UTF-16 because it begins with a byte-order mark\n"
                          : "UTF-8 because it is valid UTF-8\n");
            break;
        case ConversioneUtf8::Esito::non_valido:
            err << nome_nei_messaggi << percorso << ':' << c.riga << ':' << c.colonna
                << ": error: the file begins with a UTF-16 byte-order mark but is not UTF-16 "
                << (c.carattere != 0 ? "here: the code unit " + esadecimale(c.carattere) +
                                           " is an unpaired surrogate\n"
                                     : "here: it ends in the middle of a character\n");
            break;
    }
    return uscita_sorgenti;
}

// The train number taken from the train file's name: NUMBER is what stands between NAME_ and
// -.txt; a train file not named after the scenario gives what follows its last '_'.
std::optional<std::string> numero_da_file(const std::string& file_treno,
                                          const std::string& nome_scenario, std::string& errore) {
    const std::string f = nome_registrato(file_treno);
    if (e_ingresso_standard(f)) {
        errore = "the train file comes from standard input: give the train number with --train";
        return std::nullopt;
    }
    const std::string prefisso = nome_scenario + "_";
    const auto trattino = f.size() - suffisso_treno.size();
    auto sottolineato = std::string::npos;
    if (finisce_con(f, suffisso_treno)) {
        sottolineato = f.size() >= prefisso.size() + suffisso_treno.size() &&
                               f.compare(0, prefisso.size(), prefisso) == 0
                           ? prefisso.size() - 1
                           : f.rfind('_', trattino);
    }
    if (sottolineato == std::string::npos) {
        errore = "cannot take the train number from '" + f +
                 "': expected a train file named NAME_NUMBER-.txt, or --train NUMBER";
        return std::nullopt;
    }
    return f.substr(sottolineato + 1, trattino - sottolineato - 1);
}

}  // namespace

bool e_ingresso_standard(std::string_view file) {
    return file == "-";
}

std::optional<NomiScenario> nomi_scenario(const OpzioniCompila& o, std::string& errore) {
    NomiScenario n;
    if (e_ingresso_standard(o.file_linea) && e_ingresso_standard(o.file_treno)) {
        errore = "only one of LINE_FILE and TRAIN_FILE can be read from standard input";
        return std::nullopt;
    }
    if (o.nome) {
        n.nome_scenario = *o.nome;
    } else {
        const std::string f = nome_registrato(o.file_linea);
        if (e_ingresso_standard(f)) {
            errore = "the line file comes from standard input: give the scenario name with --name";
            return std::nullopt;
        }
        if (!finisce_con(f, suffisso_linea)) {
            errore = "cannot take the scenario name from '" + f +
                     "': expected a line file named NAME_linea.txt, or --name NAME";
            return std::nullopt;
        }
        n.nome_scenario = f.substr(0, f.size() - suffisso_linea.size());
    }
    if (o.numero) {
        n.numero_treno = *o.numero;
    } else if (auto numero = numero_da_file(o.file_treno, n.nome_scenario, errore)) {
        n.numero_treno = std::move(*numero);
    } else {
        return std::nullopt;
    }
    // Both become part of every file name; one taken from a file name is checked as well.
    errore = difetto_nome("scenario name", n.nome_scenario);
    if (errore.empty()) errore = difetto_nome("train number", n.numero_treno);
    if (!errore.empty()) return std::nullopt;
    if (!in_windows1252(n.nome_scenario)) {
        errore = "the scenario name has a character with no Windows-1252 form";
        return std::nullopt;
    }
    if (!in_windows1252(n.numero_treno)) {
        errore = "the train number has a character with no Windows-1252 form";
        return std::nullopt;
    }
    return n;
}

namespace {

// Sets `form` up for a compile of an author's sources, with nothing read yet.
void prepara_form(Form1& form, const OpzioniCompila& o, const NomiScenario& nomi) {
    form.silenzioso = o.silenzioso;
    form.nome_scenario = nomi.nome_scenario;
    form.numero_treno = nomi.numero_treno;
    // The reader names a source in its messages; one from standard input is read here and
    // handed over as text, so the name is never opened.
    form.file_linea = e_ingresso_standard(o.file_linea) ? nome_ingresso : o.file_linea;
    form.file_treno = e_ingresso_standard(o.file_treno) ? nome_ingresso : o.file_treno;
    // An empty --output is the current directory, not the root.
    form.cartella_programma =
        o.uscita ? (o.uscita->empty() ? "." : *o.uscita) : cartella_di(o.file_linea);
    form.cartella_uscita = form.cartella_programma;
}

// No output may fall on a source, whatever names lead there: the usage status when one would.
int controlla_uscite(const Form1& form, const OpzioniCompila& o, std::ostream& err) {
    std::vector<std::string> uscite;
    if (!o.senza_tracciato && !o.solo_controllo)
        uscite.push_back(form.percorso_uscita(form.nome_scenario + "_linea.dat"));
    if (!o.solo_controllo) {
        uscite.push_back(
            form.percorso_uscita(form.nome_scenario + "_" + form.numero_treno + ".sim"));
        uscite.push_back(
            form.percorso_uscita(form.nome_scenario + "_" + form.numero_treno + ".dat"));
        if (o.rapporto) uscite.push_back(*o.rapporto);
    }
    for (const auto& uscita : uscite) {
        for (const auto* sorgente : {&o.file_linea, &o.file_treno}) {
            if (scriverebbe_su(uscita, *sorgente)) {
                segnala(err, "compile: the output " + uscita + " is the source " + *sorgente +
                                 ", which is never written over");
                return uscita_uso;
            }
        }
    }
    return uscita_ok;
}

// The output folder made and held for this run alone (nothing for `check`).
void occupa_cartella(const Form1& form, const OpzioniCompila& o,
                     std::optional<BloccoCartella>& blocco, std::ostream& err) {
    if (o.solo_controllo) return;
    std::string motivo;
    if (o.uscita && !crea_cartelle(form.cartella_uscita, motivo)) {
        throw ErrorePiattaforma(form.cartella_uscita + ": " + motivo);
    }
    blocco.emplace(form.cartella_uscita, !o.senza_attesa,
                   [&] { segnala(err, messaggio_attesa(form.cartella_uscita)); });
}

// Compiles the sources read into `testi` in memory, prints every message, and replaces the
// outputs when the run allows it; returns the run's status.
int compila_sorgenti(Form1& form, std::optional<std::string> (&testi)[2], const OpzioniCompila& o,
                     std::ostream& err) {
    Compilazione c =
        compila({form.file_linea, std::move(*testi[0])}, {form.file_treno, std::move(*testi[1])},
                form.nome_scenario, form.numero_treno, {.tracciato = !o.senza_tracciato});
    stampa_diagnostiche(c, err, o.silenzioso);
    adotta(form, c);

    int stato;
    Sostituzioni prodotti;
    form.uscite = &prodotti;
    try {
        if (c.interruzione) std::rethrow_exception(c.interruzione);
        if (form.resoconto.fatale != 0) throw ErroreFatale(form.resoconto.fatale);
        if (!o.solo_controllo && !form.celle_percorso.empty()) scrivi_file_binari(form);
        stato = form.resoconto.stato;
        form.uscite = nullptr;
        // A source error (or a warning, with --strict) keeps the last good build, unless the
        // author asks for what could be read.
        const bool fallita =
            stato != uscita_ok || (o.rigoroso && form.resoconto.numero_avvisi() > 0);
        if (!fallita || o.parziale) form.conferma_uscite(prodotti);
    } catch (...) {
        stato = riferisci_guasto(err);
    }
    form.uscite = nullptr;
    prodotti.abbandona();
    return stato;
}

// Closes a compile that ran: the count of warnings, --strict, and the report, which tells
// every ending in which the reader ran, a fatal one included.
int chiudi_compile(const Form1& form, const OpzioniCompila& o, int stato, std::ostream& err) {
    // Every warning was printed as it was found; the count closes the run, and --strict
    // makes a run with warnings fail like one with an error in the sources.
    const size_t avvisi = form.resoconto.numero_avvisi();
    if (avvisi > 0 && !o.silenzioso) {
        segnala(err, std::to_string(avvisi) + (avvisi == 1 ? " warning" : " warnings"));
    }
    if (avvisi > 0 && o.rigoroso && stato == uscita_ok) stato = uscita_sorgenti;
    if (o.rapporto && !o.solo_controllo) {
        try {
            scrivi_rapporto(form, *o.rapporto);
        } catch (const ErrorePiattaforma&) {
            stato = riferisci_guasto(err);
        }
    }
    return stato;
}

}  // namespace

int comando_compile(const OpzioniCompila& o, std::ostream& err, EsitoCompile* esito) {
    std::string errore;
    const auto nomi = nomi_scenario(o, errore);
    if (!nomi) return errore_uso(err, o.solo_controllo ? "check" : "compile", errore);

    InterfacciaMuta muta;
    Form1 form;
    form.interfaccia = &muta;
    form.messaggi = &err;
    prepara_form(form, o, *nomi);
    if (const int s = controlla_uscite(form, o, err); s != uscita_ok) return s;
    std::optional<BloccoCartella> blocco;
    try {
        occupa_cartella(form, o, blocco, err);
    } catch (const ErrorePiattaforma&) {
        return riferisci_guasto(err);
    }
    std::optional<std::string> testi[2];
    for (const auto& [percorso, testo] :
         {std::pair{&o.file_linea, &testi[0]}, std::pair{&o.file_treno, &testi[1]}}) {
        if (const int s = prepara_sorgente(*percorso, *testo, err); s != uscita_ok) return s;
    }
    const int stato = chiudi_compile(form, o, compila_sorgenti(form, testi, o, err), err);
    if (esito) {
        esito->compilato = true;
        esito->scenario = std::move(static_cast<Scenario&>(form));
        esito->resoconto = std::move(form.resoconto);
    }
    return stato;
}

namespace {

// True when neither source file is in the way of `sources` (one that is, or that cannot be
// told about, is named on `err`).
bool nessuna_sorgente_presente(const std::string (&sorgenti)[2], std::ostream& err) {
    bool libero = true;
    for (const auto& f : sorgenti) {
        const StatoFile stato = stato_file(f);
        if (stato == StatoFile::assente) continue;
        segnala(err, "sources: " + f +
                         (stato == StatoFile::presente ? " already exists"
                                                       : ": cannot tell whether it exists") +
                         " (--force replaces it)");
        libero = false;
    }
    return libero;
}

// For editors that expect UTF-8 with bare line feeds; compile reads it back to the same
// bytes.
void conferma_in_utf8(Form1& form, Sostituzioni& scritte, const std::string (&sorgenti)[2]) {
    Sostituzioni in_utf8;
    for (size_t k = 0; k < scritte.quanti(); ++k) {
        const std::string testo = a_utf8(scritte.file(k).leggi_tutto());
        FileSostitutivo& file = in_utf8.nuovo(sorgenti[k], nome_file(sorgenti[k]));
        for (size_t i = 0; i < testo.size(); ++i) {
            if (testo[i] == '\r' && i + 1 < testo.size() && testo[i + 1] == '\n') continue;
            file.scrivi_byte(static_cast<uint8_t>(testo[i]));
        }
        file.completa();
    }
    form.conferma_uscite(in_utf8);
}

}  // namespace

int comando_sources(const std::string& cartella_data, std::ostream& err, const OpzioniSorgenti& o) {
    const std::string cartella = cartella_data.empty() ? "." : cartella_data;
    InterfacciaMuta muta;
    Form1 form;
    form.interfaccia = &muta;
    form.messaggi = &err;
    form.cartella_programma = cartella;
    form.nome_scenario = "VALCRESTINA_TORVE";
    form.numero_treno = "325";
    const std::string sorgenti[] = {form.percorso_linea(), form.percorso_treno()};
    try {
        std::string motivo;
        if (!crea_cartelle(cartella, motivo)) throw ErrorePiattaforma(cartella + ": " + motivo);
        const BloccoCartella blocco(cartella, !o.senza_attesa,
                                    [&] { segnala(err, messaggio_attesa(cartella)); });
        // An author edits these files: none is replaced unless asked, and nothing is written
        // when either is there.
        if (!o.forza && !nessuna_sorgente_presente(sorgenti, err)) return uscita_piattaforma;
        Sostituzioni scritte;
        form.uscite = &scritte;
        dati_linea(form);
        dati_treno(form);
        form.uscite = nullptr;
        if (o.utf8) {
            conferma_in_utf8(form, scritte, sorgenti);
        } else {
            form.conferma_uscite(scritte);
        }
    } catch (const ErrorePiattaforma&) {
        return riferisci_guasto(err);
    }
    return uscita_ok;
}

std::string messaggio_attesa(const std::string& cartella) {
    return "waiting for another run in " + cartella + " to finish";
}

}  // namespace compattatore
