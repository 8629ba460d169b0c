// One compile of a scenario, in memory: the two sources as bytes in, the scenario and every
// message out. It opens, writes and deletes no file and prints nothing; reading the sources,
// their encodings, the folder's lock, the binary files, the messages and the report are the
// caller's steps around it. Each call works on its own state: calls on other threads are
// independent of one another.
#pragma once

#include <cstdint>
#include <exception>
#include <iosfwd>
#include <string>

#include "core/scenario.h"
#include "stato/form1.h"

namespace compattatore {

// A source as the compile reads it: the name its messages give it (a path, "<stdin>", an
// editor's buffer) and its bytes in Windows-1252.
struct Sorgente {
    std::string nome;
    std::string testo;
};

struct OpzioniCompilazione {
    // Build the track plan; without it the curves are not read as records.
    bool tracciato = true;
};

struct Compilazione {
    // The scenario table, the cells and the track plan as the compactor left them: after a
    // reader error, what could be read; no cells when the line length was never read.
    Scenario scenario;
    // The reader's error, the warnings, the marker pass's records, the fatal ending and
    // every message in the order found (resoconto.diagnostiche). Nothing is written.
    Resoconto resoconto;
    // The code and position left at the end (the last record of the marker pass, when
    // there is one after the reader).
    int32_t codice_errore = 0;
    int32_t posizione_errore = 0;
    // The fatal ending's text (" Errore n. 1250") when resoconto.fatale is set.
    std::string testo_fatale;
    // A failure with no place in the sources, which stopped the compile: the route too short
    // for the scenario codes (ErrorePiattaforma), memory exhausted. The messages found
    // before it are kept; std::rethrow_exception gives it to the caller's handlers.
    std::exception_ptr interruzione;

    // Whether the binary files can be written: cells were read and the compile ended
    // neither fatally nor interrupted.
    bool da_scrivere() const {
        return !scenario.celle_percorso.empty() && resoconto.fatale == 0 && !interruzione;
    }
};

// Compiles the pair. `nome_scenario` and `numero_treno` (Windows-1252) go into the table and
// into the scenario codes.
Compilazione compila(Sorgente linea, Sorgente treno, std::string nome_scenario,
                     std::string numero_treno, const OpzioniCompilazione& opzioni = {});

// Hands the compile's scenario, its record and its final code to the run's state object, for
// the steps after it (the binary files, the report). The files the run has written stay
// listed; the fatal text and the interruption stay in `c`.
void adotta(Form1& form, Compilazione& c);

// Prints the compile's messages to `out` in the order found, one a line, as a run prints
// them: the reader's error always, the warnings unless `silenzioso`.
void stampa_diagnostiche(const Compilazione& c, std::ostream& out, bool silenzioso);

}  // namespace compattatore
