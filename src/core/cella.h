// One 50 m cell of the track (celle_percorso).
#pragma once

#include <cstdint>
#include <string_view>
#include <tuple>

#include "core/codici_cella.h"

namespace compattatore {

struct cella {
    uint8_t codice = 0;  // a CodiceCella; a file read back may hold any byte
    int16_t valore_1 = 0;
    int16_t valore_2 = 0;
    int16_t valore_3 = 0;
    int16_t valore_4 = 0;
    uint8_t tempo_segnale = 0;
    uint8_t avvicinamento = 0;
    uint8_t montagna = 0;
    uint8_t velocita = 0;  // speed in force / 5
    uint8_t pendenza = 0;  // gradient in force + 100
    uint8_t aderenza = 0;

    bool ha(CodiceCella k) const { return codice == static_cast<uint8_t>(k); }
    void metti(CodiceCella k) { codice = static_cast<uint8_t>(k); }
    // The row of the cell's code; none for a byte that is no code.
    const DescrizioneCella* descrizione() const { return descrivi_cella(codice); }
    bool libera() const {
        const DescrizioneCella* d = descrizione();
        return d != nullptr && d->libera;
    }
    bool operator==(const cella&) const = default;
};

// One field of the cell: its name, as the tools show it, and where it is.
template <typename T>
struct CampoCella {
    std::string_view nome;
    T cella::*membro;
};

// The cell's fields in the order of the .dat file, each little-endian. Every reader and
// writer of a cell walks this list, so a field added here is written, read and shown alike.
inline constexpr std::tuple campi_cella{
    CampoCella<uint8_t>{"codice", &cella::codice},
    CampoCella<int16_t>{"valore_1", &cella::valore_1},
    CampoCella<int16_t>{"valore_2", &cella::valore_2},
    CampoCella<int16_t>{"valore_3", &cella::valore_3},
    CampoCella<int16_t>{"valore_4", &cella::valore_4},
    CampoCella<uint8_t>{"tempo_segnale", &cella::tempo_segnale},
    CampoCella<uint8_t>{"avvicinamento", &cella::avvicinamento},
    CampoCella<uint8_t>{"montagna", &cella::montagna},
    CampoCella<uint8_t>{"velocita", &cella::velocita},
    CampoCella<uint8_t>{"pendenza", &cella::pendenza},
    CampoCella<uint8_t>{"aderenza", &cella::aderenza},
};

// Calls f(campo) for every field of the cell, in file order.
template <typename F>
constexpr void per_ogni_campo(F&& f) {
    std::apply([&f](const auto&... campo) { (f(campo), ...); }, campi_cella);
}

template <typename T>
constexpr int byte_campo(const CampoCella<T>& /*campo*/) {
    return static_cast<int>(sizeof(T));
}

// The bytes of one cell in the file: the sizes of its fields added up.
inline constexpr int byte_per_cella =
    std::apply([](const auto&... campo) { return (0 + ... + byte_campo(campo)); }, campi_cella);
static_assert(byte_per_cella == 15);

}  // namespace compattatore
