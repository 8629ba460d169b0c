/*
 * Exercises Campi, which reads fields one at a time from a text held in memory: text fields are
 * trimmed or taken from quotes, integer fields accept a sign and read an empty field as 0, and any
 * of CR LF, CR or LF ends a line. Each test builds a fresh Campi over a string and calls
 * leggi_testo, leggi_intero or leggi<T> in a fixed order. It then checks the values read, the
 * position, line and column, or the ErroreLettura thrown. The long-file tests put fields across a
 * 300000-byte text and at byte 65536.
 */
#include "reader/campi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace compattatore {
namespace {

// Reads `ingresso` with one operation per letter of `operazioni` (T text, I integer) and
// gives what each read, "!" for a read that failed (reading stops there).
std::vector<std::string> leggi(Campi& campi, const char* operazioni) {
    // One entry per operation, in order, so a case's expected vector lists exactly the reads made.
    std::vector<std::string> letti;
    // Reused for every text read; leggi_testo fills it in place.
    std::string testo;
    for (const char* op = operazioni; *op; ++op) {
        try {
            if (*op == 'T') {
                campi.leggi_testo(testo);
                letti.push_back(testo);
            } else {
                // Any letter other than T reads an integer, so "TI" reads one text and then one
                // integer.
                letti.push_back(std::to_string(campi.leggi_intero()));
            }
        } catch (const ErroreLettura&) {
            // The failed read is marked and reading stops, so "x" read with "TT" gives {"x", "!"}.
            letti.push_back("!");
            break;
        }
    }
    return letti;
}

struct Caso {
    const char* nome;
    std::string ingresso;
    const char* operazioni;
    std::vector<std::string> attesi;
};

TEST(Campi, TextAndIntegerFields) {
    // Exactly Campi::testo_massimo bytes: the table accepts this length and refuses one byte more,
    // quoted or not. Blanks after lungo and before the comma are not counted, but 70000 blanks
    // followed by x inside the field make it too long.
    const std::string lungo(Campi::testo_massimo, 'x');
    // Empty fields count wherever they stand: "1,  ,  ,\r\n4" read five times gives 1, 0, 0, 0, 4,
    // the field just before the line end being the third empty one.
    const Caso casi[] = {
        {"text trims blanks around it", "  abc \t, d e ,f", "TTT", {"abc", "d e", "f"}},
        {"quoted text keeps commas, drops the rest", "\"a,b\" junk, c", "TT", {"a,b", "c"}},
        {"quote open to the line end", "\"ab, c\r\nd", "TT", {"ab, c", "d"}},
        {"quoted text keeps its blanks", "\" a \"\nz", "TT", {" a ", "z"}},
        {"every kind of line end", "a\r\nb\rc\nd", "TTTT", {"a", "b", "c", "d"}},
        {"integers on every kind of line end", "1\r\n2\r3\n4", "IIII", {"1", "2", "3", "4"}},
        {"integers separated by blanks only", "17   20            30 ", "III", {"17", "20", "30"}},
        {"blank before the comma", "5 ,6", "II", {"5", "6"}},
        {"blanks and commas mixed", "17 ,  20,30", "III", {"17", "20", "30"}},
        {"signs", "-10,+5,-0", "III", {"-10", "5", "0"}},
        {"empty integer fields read 0", "1,  ,  ,\r\n4", "IIIII", {"1", "0", "0", "0", "4"}},
        {"empty integer at the end of the file", "3, ", "II", {"3", "0"}},
        {"empty text field", ",\r\n,x", "TTTT", {"", "", "", "x"}},
        {"letters in a number", "12a,3", "I", {"!"}},
        {"a word for a number", "abc", "I", {"!"}},
        {"a sign alone", "+ ,3", "I", {"!"}},
        {"a decimal point", "1.5", "I", {"!"}},
        {"a number ending in a quote", "7\"", "I", {"!"}},
        {"text read at the end of the file", "x", "TT", {"x", "!"}},
        {"integer read at the end of the file", "5\r\n", "II", {"5", "!"}},
        {"empty input", "", "T", {"!"}},
        {"text of the longest length", lungo + "   ,y", "TT", {lungo, "y"}},
        {"text one byte too long", lungo + "x,y", "T", {"!"}},
        {"long blank run inside a long text", lungo + std::string(70000, ' ') + "x", "T", {"!"}},
        {"quoted text one byte too long", "\"" + lungo + "x\"", "T", {"!"}},
    };
    for (const Caso& c : casi) {
        // A new Campi per case, so no position carries over from one case to the next; the case
        // name tags any failure.
        Campi campi(c.ingresso);
        EXPECT_EQ(leggi(campi, c.operazioni), c.attesi) << c.nome;
    }
}

TEST(Campi, RangeOfTheField) {
    const struct {
        const char* ingresso;
        bool entra_byte, entra_16, entra_32;
    } casi[] = {
        {"255", true, true, true},
        {"256", false, true, true},
        {"-1", false, true, true},
        {"-32768", false, true, true},
        {"32768", false, false, true},
        {"2147483647", false, false, true},
        {"-2147483649", false, false, false},
        {"99999999999999999999999999", false, false, false},
    };
    for (const auto& c : casi) {
        // Builds its own Campi on each call, so each of the three typed reads starts at the same
        // first field.
        auto entra = [&](auto leggi_campo) {
            Campi campi{std::string_view(c.ingresso)};
            try {
                leggi_campo(campi);
                return true;
            } catch (const ErroreLettura&) {
                return false;
            }
        };
        // "256" fails only the byte read, "32768" the 16-bit read as well, and "-1" fails the byte
        // read, so leggi<uint8_t> refuses negatives.
        EXPECT_EQ(entra([](Campi& k) { k.leggi<uint8_t>(); }), c.entra_byte) << c.ingresso;
        EXPECT_EQ(entra([](Campi& k) { k.leggi<int16_t>(); }), c.entra_16) << c.ingresso;
        EXPECT_EQ(entra([](Campi& k) { k.leggi<int32_t>(); }), c.entra_32) << c.ingresso;
    }
}

TEST(Campi, EndOfFileIsThePositionReachingTheSize) {
    Campi campi(std::string_view("a,b\r\n"));
    std::string t;
    campi.leggi_testo(t);
    // Reading "a" stops past its comma, short of the end.
    EXPECT_FALSE(campi.fine());
    campi.leggi_testo(t);
    EXPECT_TRUE(campi.fine());  // the line end went with the field

    // A last field with no line end still brings the position to the size.
    Campi senza_fine_riga(std::string_view("[fine]"));
    senza_fine_riga.leggi_testo(t);
    EXPECT_TRUE(senza_fine_riga.fine());
}

TEST(Campi, LineAndColumnOfEachField) {
    Campi campi(std::string_view("ab\r\n  cd, ef\rgh,  7"));
    std::string t;
    const struct { int32_t riga, colonna; } attesi[] = {{1, 1}, {2, 3}, {2, 7}, {3, 1}, {3, 6}};
    for (size_t i = 0; i < std::size(attesi); ++i) {
        // The last expected place belongs to the integer 7, the others to text fields.
        if (i + 1 < std::size(attesi)) {
            campi.leggi_testo(t);
        } else {
            EXPECT_EQ(campi.leggi_intero(), 7);
        }
        EXPECT_EQ(campi.riga(), attesi[i].riga) << i;
        EXPECT_EQ(campi.colonna(), attesi[i].colonna) << i;
    }
}

// A file of many pieces' size reads every field whole, wherever it falls: a CR LF pair, a
// number, a quoted text.
TEST(Campi, LongFileReadsEveryFieldWhole) {
    std::string testo;
    // Each round writes two lines, the first ending in CR LF, CR or LF by i % 3; the loop stops
    // once the text passes 300000 bytes.
    for (int i = 0; testo.size() < 300000; ++i) {
        testo += "pendenza, " + std::to_string(i) + ",  -" + std::to_string(i % 97);
        testo += (i % 3 == 0) ? "\r\n" : (i % 3 == 1 ? "\r" : "\n");
        // The quoted text keeps its comma, the " x" after the closing quote is dropped, and "
        // word i  " is trimmed.
        testo += "\"q," + std::to_string(i) + "\" x,  word " + std::to_string(i) + "  \r\n";
    }
    Campi campi{std::string_view(testo)};
    std::string a;
    int letti = 0;
    while (!campi.fine()) {
        const std::string n = std::to_string(letti);
        campi.leggi_testo(a);
        ASSERT_EQ(a, "pendenza") << letti;
        ASSERT_EQ(campi.leggi_intero(), letti) << letti;
        ASSERT_EQ(campi.leggi_intero(), -(letti % 97)) << letti;
        campi.leggi_testo(a);
        ASSERT_EQ(a, "q," + n) << letti;
        campi.leggi_testo(a);
        ASSERT_EQ(a, "word " + n) << letti;
        ASSERT_EQ(campi.riga(), 2 * letti + 2);
        // Before "word" on the second line stand the quote, q and comma, then n, then quote,
        // blank, x and comma, then two blanks: n.size() + 9 bytes, so column n.size() + 10.
        ASSERT_EQ(campi.colonna(), static_cast<int32_t>(n.size()) + 10);
        ++letti;
    }
    // The last line end is taken with the last field, so the position stops exactly at the size.
    EXPECT_EQ(campi.posizione(), testo.size());
    EXPECT_GT(letti, 5000);
}

// What stood where a number was asked for is quoted from the start of its field, whatever
// went before it, and at most 40 bytes of it.
TEST(Campi, NotANumberQuotesTheTokenFromItsStart) {
    const std::string lungo(60, '7');
    const struct {
        std::string ingresso;
        std::string citato;
        uint64_t dopo;  // where the tokenizer then stands
    } casi[] = {
        {"  12z50, 3", "12z50", 7},
        {"-4x", "-4x", 3},
        {"+ ,3", "+", 1},
        {"1.5\r\n2", "1.5", 3},
        {lungo + "x" + lungo, lungo.substr(0, 40), 100},
    };
    for (const auto& c : casi) {
        // "x," plus 65534 blanks makes 65536 bytes, so in the second run each token begins at byte
        // 65536.
        const std::string davanti(65534, ' ');
        for (const std::string& testo : {c.ingresso, "x," + davanti + c.ingresso}) {
            Campi campi{std::string_view(testo)};
            std::string t;
            // In the padded run the leading "x" field is read first, leaving only the blanks
            // before the token.
            if (testo.size() > c.ingresso.size()) campi.leggi_testo(t);
            try {
                campi.leggi_intero();
                ADD_FAILURE() << c.ingresso;
            } catch (const ErroreCampo& e) {
                EXPECT_EQ(e.motivo, ErroreCampo::Motivo::non_numero);
                // The quote drops the blanks before the token and stops at 40 bytes, as the case
                // of 60 sevens shows.
                EXPECT_EQ(e.testo, c.citato) << c.ingresso;
            }
            // Subtracting the padding makes dopo an offset within ingresso: in "  12z50, 3" offset
            // 7 is the comma after the token, and in "+ ,3" offset 1 is just past the sign.
            EXPECT_EQ(campi.posizione() + c.ingresso.size(), c.dopo + testo.size()) << c.ingresso;
        }
    }
}

}  // namespace
}  // namespace compattatore
