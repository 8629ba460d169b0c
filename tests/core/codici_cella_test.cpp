/*
 * Tests of the cell code table: each row's byte and name occur once, lookup by raw byte or by code
 * returns that very row, bytes outside the table find no row and leave a cell not free, and the
 * per-field walk yields the file's field order totalling 15 bytes.
 */
#include "core/codici_cella.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/cella.h"

namespace compattatore {
namespace {

TEST(CodiciCella, EveryByteFindsItsOwnRowOrNone) {
    std::set<int> numeri;
    std::set<std::string_view> nomi;
    for (const DescrizioneCella& d : codici_cella) {
        const auto byte = static_cast<uint8_t>(d.codice);
        EXPECT_TRUE(numeri.insert(byte).second) << "code " << int{byte} << " twice";
        EXPECT_TRUE(nomi.insert(d.nome).second) << d.nome << " twice";
        // Pointer equality: the lookup must return the table row itself, not an equal copy.
        EXPECT_EQ(descrivi_cella(byte), &d) << d.nome;
        EXPECT_EQ(&descrivi_cella(d.codice), &d) << d.nome;
    }
    // Bytes that no store places: a cell read back from a file may still hold them.
    for (int byte : {7, 8, 9, 15, 100, 255}) {
        EXPECT_EQ(descrivi_cella(static_cast<uint8_t>(byte)), nullptr) << byte;
        cella c;
        c.codice = static_cast<uint8_t>(byte);
        // A cell holding an unlisted byte counts as occupied.
        EXPECT_FALSE(c.libera()) << byte;
    }
}

TEST(CodiciCella, OnlyPlainTrackAndTheMountainMarkAreFree) {
    for (const DescrizioneCella& d : codici_cella) {
        cella c;
        c.metti(d.codice);
        EXPECT_TRUE(c.ha(d.codice));
        // Every other listed code makes the cell not free.
        const bool libera =
            d.codice == CodiceCella::binario || d.codice == CodiceCella::segno_montagna;
        EXPECT_EQ(c.libera(), libera) << d.nome;
    }
}

TEST(CampiCella, NamesInFileOrderAndSizesMakeTheCell) {
    std::string nomi;
    int byte = 0;
    per_ogni_campo([&](const auto& campo) {
        nomi += std::string(campo.nome) + " ";
        byte += byte_campo(campo);
    });
    EXPECT_EQ(nomi,
              "codice valore_1 valore_2 valore_3 valore_4 tempo_segnale avvicinamento montagna "
              "velocita pendenza aderenza ");
    // The eleven field sizes, summed, give the cell's 15 bytes.
    EXPECT_EQ(byte, 15);
}

}  // namespace
}  // namespace compattatore
