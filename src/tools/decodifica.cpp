/*
 * Reads the three binary files back into memory: the scenario table as a fixed number of entries,
 * the track plan as tagged values, and the cells as fixed-size records. Each reader walks the
 * bytes with a Cursore, which checks before every read that enough bytes remain. When they do not,
 * it throws ErroreDecodifica, naming what it was reading and at which byte. Multi-byte values are
 * read little-endian through leggi_le. Each reader also refuses bytes left over, or counts that
 * cannot form the expected shape, so a file that is accepted has exactly that shape.
 */
#include "tools/decodifica.h"

#include <bit>
#include <cstdint>
#include <type_traits>

#include "core/little_endian.h"

namespace compattatore {

namespace {

// A cursor over the bytes of one file: every read first checks that the bytes are there.
class Cursore {
  public:
    explicit Cursore(std::string_view byte) : byte_(byte) {}

    size_t posizione() const { return pos_; }
    size_t restanti() const { return byte_.size() - pos_; }
    bool finito() const { return pos_ == byte_.size(); }

    uint8_t u8(const char* cosa) { return prendi<uint8_t>(cosa); }
    // A value of T, signed or not, from its bytes.
    template <class T>
    T valore(const char* cosa) {
        // Reads the unsigned type of the same size, then converts it, so a signed field takes its
        // two's-complement value: the bytes FF FF read as int16_t give -1.
        return static_cast<T>(prendi<std::make_unsigned_t<T>>(cosa));
    }
    uint16_t u16(const char* cosa) { return prendi<uint16_t>(cosa); }
    int16_t i16(const char* cosa) { return static_cast<int16_t>(u16(cosa)); }
    int32_t i32(const char* cosa) { return static_cast<int32_t>(prendi<uint32_t>(cosa)); }
    // The eight bytes are taken as the bit pattern of a double, unchanged.
    double f64(const char* cosa) { return std::bit_cast<double>(prendi<uint64_t>(cosa)); }
    std::string testo(size_t n, const char* cosa) {
        richiedi(n, cosa);
        std::string t(byte_.substr(pos_, n));
        pos_ += n;
        return t;
    }
    void salta(size_t n, const char* cosa) {
        richiedi(n, cosa);
        pos_ += n;
    }

  private:
    template <class U>
    U prendi(const char* cosa) {
        richiedi(sizeof(U), cosa);
        // The bytes at the cursor are taken least significant first, and the cursor moves only
        // after the check has passed.
        const U v = leggi_le<U>(reinterpret_cast<const uint8_t*>(byte_.data()) + pos_);
        pos_ += sizeof(U);
        return v;
    }
    void richiedi(size_t n, const char* cosa) const {
        // For example, 3 bytes left when 4 are needed gives "... (4 bytes needed, 3 left)", with
        // the byte offset of the failed read.
        if (restanti() < n) {
            throw ErroreDecodifica("the file ends inside " + std::string(cosa) + " at byte " +
                                   std::to_string(pos_) + " (" + std::to_string(n) +
                                   " bytes needed, " + std::to_string(restanti()) + " left)");
        }
    }

    std::string_view byte_;
    size_t pos_ = 0;
};

// Walks one tagged value of the track plan, checking its tag and its data; returns the tag.
Tracciato::Tipo salta_valore(Cursore& l) {
    // The start of the tag is kept so that an unknown tag is reported at its own offset, not after
    // it.
    const size_t dove = l.posizione();
    const uint16_t tag = l.u16("a value's tag");
    switch (tag) {
        case Tracciato::vuoto:
            return Tracciato::vuoto;
        case Tracciato::intero:
            // An integer value takes 2 bytes after its tag, a real 8 and an empty one none.
            l.salta(2, "an integer value");
            return Tracciato::intero;
        case Tracciato::reale:
            l.salta(8, "a real value");
            return Tracciato::reale;
        default:
            throw ErroreDecodifica("unknown value tag " + std::to_string(tag) + " at byte " +
                                   std::to_string(dove));
    }
}

}  // namespace

std::array<voce_treno, voci_record_treno> decodifica_sim(std::string_view byte) {
    std::array<voce_treno, voci_record_treno> voci{};
    Cursore l(byte);
    for (int i = 0; i < voci_record_treno; ++i) {
        // Each entry gets its own label for error messages; the pointer into it stays valid for
        // the whole loop body.
        const std::string entry = "entry " + std::to_string(i);
        const char* cosa = entry.c_str();
        voce_treno& v = voci[static_cast<size_t>(i)];
        v.tipo = l.u8(cosa);
        v.inizio = l.i32(cosa);
        v.fine = l.i32(cosa);
        v.posizione = l.i32(cosa);
        v.opzione_1 = l.u8(cosa);
        // The text is stored as a 16-bit length followed by that many bytes.
        const uint16_t n = l.u16(cosa);
        v.testo = l.testo(n, cosa);
        v.a1 = l.i16(cosa);
        v.a2 = l.i16(cosa);
        v.b1 = l.i16(cosa);
        v.b2 = l.i16(cosa);
        v.b3 = l.i16(cosa);
        v.a3 = l.u8(cosa);
        v.sosta = l.u8(cosa);
        v.opzione_3 = l.u8(cosa);
        v.opzione_2 = l.u8(cosa);
        v.orario = l.i32(cosa);
    }
    // Every entry has been read, so any byte still left makes the file longer than a table.
    if (!l.finito()) {
        throw ErroreDecodifica(std::to_string(l.restanti()) + " bytes after entry " +
                               std::to_string(voci_record_treno - 1) + ", at byte " +
                               std::to_string(l.posizione()));
    }
    return voci;
}

Tracciato decodifica_linea_dat(std::string_view byte) {
    // First walk: check every value and count them.
    Cursore conta(byte);
    // The first pass validates every tag and counts the values before anything is sized, so a bad
    // file fails before allocation.
    size_t valori = 0;
    while (!conta.finito()) {
        salta_valore(conta);
        ++valori;
    }
    if (valori == 0) throw ErroreDecodifica("the track plan holds no value");
    // The values are all the x coordinates followed by all the y coordinates, so the count must be
    // even: 10 values give points 0 to 4.
    if (valori % 2 != 0) {
        throw ErroreDecodifica("the track plan holds an odd number of values (" +
                               std::to_string(valori) + "), not two equal columns");
    }
    const size_t punti = valori / 2;
    // Here punti is at least 1, because valori is even and nonzero. The check keeps the last
    // index, punti - 1, within int32_t.
    if (punti - 1 > static_cast<size_t>(INT32_MAX - 1)) {
        throw ErroreDecodifica("the track plan has too many points");
    }

    Tracciato t;
    // Sized by the last point's index, punti - 1.
    t.dimensiona(static_cast<int64_t>(punti) - 1);
    Cursore l(byte);
    // The second pass reads coordinate 0 for every point and then coordinate 1, in file order.
    for (int coordinata = 0; coordinata < 2; ++coordinata) {
        for (size_t p = 0; p < punti; ++p) {
            const auto punto = static_cast<int32_t>(p);
            switch (l.u16("a value's tag")) {
                case Tracciato::intero:
                    t.imposta_intero(punto, coordinata, l.i16("an integer value"));
                    break;
                case Tracciato::reale:
                    t.imposta_reale(punto, coordinata, l.f64("a real value"));
                    break;
                default:  // empty: the first walk has refused every other tag
                    break;
            }
        }
    }
    return t;
}

std::vector<cella> decodifica_celle(std::string_view byte) {
    if (byte.empty()) throw ErroreDecodifica("the cell file is empty");
    // For example, a file of 2.5 cells' worth of bytes is refused rather than cut.
    if (byte.size() % byte_per_cella != 0) {
        throw ErroreDecodifica("the size, " + std::to_string(byte.size()) +
                               " bytes, is not a whole number of " +
                               std::to_string(byte_per_cella) + "-byte cells");
    }
    std::vector<cella> celle(byte.size() / byte_per_cella);
    Cursore l(byte);
    for (cella& c : celle) {
        // The fields of each cell are read in per_ogni_campo's order, each with the size and
        // signedness of its member.
        per_ogni_campo([&](const auto& campo) {
            using T = std::remove_reference_t<decltype(c.*campo.membro)>;
            c.*campo.membro = l.valore<T>("a cell");
        });
    }
    return celle;
}

}  // namespace compattatore
