// A compiled scenario: what the compactor builds from the two sources and what the three
// binary files hold. Form1 carries it while the stages work on it; a compile hands it over
// whole, and the tools read it by const reference.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/cella.h"
#include "core/tracciato.h"
#include "core/voce_treno.h"

namespace compattatore {

struct Scenario {
    // The scenario table (NAME_NUMBER.sim).
    std::array<voce_treno, voci_record_treno> record_treno{};
    // The track cells (NAME_NUMBER.dat): empty until the line length is read.
    std::vector<cella> celle_percorso;
    int32_t ultima_cella = 0;
    // The track plan (NAME_linea.dat), and whether it is built (0: no plan, curves are not
    // read as records).
    Tracciato tracciato;
    int32_t calcola_tracciato = 0;
};

}  // namespace compattatore
