/*
 * Turns the exception being handled into how the run ends: guasto_corrente rethrows it and maps
 * its type to an exit status and text, and riferisci_guasto writes that text through segnala.
 */
#include "core/errori.h"

#include <exception>
#include <new>
#include <ostream>

namespace compattatore {

void segnala(std::ostream& err, std::string_view testo) {
    err << nome_nei_messaggi << ' ' << testo << '\n';
}

Guasto guasto_corrente() {
    try {
        // Rethrows the exception being handled so the handlers below sort it by type, most derived
        // first; ErroreFatale and ErrorePiattaforma come before std::exception.
        throw;
    } catch (const ErroreFatale& e) {
        return {uscita_fatale, "Errore n. " + std::to_string(e.numero)};
    } catch (const ErrorePiattaforma& e) {
        return {uscita_piattaforma, e.what(), true, e.causa, e.file};
    } catch (const std::bad_alloc&) {
        return {uscita_piattaforma, "out of memory"};
    } catch (const std::exception& e) {
        return {uscita_piattaforma, e.what()};
    }
}

int riferisci_guasto(std::ostream& err) {
    const Guasto g = guasto_corrente();
    segnala(err, g.testo);
    return g.stato;
}

}  // namespace compattatore
