/*
 * Sends text either to a caller-given stream or to a FileSostitutivo for a user-chosen name,
 * decided once in the constructor by e_standard(percorso). Each of scrivi, chiudi and nome then
 * checks whether file_ holds a file.
 */
#include "platform/destinazione.h"

#include <ostream>

#include "core/errori.h"

namespace compattatore {

Destinazione::Destinazione(const std::string& percorso, std::ostream& standard) {
    if (e_standard(percorso)) {
        standard_ = &standard;
    } else {
        // As a name the user gave, a terminal, pipe or standard descriptor at that name is written
        // into rather than replaced.
        file_.emplace(percorso, NomeScelto::dall_utente);
    }
}

void Destinazione::scrivi(std::string_view testo) {
    if (file_) {
        file_->scrivi(testo);
    } else {
        standard_->write(testo.data(), static_cast<std::streamsize>(testo.size()));
    }
}

void Destinazione::chiudi() {
    if (file_) {
        file_->chiudi();
        return;
    }
    standard_->flush();
    // A failed write on the stream shows only in its state after the flush, so it is checked here
    // and raised as ErrorePiattaforma.
    if (!*standard_) throw ErrorePiattaforma("cannot write standard output");
}

std::string Destinazione::nome() const {
    return file_ ? file_->percorso() : "standard output";
}

}  // namespace compattatore
