// The reader's machinery: the tables of record kinds, the loop that offers each keyword to
// them, the files, the errors and the fills of the cells.
#include "reader/lettore.h"

#include <cassert>

#include "core/arrotonda.h"
#include "core/codici_errore.h"
#include "core/errori.h"
#include "core/utf8.h"
#include "platform/file.h"
#include "platform/file_letto.h"

namespace compattatore {

namespace {

// ---- the record kinds ---------------------------------------------------------------------
// Their fields, named as the format's reference names them, in the order they are read.

constexpr std::string_view campi_lunghezza[] = {"lunghezza"};
// The names are what del_campo prints for field n of a record, so each table's order must match
// the order in which its reading function asks for fields; the table's size is also the field
// count that the extra-fields warning and campo_illeggibile report.
constexpr std::string_view campi_progressiva[] = {"inizio", "fine", "valore"};
constexpr std::string_view campi_sfondo[] = {"valore"};
constexpr std::string_view campi_ripetizione[] = {"inizio", "fine"};

constexpr std::string_view campi_pendenza[] = {"posizione", "pendenza"};
constexpr std::string_view campi_curva[] = {"inizio", "lunghezza"};
constexpr std::string_view campi_montagna[] = {"inizio", "fine", "tipo"};
constexpr std::string_view campi_indicatori[] = {"posizione", "vas", "vbs", "vcs",     "strisces",
                                                 "vad",       "vbd", "vcd", "strisced"};
constexpr std::string_view campi_cartello[] = {"posizione", "testo"};

constexpr std::string_view campi_massa[] = {"percentuale"};
constexpr std::string_view campi_vetture[] = {"vetture"};
constexpr std::string_view campi_velocita[] = {"posizione", "velocita"};
constexpr std::string_view campi_aderenza[] = {"posizione", "aderenza"};
constexpr std::string_view campi_orologio[] = {"ore", "minuti", "secondi"};
constexpr std::string_view campi_sabbia[] = {"sabbia"};
constexpr std::string_view campi_segnale[] = {"posizione", "sx", "s1", "s2", "s3",   "rapp",
                                              "dx",        "d1", "d2", "d3", "tempo"};
constexpr std::string_view campi_rallentamento[] = {"inizio", "v", "l", "f_tt", "f_ta", "d_v"};
constexpr std::string_view campi_abbattimento[] = {"posizione", "valore"};
// The name is the last of the 17 fields, so a comma inside it leaves the rest of the name as a
// field past the record, which controlla_oltre_il_record reports as a cut station name.
constexpr std::string_view campi_stazione[] = {
    "posizione", "tipo", "lunghezza", "opzione_1", "opzione_2", "opzione_3", "a1",      "a2",  "a3",
    "b1",        "b2",   "b3",        "sosta",     "ore",       "minuti",    "secondi", "nome"};

using L = Lettore;
// Short aliases that keep each row of the tables below on one or two lines; C stands for the line
// section.
constexpr Sezione G = Sezione::generale;
constexpr Sezione C = Sezione::linea;
constexpr Sezione T = Sezione::treno;

// "[generale]": the route length in any letter case, the others as written.
const TipoRecord tipi_generale[] = {
    {"lunghezza percorso", G, "lunghezza", "percorso", false, false, campi_lunghezza,
     &L::lunghezza_percorso},
    {"progressiva chilometrica tre", G, "tre", "progressiva", true, false, campi_progressiva,
     &L::progressiva_tre},
    {"progressiva chilometrica due", G, "due", "progressiva", true, false, campi_progressiva,
     &L::progressiva_due},
    {"progressiva chilometrica uno", G, "uno", "progressiva", true, false, campi_progressiva,
     &L::progressiva_uno},
    {"sfondo uno", G, "sfondo", "uno", true, false, campi_sfondo, &L::sfondo_uno},
    {"sfondo due", G, "sfondo", "due", true, false, campi_sfondo, &L::sfondo_due},
    {"sfondo tre", G, "sfondo", "tre", true, false, campi_sfondo, &L::sfondo_tre},
    {"ripetizione segnali", G, "segnali", "ripetizione", true, false, campi_ripetizione,
     &L::ripetizione_segnali},
};

// The fifth value of a row picks matching on the keyword as written (true) or lowercased (false);
// the sixth makes the kind count only when a track plan is computed, which here holds for 'curva'
// alone.
const TipoRecord tipi_linea[] = {
    {"pendenza", C, "pendenza", "", false, false, campi_pendenza, &L::pendenza},
    {"curva", C, "curva", "", false, true, campi_curva, &L::curva},
    {"montagna", C, "montagna", "", false, false, campi_montagna, &L::montagna},
    {"indicatori_vmax", C, "indicatori_v", "", false, false, campi_indicatori, &L::indicatori_vmax},
    {"cartello_indicatore", C, "cartello", "indicat", false, false, campi_cartello,
     &L::cartello_indicatore},
};

// Keywords match by substring, so one keyword can match several kinds; offri then reads each of
// them in this table order, all from the same fields.
const TipoRecord tipi_treno[] = {
    {"percentuale massa frenata", T, "frenata", "massa", false, false, campi_massa,
     &L::massa_frenata},
    {"numero vetture", T, "vetture", "", false, false, campi_vetture, &L::numero_vetture},
    {"velocita", T, "velocit", "", false, false, campi_velocita, &L::velocita},
    {"aderenza", T, "aderenza", "", false, false, campi_aderenza, &L::aderenza},
    {"orologio", T, "orologio", "", false, false, campi_orologio, &L::orologio},
    {"sabbia", T, "sabbia", "", false, false, campi_sabbia, &L::sabbia},
    {"segnale", T, "segnale", "", false, false, campi_segnale, &L::segnale},
    {"rallentamento", T, "rallentamento", "", false, false, campi_rallentamento, &L::rallentamento},
    {"abbattimento", T, "abbattimento", "", false, false, campi_abbattimento, &L::abbattimento},
    {"stazione", T, "stazione", "", false, false, campi_stazione, &L::stazione},
};

}  // namespace

// Built by appending: g++ 12 at -O3 warns falsely (-Wrestrict) on a literal + a temporary.
std::string citato(std::string_view testo) {
    // The text is passed through a_utf8 before it is quoted, so every message quotes a field in
    // the same encoding whatever the source's encoding.
    std::string c(1, '\'');
    c += a_utf8(testo);
    c += '\'';
    return c;
}

// Any value that the switch does not return for falls through to the train table.
std::span<const TipoRecord> tipi_record(Sezione sezione) {
    switch (sezione) {
        case Sezione::generale:
            return tipi_generale;
        case Sezione::linea:
            return tipi_linea;
        case Sezione::treno:
            break;
    }
    return tipi_treno;
}

// ---- files and errors -------------------------------------------------------------------

void Lettore::apri(const std::string& percorso, const std::optional<std::string>& testo) {
    // All per-file state starts over: riga_avvisata_ at 0 lets the first line warn again, and the
    // old tokenizer is dropped before letto_ can be replaced, because it points into the bytes of
    // the previous source.
    file_ = percorso;
    chiave_posto_ = {};
    ultimo_record_ = {};
    riga_avvisata_ = 0;
    campi_.reset();
    if (!testo) {
        // A source not handed over in memory is read whole from its file first.
        try {
            // The bytes stay in letto_ for the whole reading, since the tokenizer and sorgente_
            // only view them.
            letto_ = leggi_file(percorso);
        } catch (const ErrorePiattaforma& e) {
            // The system's reason, without the file's name, which the message carries apart.
            std::string_view motivo = e.what();
            // The platform's message starts with the path; stripping that prefix leaves just the
            // system's reason, because the path is reported apart.
            const std::string davanti = "cannot read " + percorso + ": ";
            if (motivo.starts_with(davanti)) motivo.remove_prefix(davanti.size());
            throw ErroreConCausa({}, "the file cannot be read: " + std::string(motivo));
        }
    }
    sorgente_ = testo ? std::string_view(*testo) : std::string_view(letto_);
    // Only leggi_chiave sets this, when a keyword reads '[fine]'; controlla_fine_file warns if it
    // is still false when the body ends.
    fine_letta_ = false;
    campi_.emplace(sorgente_);
}

// Deletion runs only when the caller asked for sources to be removed; a failed deletion is an
// error of its own and throws.
void Lettore::chiudi_e_cancella() {
    campi_.reset();
    if (!f_.cancella_sorgenti) return;
    std::string motivo;
    if (!cancella_file(file_, motivo)) {
        throw ErroreConCausa({}, "the file cannot be deleted: " + motivo);
    }
}

// The position is written only when one is given, so a call without it keeps the posizione_errore
// of an earlier call; the file, place and message are overwritten each time, so the last call
// wins.
void Lettore::imposta_errore(int32_t codice, std::optional<int32_t> posizione, Posto dove,
                             std::string testo) {
    f_.codice_errore = codice;
    if (posizione) f_.posizione_errore = *posizione;
    ErroreSorgente& e = f_.resoconto.lettore;
    e.file = file_;
    e.riga = dove.riga;
    e.colonna = dove.colonna;
    e.messaggio = std::move(testo);
}

Esito Lettore::esci(int32_t codice, std::optional<int32_t> posizione, Posto dove,
                    std::string testo) {
    // The file is closed, and deleted if so asked, before the error is recorded.
    chiudi_e_cancella();
    imposta_errore(codice, posizione, dove, std::move(testo));
    return Esito::esci;
}

// Each cell covers 50 m, so the route reaches 50 times ultima_cella metres: with ultima_cella 200
// and a margin of 100, position 9900 is still inside and 9901 is beyond.
bool Lettore::oltre(int32_t posizione, int64_t margine) const {
    return static_cast<int64_t>(posizione) + margine > 50 * static_cast<int64_t>(f_.ultima_cella);
}

// The same bound as oltre, given back in the message: 200 cells and a margin of 100 give 9900 m
// allowed. Returning fine_corpo ends the section's body, and leggi_corpo turns that into avanti
// after the error has been recorded here.
Esito Lettore::oltre_le_celle(size_t campo, int32_t posizione, int64_t margine) {
    const int64_t massimo = 50 * static_cast<int64_t>(f_.ultima_cella) - margine;
    imposta_errore(15, posizione, posto_campo(campo),
                   del_campo(campo) + " lies beyond the route: " + std::to_string(posizione) +
                       " m, above the " + std::to_string(massimo) + " m allowed " +
                       lunghezza_in_vigore());
    return Esito::fine_corpo;
}

Esito Lettore::rifiuto_del_deposito(int32_t posizione, int32_t prima) {
    const int32_t codice = f_.codice_errore;
    std::string testo =
        citato(nome_record()) + " at " + std::to_string(posizione) + " m is refused: ";
    // The store left the code as it was before the record, so the refusal comes from an error
    // already in force, not from this record.
    if (codice == prima) {
        testo += "error " + std::to_string(codice) + " of an earlier record is still in force";
    } else {
        testo += descrivi_codice(codice).significato;
    }
    return esci(codice, posizione, posto_campo(0), std::move(testo));
}

// Both sources are deleted and any failure to delete is ignored, so the read failure is what gets
// reported. The error is then placed at the given spot, else at the keyword with the record's
// name, else at the bare keyword.
void Lettore::fallimento(std::optional<Posto> dove, std::string causa) {
    campi_.reset();
    if (f_.cancella_sorgenti) {
        std::string motivo_cancella;
        cancella_file(linea_, motivo_cancella);
        cancella_file(treno_, motivo_cancella);
    }
    if (dove) {
        imposta_errore(25, std::nullopt, *dove, std::move(causa));
    } else if (record_ != nullptr) {
        imposta_errore(25, std::nullopt, chiave_posto_,
                       citato(nome_record()) + " cannot be read: " + causa);
    } else {
        imposta_errore(25, std::nullopt, chiave_posto_, std::move(causa));
    }
}

ErroreConCausa Lettore::senza_lunghezza() {
    return ErroreConCausa(
        {},
        "the line file has no 'lunghezza percorso' record in [generale], so the route has "
        "no cells");
}

cella& Lettore::cella_in(int64_t indice) {
    if (indice < 0 || static_cast<uint64_t>(indice) >= f_.celle_percorso.size()) {
        // With no cells at all, the line file never set a route length, which explains the failure
        // better than a bare out-of-range index.
        if (f_.celle_percorso.empty()) throw senza_lunghezza();
        throw ErroreLettura("a cell outside the route");
    }
    return f_.celle_percorso[static_cast<size_t>(indice)];
}

cella& Lettore::cella_del_campo(int64_t indice, size_t campo) {
    // Once the route length is known, an out-of-route cell is blamed on the field that gave it;
    // before that, cella_in's own errors apply.
    if (lunghezza_ && (indice < 0 || static_cast<uint64_t>(indice) >= f_.celle_percorso.size())) {
        throw ErroreConCausa(posto_campo(campo),
                             del_campo(campo) + " falls on cell " + std::to_string(indice) +
                                 ", outside the cells 0 to " + std::to_string(f_.ultima_cella) +
                                 " of the route");
    }
    return cella_in(indice);
}

void Lettore::riempi(Riempimento& r, const Misura& m, int64_t fino, bool fino_all_ultima) {
    // Fills cells from r.indice up to fino - 1 with the value in force, and always writes at least
    // one cell. With r.indice 3 and fino 6, cells 3, 4 and 5 are written and r.indice ends at 6.
    // With fino_all_ultima, the last cell is never written.
    do {
        if (fino_all_ultima && r.indice >= f_.ultima_cella) break;
        // The range is checked on the value in force only when it is spread, so a bad value is
        // reported at r.dove, the place of its own field, while a later record is being read.
        if (r.valore < m.minimo || r.valore > m.massimo) {
            throw ErroreConCausa(
                r.dove, "field '" + std::string(m.nome_campo) + "' of '" + std::string(m.record) +
                            "' is out of range (" + std::to_string(m.minimo) + " to " +
                            std::to_string(m.massimo) + "): " + std::to_string(r.valore));
        }
        cella_in(r.indice).*m.campo = m.in_cella(r.valore);
        ++r.indice;
    } while (r.indice < fino);
}

// Each record says from where its value holds. The previous value is spread over the cells up to
// the rounded p / 50 before the new value takes over: p 260 gives 5.2, which rounds to 5, so the
// old value fills the cells up to 4.
Esito Lettore::valore_in_vigore(Riempimento& r, const Misura& m, bool fino_all_ultima) {
    const int32_t p = leggi_32();
    const int32_t v = leggi_32();
    if (oltre(p, 100)) return oltre_le_celle(0, p, 100);
    const int64_t n = arrotonda(static_cast<double>(p) / 50.0);
    if (n > 0) riempi(r, m, n, fino_all_ultima);
    // This compares with the position of the previous record, so a record placed behind it is
    // reported after the fill has already moved past its cell.
    if (r.posizione && p < *r.posizione) controlla_ordine(r, p);
    r.valore = v;
    r.dove = posto_campo(1);
    r.posizione = p;
    return Esito::avanti;
}

// ---- keywords and fields ------------------------------------------------------------------

void Lettore::leggi_chiave() {
    // Only ASCII letters are lowercased; other bytes stay as written for matching.
    campi_->leggi_testo(f_.campo_letto);
    chiave_posto_ = {campi_->riga(), campi_->colonna()};
    chiave_.assign(f_.campo_letto);
    for (char& c : chiave_) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    // An empty keyword, such as the empty field of a blank line, leaves the flag as it was, so
    // blank lines after '[fine]' still count as a proper end.
    if (!chiave_.empty()) fine_letta_ = chiave_ == "[fine]";
    controlla_oltre_il_record();
}

bool Lettore::ha_trattino() const {
    // A keyword with a hyphen is read past by leggi_corpo and never gets an unknown-keyword
    // warning.
    return contiene(f_.campo_letto, "-");
}

bool Lettore::riconosce(const TipoRecord& tipo) const {
    if (tipo.solo_con_tracciato && f_.calcola_tracciato == 0) return false;
    return chiave_di(tipo);
}

// Both fragments must occur in the keyword, in any place; an empty second fragment asks only for
// the first. 'numero vetture' matches through 'vetture'.
bool chiave_del_tipo(const TipoRecord& tipo, std::string_view scritta, std::string_view minuscole) {
    const std::string_view chiave = tipo.maiuscole ? scritta : minuscole;
    return contiene(chiave, tipo.frammento_1) &&
           (tipo.frammento_2.empty() || contiene(chiave, tipo.frammento_2));
}

bool Lettore::chiave_di(const TipoRecord& tipo) const {
    return chiave_del_tipo(tipo, f_.campo_letto, chiave_);
}

// The place of the last record is reset only for the first kind matched; each further match adds
// its name and its field count, so an extra-fields warning counts the fields of all of them. The
// station and board flags follow the last kind matched.
Esito Lettore::offri(Sezione sezione) {
    sezione_ = sezione;
    riconosciuti_ = 0;
    for (const TipoRecord& tipo : tipi_record(sezione)) {
        if (!riconosce(tipo)) continue;
        if (riconosciuti_++ == 0) {
            ultimo_record_ = {};
            ultimo_record_.riga = chiave_posto_.riga;
        }
        ultimo_record_.nomi += (ultimo_record_.nomi.empty() ? "'" : " and '");
        ultimo_record_.nomi += std::string(tipo.nome) + "'";
        ultimo_record_.campi += tipo.campi.size();
        ultimo_record_.stazione = tipo.leggi == &Lettore::stazione;
        ultimo_record_.cartello = tipo.leggi == &Lettore::cartello_indicatore;
        record_ = &tipo;
        campo_ = 0;
        a_capo_avvisato_ = false;
        spezzato_.reset();
        const Esito e = (this->*tipo.leggi)();
        record_ = nullptr;
        // The first result other than avanti stops the loop, so any kinds after it are left unread
        // for this keyword.
        if (e != Esito::avanti) return e;
    }
    if (riconosciuti_ == 0) controlla_sconosciuta(sezione);
    return Esito::avanti;
}

Esito Lettore::leggi_corpo(Sezione sezione) {
    const auto alla_fine = [this] {
        controlla_fine_file();
        return Esito::avanti;
    };
    for (;;) {
        if (fine()) return alla_fine();
        leggi_chiave();
        // A keyword that is the last field of the file is not offered, so a record never starts
        // with nothing left to read.
        if (fine()) return alla_fine();
        // At most two further keywords are read past when a keyword holds a hyphen; the third is
        // offered even if it has one.
        for (int i = 0; i < 2 && ha_trattino(); ++i) {
            leggi_chiave();
            if (fine()) return alla_fine();
        }
        const Esito e = offri(sezione);
        if (e == Esito::esci) return e;
        if (e == Esito::fine_corpo) return Esito::avanti;
        // With riconosciuti_ 0 the keyword matched no record kind: its line is passed over.
    }
}

std::string_view Lettore::nome_record() const {
    return record_ != nullptr ? record_->nome : std::string_view();
}

std::string Lettore::del_campo(size_t campo) const {
    // Outside a record, or past its field table, the name is empty and the message still keeps its
    // shape.
    const std::string_view nome =
        record_ != nullptr && campo < record_->campi.size() ? record_->campi[campo] : "";
    return "field '" + std::string(nome) + "' of '" + std::string(nome_record()) + "'";
}

int64_t Lettore::leggi_numero(int64_t minimo, int64_t massimo) {
    assert(record_ != nullptr && campo_ < record_->campi.size());
    // The line of the previous field, so campo_illeggibile can tell a field that slid onto the
    // next line.
    const int32_t riga_prima = campi_->riga();
    int64_t v = 0;
    try {
        v = campi_->leggi_intero();
    } catch (const ErroreCampo& e) {
        campo_illeggibile(e, riga_prima);
    }
    // The place is stored and campo_ advanced before the range check, so the error,
    // controlla_a_capo and the split-number check all point at this field.
    posti_[campo_] = {campi_->riga(), campi_->colonna()};
    ++campo_;
    controlla_a_capo();
    controlla_numero_con_spazio();
    if (v < minimo || v > massimo) {
        throw ErroreConCausa(posti_[campo_ - 1],
                             del_campo(campo_ - 1) + " is out of range (" + std::to_string(minimo) +
                                 " to " + std::to_string(massimo) + "): " + std::to_string(v));
    }
    return v;
}

void Lettore::leggi_testo(std::string& testo) {
    assert(record_ != nullptr && campo_ < record_->campi.size());
    const int32_t riga_prima = campi_->riga();
    try {
        campi_->leggi_testo(testo);
    } catch (const ErroreCampo& e) {
        campo_illeggibile(e, riga_prima);
    }
    posti_[campo_] = {campi_->riga(), campi_->colonna()};
    ++campo_;
    controlla_a_capo();
    // A text field breaks any pair of numbers, so a number ended by blanks is matched only against
    // the number right after it.
    spezzato_.reset();
    controlla_utf8(testo);
}

// A field that starts at the end of the file, or on a later line than the field before it
// and is not a number, means the record's line ended too soon.
void Lettore::campo_illeggibile(const ErroreCampo& e, int32_t riga_prima) {
    // With 'segnale', running out of file after 4 fields gives "ends after 4 of its 11 fields
    // (field 's3' ... is missing)", reported at the keyword, since field 4 is 's3'.
    const size_t n = record_->campi.size();
    const Posto qui{campi_->riga(), campi_->colonna()};
    const bool a_capo = e.motivo == ErroreCampo::Motivo::non_numero && qui.riga > riga_prima;
    if (e.motivo == ErroreCampo::Motivo::fine_del_file || a_capo) {
        throw ErroreConCausa(chiave_posto_, citato(nome_record()) + " ends after " +
                                                std::to_string(campo_) + " of its " +
                                                std::to_string(n) + " fields (" +
                                                del_campo(campo_) + " is missing)");
    }
    if (e.motivo == ErroreCampo::Motivo::non_numero) {
        throw ErroreConCausa(
            qui, del_campo(campo_) + " is not a whole number: '" + a_utf8(e.testo) + "'");
    }
    throw ErroreConCausa(qui, del_campo(campo_) + " is longer than 65535 bytes");
}

}  // namespace compattatore
