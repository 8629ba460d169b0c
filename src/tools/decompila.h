// Turning a compiled scenario back into the two source files. The records come back from
// what the files hold: the general values, the stations and the boards' texts from the
// table; gradients, speeds, adhesion, mountains, signals, slowdowns, speed boards and
// abbattimenti from the cells (the station marks, the marker pass's marks and the reserved
// slots are recognised as the compactor's own); the curves from the track plan, whose walk
// is repeated to the bit. The sources are then compiled in memory and compared with what
// was read: sources that would compile to other bytes are never handed out.
#pragma once

#include <iosfwd>
#include <stdexcept>
#include <string>

#include "core/scenario.h"

namespace compattatore {

// The two sources, Windows-1252 with CR LF, and whether they compile with the track plan.
struct SorgentiDecompilate {
    std::string linea;
    std::string treno;
    bool tracciato = true;
};

// The files hold what no source can produce; what() names the cell, entry or point and why.
// `vicine` holds the closest sources when the files could be read as sources at all.
class ErroreDecompilazione : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
    ErroreDecompilazione(const std::string& perche, SorgentiDecompilate v)
        : std::runtime_error(perche), vicine(std::move(v)), ha_vicine(true) {}
    SorgentiDecompilate vicine;
    bool ha_vicine = false;
};

// The sources of `compilato` (its table, its cells and, when calcola_tracciato is not 0, its
// track plan) named `nome_scenario` and `numero_treno`, checked by a compile in memory.
// Throws ErroreDecompilazione when the files cannot be turned back exactly.
SorgentiDecompilate decompila(const Scenario& compilato, const std::string& nome_scenario,
                              const std::string& numero_treno);

// The first place where two compiled scenarios differ, in words; empty when they are the
// same byte for byte.
std::string prima_differenza(const Scenario& atteso, const Scenario& ottenuto);

struct OpzioniDecompile {
    std::string sim;     // NAME_NUMBER.sim, with NAME_NUMBER.dat and NAME_linea.dat beside it
    std::string uscita;  // folder of the sources; empty: the folder of the .sim
    bool utf8 = false;
    bool forza = false;
    bool controllo = false;  // decompile and recompile in memory, compare, write nothing
    bool parziale = false;   // on a refusal, write the closest sources, the place commented
};

// The `decompile` command: status 0 done (or identical with `controllo`), 1 files that cannot
// be turned back (the closest sources written with `parziale`), 2 a name that is not
// NAME_NUMBER.sim, 4 a file that cannot be read, does not decode or cannot be written (or a source
// already there without `forza`).
int comando_decompile(const OpzioniDecompile& o, std::ostream& out, std::ostream& err);

}  // namespace compattatore
