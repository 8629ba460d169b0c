// The cell codes: what each code in a cell's `codice` means, which item the tools draw for it
// (and so its layer in the view and its style in the pictures), and whether the cell still
// counts as free. This table is the one place that gives a code its number; everything else
// names it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace compattatore {

enum class CodiceCella : uint8_t {
    binario = 0,               // plain track: nothing placed
    segnale = 1,               // a signal
    fine_rallentamento = 2,    // the end of a slowdown
    inizio_rallentamento = 3,  // the start of a slowdown
    avviso = 4,                // a slowdown's warning, 1200 m before its start
    prima_avviso = 5,          // one of the four cells before a warning
    velocita_max = 6,          // a speed-limit board
    fine_stazione = 10,        // the end of a station
    segno_montagna = 11,       // a mountain range's mark
    abbattimento = 12,         // an abbattimento with its value, or a mark ahead of a slowdown
    abbattimento_senza = 13,   // an abbattimento with no value
    cartello = 14,             // an indication board
};

// The item the tools draw for a cell or an entry of the scenario table: it gives the item's
// layer in the view and its style in the pictures.
enum class GenereOggetto {
    stazione,
    segnale,
    rallentamento,
    avviso,        // a slowdown's warning, and the four cells before it
    velocita_max,  // speed board
    cartello,      // indication board
    montagna,
    marca,  // a mark ahead of a slowdown or a signal (abbattimento with or without value)
    curva,
};

struct DescrizioneCella {
    CodiceCella codice;
    std::string_view nome;         // the enumerator's name, as the view's page data gives it
    std::string_view significato;  // what the cell holds, in the tools' words; empty: nothing
    // The item drawn for the cell; none for a code that only ends or marks what another cell
    // begins (a slowdown's end, a station's end, a mountain mark).
    std::optional<GenereOggetto> genere;
    bool libera;  // a store may still place an item in the cell
};

inline constexpr std::array<DescrizioneCella, 12> codici_cella{{
    {CodiceCella::binario, "binario", "", std::nullopt, true},
    {CodiceCella::segnale, "segnale", "signal", GenereOggetto::segnale, false},
    {CodiceCella::fine_rallentamento, "fine_rallentamento", "end of a slowdown", std::nullopt,
     false},
    {CodiceCella::inizio_rallentamento, "inizio_rallentamento", "start of a slowdown",
     GenereOggetto::rallentamento, false},
    {CodiceCella::avviso, "avviso", "slowdown warning", GenereOggetto::avviso, false},
    {CodiceCella::prima_avviso, "prima_avviso", "cell before a slowdown warning",
     GenereOggetto::avviso, false},
    {CodiceCella::velocita_max, "velocita_max", "speed board", GenereOggetto::velocita_max, false},
    {CodiceCella::fine_stazione, "fine_stazione", "end of a station", std::nullopt, false},
    {CodiceCella::segno_montagna, "segno_montagna", "mountain mark", std::nullopt, true},
    {CodiceCella::abbattimento, "abbattimento", "mark", GenereOggetto::marca, false},
    {CodiceCella::abbattimento_senza, "abbattimento_senza", "mark", GenereOggetto::marca, false},
    {CodiceCella::cartello, "cartello", "indication board", GenereOggetto::cartello, false},
}};

// The row of a code byte as a cell holds it; none for a byte that is no code (7 to 9, above
// 14), which a file read back may hold.
constexpr const DescrizioneCella* descrivi_cella(uint8_t byte) {
    for (const DescrizioneCella& d : codici_cella) {
        if (static_cast<uint8_t>(d.codice) == byte) return &d;
    }
    return nullptr;
}

constexpr const DescrizioneCella& descrivi_cella(CodiceCella codice) {
    return *descrivi_cella(static_cast<uint8_t>(codice));
}

}  // namespace compattatore
