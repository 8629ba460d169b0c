// What the reader passes over although an author most likely meant it: a keyword that names
// no record, fields beyond a record's (a station name or a board text cut at a comma among
// them), records of a kind out of position order, a record that goes on on the next line, a
// time that is no time of day, an item past the end of the route, a file that does not end
// with "[fine]". Each becomes a warning with the file, line and column of the field; the
// reading goes on exactly as without it. A train file from which nothing is read is an error,
// told with its likely cause.
#include <array>
#include <cstdio>
#include <string>
#include <string_view>

#include "core/testo.h"
#include "core/utf8.h"
#include "reader/lettore.h"

namespace compattatore {

namespace {

// The section headers the built-in sources are written with; the reader passes them over by
// design. (The "[generale]" of the line file, and its end, are read as headers.)
constexpr std::array<std::string_view, 12> intestazioni_scritte{
    "[curve]",    "[pendenze]",   "[montagne]",      "[cartelli]", "[indicazioni]", "[fine]",
    "[aderenze]", "[vel_limite]", "[rallentamenti]", "[segnali]",  "[stazioni]",    "[codici]"};

bool intestazione_scritta(std::string_view chiave) {
    for (const auto h : intestazioni_scritte) {
        if (chiave == h) return true;
    }
    return false;
}

}  // namespace

void Lettore::avvisa(std::string_view tipo, std::string testo, bool con_posto) {
    f_.avvisa({std::string(tipo), file_, con_posto ? chiave_posto_.riga : 0,
               con_posto ? chiave_posto_.colonna : 0, std::move(testo)});
}

void Lettore::avvisa_in(Posto dove, std::string_view tipo, std::string testo) {
    f_.avvisa({std::string(tipo), file_, dove.riga, dove.colonna, std::move(testo)});
}

bool Lettore::preso_da_un_record() const {
    for (const TipoRecord& tipo : tipi_record(sezione_)) {
        if (riconosce(tipo)) return true;
    }
    return false;
}

void Lettore::controlla_oltre_il_record() {
    if (ultimo_record_.riga == 0 || chiave_posto_.riga != ultimo_record_.riga ||
        chiave_posto_.riga == riga_avvisata_) {
        return;
    }
    // A comma that ends a record's line leaves an empty field, which does nothing.
    if (f_.campo_letto.empty()) return;
    riga_avvisata_ = chiave_posto_.riga;
    const std::string poi = preso_da_un_record() ? "is read as the keyword of another record"
                                                 : "is ignored with the rest of the line";
    if (ultimo_record_.numero_con_spazio) {
        const auto& [dove, testo] = *ultimo_record_.numero_con_spazio;
        avvisa_in(dove, "number-with-blank",
                  testo +
                      ": a blank ends a number, so the fields from there on are read one "
                      "place later, and " +
                      citato(f_.campo_letto) + " after the " +
                      std::to_string(ultimo_record_.campi) + " fields of " + ultimo_record_.nomi +
                      " " + poi);
        return;
    }
    if (ultimo_record_.stazione) {
        avvisa("station-name-cut", "the station name " + citato(nome_stazione_) +
                                       " ends at a comma; " + citato(f_.campo_letto) +
                                       " after it is not part of the name and " + poi);
        return;
    }
    if (ultimo_record_.cartello) {
        avvisa("board-text-cut", "the board text " + citato(testo_cartello_) +
                                     " ends at a comma; " + citato(f_.campo_letto) +
                                     " after it is not part of the text and " + poi +
                                     "; put the text in double quotes to keep the comma");
        return;
    }
    avvisa("extra-fields", citato(f_.campo_letto) + " follows the " +
                               std::to_string(ultimo_record_.campi) + " fields of " +
                               ultimo_record_.nomi + " and " + poi);
}

void Lettore::controlla_sconosciuta(Sezione sezione) {
    const std::string& campo = f_.campo_letto;
    if (campo.empty() || ha_trattino() || chiave_posto_.riga == riga_avvisata_) return;
    if (intestazione_scritta(chiave_)) return;
    if (sezione == Sezione::generale && fine_sezione()) return;
    riga_avvisata_ = chiave_posto_.riga;
    // A curve is a record even when no track plan is built and the reader passes it over
    // with its numbers.
    for (const TipoRecord& tipo : tipi_record(sezione)) {
        if (tipo.solo_con_tracciato && chiave_di(tipo)) return;
    }
    avvisa("unknown-keyword", citato(campo) + " is not a record keyword; the line is ignored");
}

void Lettore::controlla_ordine(const Riempimento& r, int32_t posizione) {
    avvisa_in(posto_campo(0), "out-of-order",
              citato(nome_record()) + " at " + std::to_string(posizione) +
                  " m comes after the one at " + std::to_string(*r.posizione) +
                  " m: records of a kind must go in position order, so its value takes over "
                  "only at " +
                  std::to_string(r.indice * 50) + " m");
}

void Lettore::controlla_ora(int64_t ore, int64_t minuti, int64_t secondi, size_t campo) {
    if (ore >= 0 && ore <= 23 && minuti >= 0 && minuti <= 59 && secondi >= 0 && secondi <= 59) {
        return;
    }
    std::string testo = "the time " + std::to_string(ore) + ":" + std::to_string(minuti) + ":" +
                        std::to_string(secondi) + " of " + citato(nome_record()) +
                        " is no time of day (hours 0 to 23, minutes and seconds 0 to 59)";
    const int64_t orario = (ore * 60 + minuti) * 60 + secondi;
    if (orario >= 0 && orario < int64_t{100} * 3600) {
        char hms[16];
        std::snprintf(hms, sizeof hms, "%02d:%02d:%02d", static_cast<int>(orario / 3600),
                      static_cast<int>(orario / 60 % 60), static_cast<int>(orario % 60));
        testo += "; it is read as " + std::string(hms);
    }
    avvisa_in(posto_campo(campo), "impossible-time", std::move(testo));
}

void Lettore::controlla_oltre_la_fine(size_t campo, int32_t posizione) {
    if (!lunghezza_ || posizione <= *lunghezza_) return;
    avvisa_in(posto_campo(campo), "past-route-end",
              citato(nome_record()) + " at " + std::to_string(posizione) +
                  " m lies past the end of the route, where no train goes " +
                  lunghezza_in_vigore());
}

void Lettore::controlla_a_capo() {
    if (a_capo_avvisato_ || record_ == nullptr || campo_ == 0) return;
    const Posto dove = posti_[campo_ - 1];
    if (dove.riga <= chiave_posto_.riga) return;
    a_capo_avvisato_ = true;
    riga_avvisata_ = dove.riga;
    avvisa_in(dove, "record-continues",
              citato(nome_record()) + " on line " + std::to_string(chiave_posto_.riga) +
                  " goes on on line " + std::to_string(dove.riga) + ": " + del_campo(campo_ - 1) +
                  " and those after it are read from there (a comma at the end of a line, or a "
                  "blank line, inside a record)");
}

void Lettore::controlla_numero_con_spazio() {
    if (spezzato_ && !ultimo_record_.numero_con_spazio) {
        // The two numbers as they stand: from the first to the end of the second's digits.
        const auto da = static_cast<size_t>(spezzato_->inizio);
        auto a = static_cast<size_t>(campi_->inizio_campo());
        if (a < sorgente_.size() && (sorgente_[a] == '-' || sorgente_[a] == '+')) ++a;
        while (a < sorgente_.size() && sorgente_[a] >= '0' && sorgente_[a] <= '9') ++a;
        ultimo_record_.numero_con_spazio = {
            spezzato_->dove,
            del_campo(spezzato_->campo) + " holds " + citato(sorgente_.substr(da, a - da))};
    }
    spezzato_.reset();
    if (campi_->spazio_dopo_numero()) {
        spezzato_ = NumeroSpezzato{campi_->inizio_campo(), posti_[campo_ - 1], campo_ - 1};
    }
}

void Lettore::controlla_utf8(const std::string& testo) {
    if (chiave_posto_.riga == riga_avvisata_) return;
    if (da_utf8(testo).esito == ConversioneUtf8::Esito::invariato) return;
    riga_avvisata_ = chiave_posto_.riga;
    avvisa_in(posti_[campo_ - 1], "utf8-in-windows-1252",
              citato(testo) + " holds the UTF-8 form of '" + testo +
                  "': the file is read as Windows-1252 because not all of it is UTF-8; save "
                  "the whole file in one encoding");
}

void Lettore::controlla_fine_file() {
    if (fine_letta_) return;
    avvisa_in({campi_->riga(), campi_->colonna()}, "no-fine",
              "the file does not end with '[fine]', as every written source does: was it cut "
              "short?");
}

void Lettore::ricorda_vicino_a_generale() {
    if (chiave_.empty() || chiave_.size() > 40) return;
    const size_t d = distanza(chiave_, "[generale]");
    if (d > 3 || (vicino_generale_ && vicino_generale_->first <= d)) return;
    vicino_generale_ = {d, {chiave_posto_, f_.campo_letto}};
}

void Lettore::nulla_dal_treno() {
    std::string testo = "no field holds '[generale]', so nothing of the train file is read";
    Posto dove;
    size_t nulli = 0;
    bool vuoto = true;
    for (const char c : sorgente_) {
        if (c == '\0') ++nulli;
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') vuoto = false;
    }
    if (sorgente_.empty()) {
        testo = "the train file is empty, so nothing of it is read";
    } else if (nulli * 4 >= sorgente_.size()) {
        testo +=
            ": it looks like UTF-16 without a byte-order mark (many bytes are 0); save it as "
            "UTF-8 or Windows-1252";
    } else if (vuoto) {
        testo = "the train file holds only blanks and line ends, so nothing of it is read";
    } else if (vicino_generale_) {
        dove = vicino_generale_->second.first;
        testo += "; did you mean '[generale]' for " + citato(vicino_generale_->second.second) + "?";
    }
    if (f_.codice_errore == 0) {
        imposta_errore(25, std::nullopt, dove, std::move(testo));
    } else {
        avvisa_in(dove, "no-generale", std::move(testo));
    }
}

void Lettore::ricorda_origine(std::string_view record, int32_t posizione, int64_t cella,
                              CodiceCella codice) {
    if (cella < 0 || static_cast<uint64_t>(cella) >= f_.celle_percorso.size()) return;
    if (!f_.celle_percorso[static_cast<size_t>(cella)].ha(codice)) return;
    // The first record in a cell is the one there; a later one was refused.
    f_.resoconto.origini.emplace(static_cast<int32_t>(cella),
                                 OrigineRecord{std::string(record), posizione, file_,
                                               chiave_posto_.riga, chiave_posto_.colonna});
}

}  // namespace compattatore
