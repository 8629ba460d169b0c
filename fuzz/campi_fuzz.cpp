// The field tokenizer alone, read twice: the fuzzed text alone, and the same text behind a
// filler of plain lines of about 64 KiB (its length moved by the input). Both must give the
// same fields, numbers, failures, positions, lines and columns; positions and lines read
// behind the filler are taken relative to it. Where a number was asked for and something
// else stands, the token quoted must be the text from the field's first byte up to the next
// comma, blank or line end (at most 40 bytes of it), in both readings.
//
// Input: 8 bytes choose the kind of each read (2 bits per read, cycling), 1 byte shortens the
// filler by up to 255 bytes, the rest is the text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/errori.h"
#include "reader/campi.h"

namespace {

using compattatore::Campi;
using compattatore::ErroreCampo;
using compattatore::ErroreLettura;

// Plain lines of exactly `quanti` bytes (at least 11), each ended by CR LF.
std::string riempitivo(size_t quanti) {
    std::string r;
    r.reserve(quanti);
    while (quanti - r.size() >= 22) r += "aaaa,bbbb\r\n";
    r.append(quanti - r.size() - 2, 'c');
    r += "\r\n";
    return r;
}

struct Lettura {
    int tipo = 0;
    bool fallita = false;
    std::string testo;
    int64_t numero = 0;
    uint64_t posizione = 0;
    bool fine = false;
    int32_t riga = 0;
    int32_t colonna = 0;
    std::string citato;  // the token that is not a number, as the failure quotes it
    bool operator==(const Lettura&) const = default;
};

[[noreturn]] void guasto(const char* cosa, size_t indice) {
    std::fprintf(stderr, "tokenizer fault at read %zu: %s\n", indice, cosa);
    std::abort();
}

// The token that a failure to read a number from `prima` on must quote.
std::string atteso(std::string_view testo, uint64_t prima) {
    size_t i = static_cast<size_t>(prima);
    while (i < testo.size() && (testo[i] == ' ' || testo[i] == '\t')) ++i;
    size_t j = i;
    while (j < testo.size() && j - i < 40 &&
           std::string_view(", \t\r\n").find(testo[j]) == std::string_view::npos) {
        ++j;
    }
    return std::string(testo.substr(i, j - i));
}

std::vector<Lettura> leggi_tutto(Campi& campi, std::string_view testo, uint64_t tipi,
                                 uint64_t salta, int32_t righe) {
    std::string campo;
    // The filler is read as text and must end exactly where the fuzzed bytes begin.
    while (campi.posizione() < salta) campi.leggi_testo(campo);
    if (campi.posizione() != salta) guasto("the filler did not end on its line end", 0);

    std::vector<Lettura> letture;
    for (size_t i = 0; !campi.fine(); ++i) {
        Lettura l;
        l.tipo = static_cast<int>((tipi >> (2 * (i % 32))) & 3);
        const uint64_t prima = campi.posizione();
        try {
            switch (l.tipo) {
                case 0:
                    campi.leggi_testo(l.testo);
                    if (l.testo.size() > Campi::testo_massimo) guasto("text too long", i);
                    break;
                case 1:
                    l.numero = campi.leggi_intero();
                    break;
                case 2:
                    l.numero = campi.leggi<int16_t>();
                    break;
                default:
                    l.numero = campi.leggi<uint8_t>();
                    break;
            }
        } catch (const ErroreCampo& e) {
            l.fallita = true;
            if (e.motivo == ErroreCampo::Motivo::non_numero) {
                l.citato = e.testo;
                if (e.testo != atteso(testo, prima))
                    guasto("the quoted token is not the field's", i);
            }
        } catch (const ErroreLettura&) {
            l.fallita = true;
        }
        if (campi.posizione() > campi.dimensione()) guasto("position past the end", i);
        if (!l.fallita && campi.posizione() <= prima) guasto("a read consumed nothing", i);
        l.posizione = campi.posizione() - salta;
        l.fine = campi.fine();
        l.riga = campi.riga() - righe;
        l.colonna = campi.colonna();
        if (!l.fallita && (l.riga < 1 || l.colonna < 1)) guasto("line or column below 1", i);
        letture.push_back(std::move(l));
        if (letture.back().fallita) break;  // the reader stops at its first failure
    }
    return letture;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t quanti) {
    if (quanti < 9) return 0;
    uint64_t tipi = 0;
    for (int i = 0; i < 8; ++i) tipi |= static_cast<uint64_t>(dati[i]) << (8 * i);
    const size_t filler = 64 * 1024 - dati[8];

    const std::string_view testo(reinterpret_cast<const char*>(dati + 9), quanti - 9);
    const std::string davanti = riempitivo(filler);
    const auto righe = static_cast<int32_t>(std::count(davanti.begin(), davanti.end(), '\n'));
    const std::string dietro = davanti + std::string(testo);

    Campi solo(testo);
    Campi dopo_il_riempitivo{std::string_view(dietro)};
    const auto a = leggi_tutto(solo, testo, tipi, 0, 0);
    const auto b = leggi_tutto(dopo_il_riempitivo, dietro, tipi, filler, righe);
    if (a.size() != b.size())
        guasto("alone and behind the filler give a different number of reads", 0);
    for (size_t i = 0; i < a.size(); ++i) {
        if (!(a[i] == b[i])) guasto("alone and behind the filler differ", i);
    }
    return 0;
}
