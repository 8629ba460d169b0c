// Turns compiled scenarios back into sources. The input is the line file, a NUL byte and the
// train file, as for compila_fuzz: the pair is compiled in memory and its scenario decompiled;
// a decompile that succeeds has already compiled its sources to the same bytes, or it would
// have refused. The same bytes are also read as a scenario table and as cells, so that files
// that no compile wrote reach the decompiler too: it may refuse them, never crash. The track
// plan is built only for inputs whose length is a multiple of 4, as in compila_fuzz.
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>

#include "driver/compilazione.h"
#include "tools/decodifica.h"
#include "tools/decompila.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t quanti) {
    using namespace compattatore;
    const std::string_view ingresso(reinterpret_cast<const char*>(dati), quanti);
    const auto nul = ingresso.find('\0');
    const std::string linea(ingresso.substr(0, nul));
    const std::string treno(nul == std::string_view::npos ? std::string_view{}
                                                          : ingresso.substr(nul + 1));
    OpzioniCompilazione o;
    o.tracciato = quanti % 4 == 0;
    try {
        const Compilazione c =
            compila({"FUZZ_linea.txt", linea}, {"FUZZ_1-.txt", treno}, "FUZZ", "1", o);
        if (c.da_scrivere() && c.resoconto.lettore.codice == 0) decompila(c.scenario, "FUZZ", "1");
    } catch (const ErroreDecompilazione&) {
    } catch (const std::exception&) {
    }
    // The first part as a table, the rest as cells.
    try {
        Scenario s;
        s.record_treno = decodifica_sim(linea);
        s.celle_percorso = decodifica_celle(treno);
        s.ultima_cella = static_cast<int32_t>(s.celle_percorso.size()) - 1;
        decompila(s, s.record_treno[85].testo, s.record_treno[86].testo);
    } catch (const ErroreDecodifica&) {
    } catch (const ErroreDecompilazione&) {
    } catch (const std::bad_alloc&) {
    }
    return 0;
}
