/*
 * Tests the functions that write signals, slowdowns, speed-limit boards and mountain ranges into a
 * Form1's per-cell route array. It also tests the reordering of the three progressive records and
 * Form1::minimo. Each cell test fills one helper struct with the reader's variables, calls its
 * memo wrapper on a fresh 1261-cell Pista, and compares cells, codice_errore and the helper's own
 * fields with worked values. A refused store must set codice_errore and leave every cell
 * unchanged. Out-of-range or overflowing input must throw ErroreLettura with nothing written, not
 * even the error code or the mountain count.
 */
#include "stato/depositi.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "core/errori.h"
#include "stato/form1.h"

using compattatore::cella;
using compattatore::ErroreLettura;
using compattatore::Form1;

namespace {

// The cells of the built-in 56000 m line: 0 to 1260.
struct Pista {
    // Every store function is tested against this shape: ultima_cella names the last index, and
    // the vector holds exactly that many cells plus one.
    Form1 f;
    Pista() {
        f.ultima_cella = 1260;
        f.celle_percorso.assign(1261, cella{});
    }
    // Uses at() so that a test asking for a cell past 1260 fails with an exception instead of
    // reading outside the vector.
    cella& c(size_t i) { return f.celle_percorso.at(i); }
    // Cells that hold anything at all.
    std::vector<size_t> toccate() const {
        std::vector<size_t> r;
        for (size_t i = 0; i < f.celle_percorso.size(); ++i) {
            // A cell counts as touched when any field differs from a default cella, so a store
            // that writes only avvicinamento or montagna still appears in the list.
            if (!(f.celle_percorso[i] == cella{})) r.push_back(i);
        }
        return r;
    }
};

// Gives each TEST_F a fresh track, so no cells carry over between tests; tests needing several
// tracks build extra Pista objects.
struct Celle : ::testing::Test, Pista {};

// The reader's variables for one signal record.
struct Segnale {
    // With these defaults a signal at 3400 m lands in cell 69, with valore_1 42, valore_2 11 and
    // valore_4 8.
    int32_t posizione = 3400, sx = 2, s1 = 4, s2 = 1, s3 = 1, rapp = 0, dx = 2, d1 = 2, d2 = 1,
            d3 = 1, tempo = 0;
    // The members go in as lvalues, and the time test reads tempo back, expecting the call to have
    // raised it.
    void memo(Form1& f) { memo_segnale(f, posizione, sx, s1, s2, s3, rapp, dx, d1, d2, d3, tempo); }
};

struct Rallentamento {
    // A slowdown to 50 from 22750 m, 150 m long. f_ta 1 asks for the strip before the warning, and
    // d_v 80 is the speed difference.
    int32_t inizio = 22750;
    int16_t v = 50;
    int32_t l = 150;
    int16_t f_tt = 0;
    int32_t f_ta = 1;
    int32_t d_v = 80;
    void memo(Form1& f) { memo_rallentamento(f, inizio, v, l, f_tt, f_ta, d_v); }
};

struct Indicatore {
    // Only the left side is set by default; each speed is stored times 20, so 125 becomes 2500.
    int32_t posizione = 900, vas = 125, vbs = 130, vcs = 135;
    int16_t strisces = 0;
    int32_t vad = 0, vbd = 0, vcd = 0;
    int16_t strisced = 0;
    void memo(Form1& f) {
        memo_indicatori_v_max(f, posizione, vas, vbs, vcs, strisces, vad, vbd, vcd, strisced);
    }
};

struct Montagna {
    // Has no defaults. tipo is read back because the call can rewrite it: 11 becomes 1, and 12
    // becomes 3 near a previous range.
    int32_t inizio, fine, tipo;
    void memo(Form1& f) { memo_montagna(f, inizio, fine, tipo); }
};

// ---- signals ----------------------------------------------------------------------------

TEST_F(Celle, SignalAt3400) {
    Segnale s;
    s.memo(f);
    EXPECT_EQ(f.codice_errore, 0);
    const cella attesa{.codice = 1, .valore_1 = 42, .valore_2 = 11, .valore_3 = 11, .valore_4 = 8};
    // The four approach cells lie two apart below the signal cell and are numbered from 81 upward,
    // going away from it.
    EXPECT_EQ(c(69), attesa);
    uint8_t k = 81;
    for (size_t i : {67, 65, 63, 61}) EXPECT_EQ(c(i).avvicinamento, k++) << i;
    EXPECT_EQ(toccate(), (std::vector<size_t>{61, 63, 65, 67, 69}));
}

TEST_F(Celle, SignalTimeIsRaisedTo101AndStoredOnlyOnTheLeftSideTwo) {
    struct Caso {
        int32_t sx, tempo, tempo_dopo;
        uint8_t tempo_segnale;
    };
    // A time from 1 to 100 becomes 101 whatever sx is, and zero stays zero. The cell stores only
    // the low byte, and only when sx is exactly 2: 300 stores 44 and -5 stores 251.
    const Caso casi[] = {
        {2, 0, 0, 0},        {2, 1, 101, 101},  {2, 50, 101, 101}, {2, 100, 101, 101},
        {2, 101, 101, 101},  {2, 300, 300, 44}, {2, -5, -5, 251},  {1, 50, 101, 0},
        {65538, 50, 101, 0},  // only the full value 2 counts, not its low 16 bits
    };
    for (const auto& k : casi) {
        Pista t;
        Segnale s;
        s.sx = k.sx;
        s.tempo = k.tempo;
        s.memo(t.f);
        EXPECT_EQ(s.tempo, k.tempo_dopo) << k.sx << " " << k.tempo;
        EXPECT_EQ(t.c(69).tempo_segnale, k.tempo_segnale) << k.sx << " " << k.tempo;
    }
}

TEST_F(Celle, SignalValuesAndApproachMarksWrap) {
    Segnale s;
    s.s1 = 4000;  // 40002 wraps to 40002 - 65536
    s.d1 = 2;
    s.rapp = 3277;  // 32770 + 6 + 2
    s.sx = 10;      // approach marks 300 + 20 + k, modulo 256
    s.tempo = 50;
    s.memo(f);
    EXPECT_EQ(c(69).valore_1, 40002 - 65536);
    // sx at 10 adds 30 here, where the default sx of 2 adds 6.
    EXPECT_EQ(c(69).valore_4, 32770 + 30 + 2 - 65536);
    // sx is not 2, so the raised time of 101 is not stored.
    EXPECT_EQ(c(69).tempo_segnale, 0);
    // With sx at 10 the marks run from 321 to 324 and keep their low byte, 65 to 68.
    EXPECT_EQ(c(67).avvicinamento, 321 - 256);
    EXPECT_EQ(c(61).avvicinamento, 324 - 256);
}

TEST_F(Celle, SignalOnTakenCellIsRefusedButMountainMarkCountsAsFree) {
    // Code 11 is the mark a mountain range plants; a signal treats it as free and replaces it.
    c(69).codice = 11;
    Segnale primo;
    primo.memo(f);
    EXPECT_EQ(f.codice_errore, 0);
    EXPECT_EQ(c(69).codice, 1);

    const auto prima = f.celle_percorso;
    Segnale secondo;
    secondo.tempo = 50;
    secondo.dx = 7;
    secondo.memo(f);
    // The second signal finds code 1 in cell 69. It is refused with 16 before its time is raised
    // or any approach cell is written.
    EXPECT_EQ(f.codice_errore, 16);
    EXPECT_EQ(secondo.tempo, 50);  // the caller's time is not touched either
    EXPECT_EQ(f.celle_percorso, prima);
}

TEST_F(Celle, SignalApproachMarksOverwriteWhateverTheCellHolds) {
    // No refusal here: the cell keeps code 14, and only its approach field is overwritten.
    c(67).codice = 14;
    c(67).avvicinamento = 99;
    Segnale s;
    s.memo(f);
    EXPECT_EQ(f.codice_errore, 0);
    EXPECT_EQ(c(67).codice, 14);
    EXPECT_EQ(c(67).avvicinamento, 81);
}

// ---- cells outside the array: every store throws and changes nothing ------------------

TEST_F(Celle, StoresOutsideTheCellsThrowAndChangeNothing) {
    struct Caso {
        const char* nome;
        void (*memo)(Form1&);
    };
    const Caso casi[] = {
        // cell 7; its last approach cell would be -1
        {"signal near the origin", [](Form1& f) { Segnale{.posizione = 300}.memo(f); }},
        {"signal past the end", [](Form1& f) { Segnale{.posizione = 63000}.memo(f); }},
        {"slowdown ending past the end", [](Form1& f) { Rallentamento{.l = 50000}.memo(f); }},
        {"slowdown ending before the origin", [](Form1& f) { Rallentamento{.l = -23000}.memo(f); }},
        {"slowdown with a negative start", [](Form1& f) { Rallentamento{.inizio = -100}.memo(f); }},
        {"board past the end", [](Form1& f) { Indicatore{.posizione = 62999}.memo(f); }},
        {"board at a negative position", [](Form1& f) { Indicatore{.posizione = -100}.memo(f); }},
        {"mountain past the end",
         [](Form1& f) {
             Montagna{62000, 63100, 12}.memo(f);
         }},
        {"mountain before the origin",
         [](Form1& f) {
             Montagna{-200, 500, 12}.memo(f);
         }},
    };
    // Each case gets its own track with a mark in cell 69. Mark cells must stay untouched too, as
    // must codice_errore and numero_montagne.
    for (const auto& k : casi) {
        Pista t;
        t.c(69).codice = 11;
        const auto prima = t.f.celle_percorso;
        EXPECT_THROW(k.memo(t.f), ErroreLettura) << k.nome;
        EXPECT_EQ(t.f.celle_percorso, prima) << k.nome;
        EXPECT_EQ(t.f.codice_errore, 0) << k.nome;
        EXPECT_EQ(t.f.numero_montagne, 0) << k.nome;
    }

    // An array not yet dimensioned holds no cell.
    Form1 vuoto;
    Segnale s;
    // An array that was never sized has no cell 69, so even the default signal throws.
    EXPECT_THROW(s.memo(vuoto), ErroreLettura);
}

// ---- slowdowns --------------------------------------------------------------------------

TEST_F(Celle, SlowdownAt22750) {
    Rallentamento r;
    r.memo(f);
    EXPECT_EQ(f.codice_errore, 0);
    // The warning sits in cell 432, 24 cells before start 456; the end is in 459. All three carry
    // speed 50 and difference 80.
    EXPECT_EQ(c(432), (cella{.codice = 4, .valore_1 = 50, .valore_2 = 80}));
    EXPECT_EQ(c(456), (cella{.codice = 3, .valore_1 = 50, .valore_2 = 80}));
    EXPECT_EQ(c(459), (cella{.codice = 2, .valore_1 = 50, .valore_2 = 80}));
    // Cells 431 down to 428 store their distance from the warning, 1 to 4, in both values.
    for (int16_t i = 1; i <= 4; ++i) {
        EXPECT_EQ(c(static_cast<size_t>(432 - i)),
                  (cella{.codice = 5, .valore_1 = i, .valore_2 = i}));
    }
    EXPECT_EQ(toccate(), (std::vector<size_t>{428, 429, 430, 431, 432, 456, 459}));
}

TEST_F(Celle, SlowdownTypeSpeedDifferenceAndShortStart) {
    // The type goes to start and end only; a zero difference leaves valore_2 alone; the
    // difference is stored as its low 16 bits.
    Rallentamento r;
    r.f_tt = 7;
    r.d_v = 0;
    // f_ta 0 drops the four cells before the warning.
    r.f_ta = 0;
    r.memo(f);
    EXPECT_EQ(c(432), (cella{.codice = 4, .valore_1 = 50}));
    EXPECT_EQ(c(456), (cella{.codice = 3, .valore_1 = 50, .valore_3 = 7}));
    EXPECT_EQ(c(459), (cella{.codice = 2, .valore_1 = 50, .valore_3 = 7}));
    EXPECT_EQ(toccate(), (std::vector<size_t>{432, 456, 459}));

    Pista t;
    Rallentamento lungo;
    lungo.d_v = 65536 + 80;
    lungo.memo(t.f);
    // 65616 keeps its low 16 bits, 80.
    EXPECT_EQ(t.c(456).valore_2, 80);

    // Starting at 1500 m or less: no warning and no cells before it, whatever f_ta says.
    Pista u;
    Rallentamento corto;
    corto.inizio = 1500;
    corto.memo(u.f);
    EXPECT_EQ(u.f.codice_errore, 0);
    // A start at 1500 lands in cell 31 and its end 150 m on in cell 34; there is no warning cell
    // and no strip before it.
    EXPECT_EQ(u.toccate(), (std::vector<size_t>{31, 34}));
}

TEST_F(Celle, SlowdownRefusalsComeInOrderAndChangeNothing) {
    struct Caso {
        std::vector<size_t> prese;
        int32_t codice;
    };
    // Warning, start and end are checked in that order. The first taken one gives 17, 18 or 19,
    // and nothing is written.
    const Caso casi[] = {
        {{432}, 17}, {{456}, 18}, {{459}, 19}, {{432, 456, 459}, 17}, {{456, 459}, 18},
    };
    for (const auto& k : casi) {
        Pista t;
        for (size_t i : k.prese) t.c(i).codice = 12;
        const auto prima = t.f.celle_percorso;
        Rallentamento r;
        r.memo(t.f);
        EXPECT_EQ(t.f.codice_errore, k.codice);
        EXPECT_EQ(t.f.celle_percorso, prima);
    }

    // Code 11 in every one of its cells counts as free and is replaced.
    for (size_t i : {428, 429, 430, 431, 432, 456, 459}) c(i).codice = 11;
    Rallentamento r;
    r.memo(f);
    EXPECT_EQ(f.codice_errore, 0);
    EXPECT_EQ(c(432).codice, 4);
    // The strip before the warning is written too, over the marks.
    EXPECT_EQ(c(428).codice, 5);
}

TEST_F(Celle, SlowdownWithATakenCellBeforeTheWarningKeepsTheRest) {
    // A taken cell in the strip gives 20. Unlike 17 to 19, this keeps warning, start and end, but
    // the strip is left unwritten, so 431 is still empty.
    c(429).codice = 6;
    Rallentamento r;
    r.memo(f);
    EXPECT_EQ(f.codice_errore, 20);
    EXPECT_EQ(c(432).codice, 4);
    EXPECT_EQ(c(456).codice, 3);
    EXPECT_EQ(c(459).codice, 2);
    EXPECT_EQ(c(431), cella{});
    EXPECT_EQ(c(429).codice, 6);
}

// ---- speed-limit boards -----------------------------------------------------------------

TEST_F(Celle, SpeedBoardAt900) {
    Indicatore i;
    i.memo(f);
    EXPECT_EQ(f.codice_errore, 0);
    // Each left speed times 20: 125, 130 and 135 give 2500, 2600 and 2700.
    EXPECT_EQ(c(19), (cella{.codice = 6, .valore_1 = 2500, .valore_2 = 2600, .valore_3 = 2700}));
    EXPECT_EQ(toccate(), std::vector<size_t>{19});
}

TEST_F(Celle, SpeedBoardRoundsTheRightSideAndWrapsTheStripes) {
    Indicatore i;
    i.vas = 3;
    i.vad = 12;  // 2.4
    i.vbd = 13;  // 2.6
    i.vcs = -3;
    i.vcd = -13;  // -62.6
    i.strisces = 4000;
    i.strisced = 7;
    i.memo(f);
    // Each right value adds a fifth to the left value times 20, rounded to the nearest: 60 + 2.4
    // gives 62, 2600 + 2.6 gives 2603, and -60 - 2.6 gives -63.
    EXPECT_EQ(c(19).valore_1, 62);
    EXPECT_EQ(c(19).valore_2, 130 * 20 + 3);
    EXPECT_EQ(c(19).valore_3, -63);
    // The stripes give strisces * 10 + strisced, here 40007, kept as 16 bits.
    EXPECT_EQ(c(19).valore_4, 40007 - 65536);
}

TEST_F(Celle, SpeedBoardRefusedOrNotFittingChangesNothing) {
    c(19).codice = 14;
    const auto prima = f.celle_percorso;
    Indicatore i;
    i.memo(f);
    // A cell 19 holding code 14 is refused with 21, and nothing is written.
    EXPECT_EQ(f.codice_errore, 21);
    EXPECT_EQ(f.celle_percorso, prima);

    // The first two speeds fit, the third does not: none is stored.
    Pista t;
    t.c(19).codice = 11;
    const auto libera = t.f.celle_percorso;
    Indicatore grande;
    grande.vcs = 1639;  // 32780
    // All three speeds are checked for fit before any is written.
    EXPECT_THROW(grande.memo(t.f), ErroreLettura);
    EXPECT_EQ(t.f.celle_percorso, libera);
    EXPECT_EQ(t.f.codice_errore, 0);

    grande.vcs = 1638;  // 32760 fits, and the mark 11 is replaced
    grande.memo(t.f);
    EXPECT_EQ(t.c(19).codice, 6);
    EXPECT_EQ(t.c(19).valore_3, 32760);
}

// ---- mountain ranges --------------------------------------------------------------------

TEST_F(Celle, MountainRange6250To6750MarksEveryFourthFreeCell) {
    c(132).codice = 6;  // a taken cell keeps its code but still gets the class
    Montagna m{6250, 6750, 11};
    m.memo(f);
    // Class 11 comes back as 1: a class above 10 drops by 10 and also plants mark 11.
    EXPECT_EQ(m.tipo, 1);
    EXPECT_EQ(f.numero_montagne, 1);
    EXPECT_EQ(f.inizio_montagne[1], 6250);
    EXPECT_EQ(f.fine_montagne[1], 6750);
    for (size_t i = 125; i <= 134; ++i) {
        EXPECT_EQ(c(i).montagna, 1) << i;
        // Cells 6250 / 50 = 125 through 134 get class 1, while 6750 / 50 = 135 does not. Marks
        // fall on 128 and 132, but 132 is taken, so only 128 gets 11.
        EXPECT_EQ(c(i).codice, i == 128 ? 11 : i == 132 ? 6 : 0) << i;
    }
    EXPECT_EQ(c(124).montagna, 0);
    EXPECT_EQ(c(135).montagna, 0);
}

TEST_F(Celle, MountainRangeCloseToThePreviousOneIsClassThree) {
    struct Caso {
        int32_t inizio, tipo, tipo_dopo;
        uint8_t montagna;
    };
    // A start 150 m after the previous end turns class 2 or 12 into 3, while 200 m away keeps the
    // class. Class 300 drops to 290, which is marked, and the cell keeps its low byte, 34.
    const Caso casi[] = {
        {6900, 2, 3, 3},       // 150 m after the previous end
        {6950, 2, 2, 2},       // 200 m
        {6900, 12, 3, 3},      // class 3, still marked
        {6950, 300, 290, 34},  // marked, and the class is stored as its low byte
    };
    for (const auto& k : casi) {
        Pista t;
        Montagna prima{6250, 6750, 1};
        prima.memo(t.f);
        Montagna m{k.inizio, k.inizio + 500, k.tipo};
        m.memo(t.f);
        EXPECT_EQ(m.tipo, k.tipo_dopo) << k.inizio << " " << k.tipo;
        const size_t primo = static_cast<size_t>(k.inizio / 50);
        EXPECT_EQ(t.c(primo).montagna, k.montagna) << k.inizio << " " << k.tipo;
        // The mark sits three cells into the range, and only for classes above 10.
        EXPECT_EQ(t.c(primo + 3).codice, k.tipo > 10 ? 11 : 0) << k.inizio << " " << k.tipo;
    }
}

TEST_F(Celle, EightyFirstMountainRangeThrowsAndChangesNothing) {
    for (int32_t i = 0; i < 80; ++i) {
        // Eighty short ranges, each 100 m long and 500 m apart, fill the table.
        Montagna m{i * 500, i * 500 + 100, 1};
        m.memo(f);
    }
    ASSERT_EQ(f.numero_montagne, 80);
    const auto celle = f.celle_percorso;
    const auto fine = f.fine_montagne;
    Montagna m{45000, 45500, 12};
    // The 81st range throws before changing tipo, the count, the cells or the end table.
    EXPECT_THROW(m.memo(f), ErroreLettura);
    EXPECT_EQ(m.tipo, 12);
    EXPECT_EQ(f.numero_montagne, 80);
    EXPECT_EQ(f.celle_percorso, celle);
    EXPECT_EQ(f.fine_montagne, fine);
}

// ---- kilometric progressives ------------------------------------------------------------

struct Terna {
    int32_t inizio, fine, posizione;
    bool operator==(const Terna&) const = default;
};

// Records 81 to 83 hold the three progressives; only inizio, fine and posizione are set here.
void metti(Form1& f, const Terna (&t)[3]) {
    for (size_t i = 0; i < 3; ++i) {
        f.record_treno[81 + i].inizio = t[i].inizio;
        f.record_treno[81 + i].fine = t[i].fine;
        f.record_treno[81 + i].posizione = t[i].posizione;
    }
}

Terna voce(const Form1& f, size_t i) {
    const auto& v = f.record_treno[i];
    return {v.inizio, v.fine, v.posizione};
}

TEST(ProgressiveOrdina, OrdersTheThreeProgressives) {
    struct Caso {
        const char* nome;
        Terna prima[3];
        Terna dopo[3];
    };
    // A and C share start 10, and B and D share 20. Equal starts come out in reverse of their
    // input order: A, B, C gives B, C, A.
    const Terna A{10, 1, 2}, B{20, 3, 4}, C{10, 5, 6}, D{20, 7, 8};
    const Caso casi[] = {
        {"built-in line",
         {{0, 0, 0}, {0, 0, 0}, {0, 56000, 1}},
         {{0, 56100, 1}, {0, 0, 0}, {0, 0, 0}}},
        {"already in order", {B, A, {5, 9, 9}}, {B, A, {5, 9, 9}}},
        {"greatest second, equal others", {A, B, C}, {B, C, A}},
        {"tie for the greatest", {B, A, D}, {D, B, A}},
        {"all equal", {A, C, {10, 9, 9}}, {{10, 9, 9}, C, A}},
        {"negative starts",
         {{-5, 1, 0}, {-1, 2, 0}, {-9, 3, 0}},
         {{-1, 2, 0}, {-5, 1, 0}, {-9, 3, 0}}},
        {"sum 0, second has an end",
         {{0, 0, 0}, {0, 4, 0}, {0, 0, 7}},
         {{0, 4, 0}, {0, 0, 0}, {0, 0, 7}}},
        {"sum 0, first has an end",
         {{3, 4, 1}, {-3, 0, 0}, {0, 0, 0}},
         {{3, 104, 1}, {-3, 0, 0}, {0, 0, 0}}},
        {"sum 0, no end", {{3, 0, 1}, {-3, 0, 1}, {0, -4, 5}}, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
        {"third value 1 ends 100 m on",
         {{9, 5, 1}, {8, 6, 1}, {7, 7, 2}},
         {{9, 105, 1}, {8, 106, 1}, {7, 7, 2}}},
    };
    // Rows are sorted by start, greatest first, and fine gains 100 where posizione is 1. Rows
    // whose starts add up to zero are not sorted by start; their outcomes are spelled out case by
    // case.
    for (const auto& k : casi) {
        Form1 f;
        metti(f, k.prima);
        progressive_ordina(f);
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(voce(f, 81 + i), k.dopo[i]) << k.nome << " " << i;
    }
}

TEST(ProgressiveOrdina, AnEndThatNoLongerFitsThrowsAndMovesNothing) {
    Form1 f;
    const int32_t massimo = std::numeric_limits<int32_t>::max();
    // Record 82's fine plus 100 would pass the int32 maximum. The call must throw before any
    // record moves, and the text of record 82 must stay in place.
    const Terna prima[3] = {{1, 2, 0}, {5, massimo - 99, 1}, {3, 4, 0}};
    metti(f, prima);
    f.record_treno[82].testo = "due";
    EXPECT_THROW(progressive_ordina(f), ErroreLettura);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(voce(f, 81 + i), prima[i]) << i;
    EXPECT_EQ(f.record_treno[82].testo, "due");
}

TEST(ProgressiveOrdina, OnlyThePlaceFieldsMove) {
    Form1 f;
    metti(f, {{0, 0, 0}, {0, 0, 0}, {0, 56000, 1}});
    f.record_treno[81].testo = "tre";
    f.record_treno[83].testo = "uno";
    f.record_treno[83].tipo = 4;
    // Only inizio, fine and posizione travel between the records; testo and tipo stay in their
    // slots.
    progressive_ordina(f);
    EXPECT_EQ(f.record_treno[81].testo, "tre");
    EXPECT_EQ(f.record_treno[83].testo, "uno");
    EXPECT_EQ(f.record_treno[83].tipo, 4);
}

TEST(Minimo, ReturnsTheSmallerAndXOnATie) {
    EXPECT_EQ(Form1::minimo(3, 2), 2);
    EXPECT_EQ(Form1::minimo(int16_t{-4}, 7), -4);
    EXPECT_EQ(Form1::minimo(2.5, 2.5), 2.5);
    // The arguments may differ in type; the smaller value is returned either way.
    EXPECT_EQ(Form1::minimo(1.5, int64_t{1}), 1.0);
}

}  // namespace
