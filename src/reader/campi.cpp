#include "reader/campi.h"

#include <algorithm>
#include <limits>

namespace compattatore {

namespace {

// Any integer token at or above this magnitude fits no field; digits after it are not added.
constexpr uint64_t tetto_intero = 100000000000000000ULL;  // 10^17

inline bool spazio(int c) {
    return c == ' ' || c == '\t';
}
inline bool fine_riga(int c) {
    return c == '\r' || c == '\n';
}

}  // namespace

void Campi::salta_spazi() {
    while (p_ < fine_ && spazio(*p_)) ++p_;
}

void Campi::consuma_fine_riga() {
    const char c = *p_++;
    if (c == '\r' && guarda() == '\n') ++p_;
    if (riga_ < std::numeric_limits<int32_t>::max()) ++riga_;
    inizio_riga_ = posizione();
}

void Campi::segna_inizio_campo() {
    spazio_dopo_numero_ = false;
    inizio_campo_ = posizione();
    riga_campo_ = riga_;
    const uint64_t colonna = posizione() - inizio_riga_ + 1;
    colonna_campo_ = colonna > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())
                         ? std::numeric_limits<int32_t>::max()
                         : static_cast<int32_t>(colonna);
}

void Campi::controlla_non_fine() {
    if (fine()) {
        throw ErroreCampo(ErroreCampo::Motivo::fine_del_file, {},
                          ": read past the end of the file");
    }
}

// The token that stands where a number was asked for, from the start of the field to the
// next comma, blank or line end (at most 40 bytes of it, enough for a message). Reading goes
// on to the token's end, or 40 bytes past where it stopped when the token is longer.
void Campi::non_numero() {
    constexpr size_t massimo = 40;
    const char* da = inizio_ + inizio_campo_;
    for (size_t dopo = 0;
         dopo < massimo && p_ < fine_ && *p_ != ',' && !spazio(*p_) && !fine_riga(*p_); ++dopo) {
        ++p_;
    }
    std::string testo(da, std::min(static_cast<size_t>(p_ - da), massimo));
    throw ErroreCampo(ErroreCampo::Motivo::non_numero, std::move(testo), ": a number was expected");
}

void Campi::troppo_lungo() {
    throw ErroreCampo(ErroreCampo::Motivo::troppo_lungo, {},
                      ": a text field is longer than 65535 bytes");
}

void Campi::leggi_testo(std::string& campo) {
    controlla_non_fine();
    campo.clear();
    salta_spazi();
    segna_inizio_campo();

    if (guarda() == '"') {
        ++p_;
        // Up to the closing quote, or to the line end when there is none.
        const char* q = p_;
        while (q < fine_ && *q != '"' && *q != '\r' && *q != '\n') ++q;
        if (static_cast<size_t>(q - p_) > testo_massimo) troppo_lungo();
        campo.assign(p_, q);
        p_ = q;
        if (guarda() == '"') ++p_;
        // The rest of the field, up to and including its comma or line end, is dropped.
        for (;;) {
            const int c = guarda();
            if (c < 0) break;
            if (c == ',') {
                ++p_;
                break;
            }
            if (fine_riga(c)) {
                consuma_fine_riga();
                break;
            }
            ++p_;
        }
        return;
    }

    const char* q = p_;
    while (q < fine_ && *q != ',' && *q != '\r' && *q != '\n') ++q;
    const char* fine_campo = q;
    while (fine_campo > p_ && spazio(fine_campo[-1])) --fine_campo;
    // Nothing of a refused text is kept; the tokenizer stands at its comma or line end.
    const bool lungo = static_cast<size_t>(fine_campo - p_) > testo_massimo;
    if (!lungo) campo.assign(p_, fine_campo);
    p_ = q;
    if (lungo) troppo_lungo();
    const int c = guarda();
    if (c == ',') {
        ++p_;
    } else if (fine_riga(c)) {
        consuma_fine_riga();
    }
}

int64_t Campi::leggi_intero() {
    controlla_non_fine();
    salta_spazi();
    segna_inizio_campo();

    int c = guarda();
    if (c < 0) return 0;
    if (c == ',') {
        ++p_;
        return 0;
    }
    if (fine_riga(c)) {
        consuma_fine_riga();
        return 0;
    }
    bool negativo = false;
    if (c == '+' || c == '-') {
        negativo = c == '-';
        ++p_;
        c = guarda();
    }
    if (c < '0' || c > '9') non_numero();
    uint64_t v = 0;
    do {
        if (v < tetto_intero) v = v * 10 + static_cast<uint64_t>(c - '0');
        ++p_;
        c = guarda();
    } while (c >= '0' && c <= '9');
    if (c >= 0 && c != ',' && !spazio(c) && !fine_riga(c)) non_numero();
    const char* dopo_cifre = p_;
    salta_spazi();
    c = guarda();
    spazio_dopo_numero_ = p_ > dopo_cifre && c >= 0 && c != ',' && !fine_riga(c);
    if (c == ',') {
        ++p_;
    } else if (fine_riga(c)) {
        consuma_fine_riga();
    }
    const auto valore = static_cast<int64_t>(v);
    return negativo ? -valore : valore;
}

}  // namespace compattatore
