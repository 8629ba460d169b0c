/*
 * Runs a language server for the scenario sources over two streams. Each message is framed by a
 * Content-Length header (leggi_messaggio, scrivi_messaggio), parsed by ricevi and passed to
 * richiesta or notifica. Open documents are kept by URI with their version. Each open or change
 * recompiles the line file together with its train file, which is found beside it by name, and
 * publishes the compile's diagnostics on both files. It also records links from a diagnostic to
 * the record it names, which definizione uses later. Hover, completion and symbols reread the open
 * buffer, convert it to Windows-1252 and split its lines into records by section and keyword, as
 * the reader does. Columns are counted in Windows-1252 characters inside the server and turned
 * into the editor's UTF-8 or UTF-16 units, chosen at initialize, only where a position is sent or
 * received.
 */
#include "cli/lsp.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <exception>
#include <istream>
#include <ostream>
#include <span>
#include <string_view>
#include <utility>

#include "cli/comandi.h"
#include "cli/voci_formato.h"
#include "core/arrotonda.h"
#include "core/errori.h"
#include "core/utf8.h"
#include "driver/compilazione.h"
#include "platform/file_letto.h"
#include "platform/percorso.h"
#include "reader/lettore.h"

namespace compattatore {

using nlohmann::json;

namespace {

// JSON-RPC's error codes.
constexpr int errore_analisi = -32700;
constexpr int richiesta_non_valida = -32600;
constexpr int metodo_sconosciuto = -32601;
constexpr int parametri_non_validi = -32602;
// -32002 is the Language Server Protocol's own code for a request that arrives before initialize;
// the four above are JSON-RPC's.
constexpr int non_inizializzato = -32002;

// A line file is NAME_linea.txt and a train file is NAME_NUMBER-.txt; these suffixes are how
// diagnostica tells the two apart and pairs them.
constexpr std::string_view suffisso_linea_txt = "_linea.txt";
constexpr std::string_view suffisso_treno_txt = "-.txt";

// Folds ASCII letters only: bytes of 0x80 and above, such as Windows-1252 accented letters, are
// left as they are.
std::string minuscole(std::string_view t) {
    std::string m(t);
    for (char& c : m) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return m;
}

// Trims only blanks and tabs; CR and LF are already removed by righe_di, or are not present in the
// texts this is given.
std::string_view senza_bordi(std::string_view t) {
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    return t;
}

// ---- documents' names --------------------------------------------------------------------

int cifra_esadecimale(char c) {
    // Returns -1 for anything that is not a hex digit, so that percorso_da_uri can keep a
    // malformed escape such as "%zz" as literal text.
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The path of a "file:" URI: its escapes decoded, and a drive letter's leading slash dropped
// ("file:///c%3A/x" is "c:/x"). None for another scheme.
std::optional<std::string> percorso_da_uri(std::string_view uri) {
    constexpr std::string_view schema = "file://";
    if (uri.substr(0, schema.size()) != schema) return std::nullopt;
    uri.remove_prefix(schema.size());
    std::string p;
    for (size_t i = 0; i < uri.size(); ++i) {
        // An escape is decoded only when both of the bytes after '%' exist and are hex digits.
        // Otherwise the '%' is copied and the scan goes on from the next byte.
        if (uri[i] == '%' && i + 2 < uri.size() + 0 && cifra_esadecimale(uri[i + 1]) >= 0 &&
            cifra_esadecimale(uri[i + 2]) >= 0) {
            p += static_cast<char>(cifra_esadecimale(uri[i + 1]) * 16 +
                                   cifra_esadecimale(uri[i + 2]));
            i += 2;
        } else {
            p += uri[i];
        }
    }
    // "/c:/x" becomes "c:/x". A path without a drive letter, such as "/home/x", keeps its leading
    // slash.
    if (p.size() >= 3 && p[0] == '/' && std::isalpha(static_cast<unsigned char>(p[1])) &&
        p[2] == ':') {
        p.erase(0, 1);
    }
    return p;
}

std::string uri_da_percorso(std::string_view percorso) {
    std::string u = "file://";
    if (percorso.empty() || (percorso[0] != '/' && percorso[0] != '\\')) u += '/';
    constexpr char cifre[] = "0123456789ABCDEF";
    for (const char c : percorso) {
        const auto b = static_cast<unsigned char>(c);
        // Letters, digits, the path separator, ':' and the unreserved marks are copied as they
        // are. A backslash becomes '/', and every other byte is percent-encoded in uppercase hex,
        // so a space becomes "%20".
        if (std::isalnum(b) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~' ||
            c == ':') {
            u += c;
        } else if (c == '\\') {
            u += '/';
        } else {
            u += '%';
            u += cifre[b >> 4];
            u += cifre[b & 15];
        }
    }
    return u;
}

// ---- lines and columns -------------------------------------------------------------------

// The lines of a text; CR LF, a lone CR and a lone LF each end one.
std::vector<std::string_view> righe_di(std::string_view t) {
    std::vector<std::string_view> righe;
    size_t inizio = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '\r' || t[i] == '\n') {
            righe.push_back(t.substr(inizio, i - inizio));
            // A CR directly followed by LF counts as one line end. "a\r\nb" gives "a" and "b",
            // while "a\r\rb" gives "a", "", "b".
            if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') ++i;
            inizio = i + 1;
        }
    }
    righe.push_back(t.substr(inizio));
    return righe;
}

// The length of a UTF-8 sequence from its first byte.
size_t lunghezza_utf8(unsigned char b) {
    // A stray continuation byte (0x80 to 0xBF) counts as a sequence of one byte, so a malformed
    // line still moves forward one byte at a time.
    if (b < 0x80) return 1;
    if (b >= 0xF0) return 4;
    if (b >= 0xE0) return 3;
    if (b >= 0xC0) return 2;
    return 1;
}

// The code units the editor counts for the first `caratteri` characters of a UTF-8 line:
// bytes in UTF-8, or UTF-16 units (two for a character beyond the first 65536).
int64_t unita(std::string_view riga_utf8, size_t caratteri, bool utf8) {
    // For example, with the line "é!" (é is two bytes in UTF-8) and caratteri 2: UTF-8 gives 2 + 1
    // = 3 units, and UTF-16 gives 1 + 1 = 2. A four-byte character counts 4 or 2.
    int64_t n = 0;
    for (size_t i = 0, c = 0; i < riga_utf8.size() && c < caratteri; ++c) {
        // The length is clipped to the bytes left, so a sequence cut short at the end of the line
        // still ends the loop.
        const size_t l = std::min(lunghezza_utf8(static_cast<unsigned char>(riga_utf8[i])),
                                  riga_utf8.size() - i);
        n += utf8 ? static_cast<int64_t>(l) : (l == 4 ? 2 : 1);
        i += l;
    }
    return n;
}

// The character at the editor's column `u` of a UTF-8 line (the inverse of unita).
size_t carattere(std::string_view riga_utf8, int64_t u, bool utf8) {
    // Counts whole characters until the units reach u. A column inside a character, such as the
    // middle of a UTF-16 surrogate pair, is rounded up to the next character. A column past the
    // end gives the line's character count.
    size_t c = 0;
    int64_t n = 0;
    for (size_t i = 0; i < riga_utf8.size() && n < u; ++c) {
        const size_t l = std::min(lunghezza_utf8(static_cast<unsigned char>(riga_utf8[i])),
                                  riga_utf8.size() - i);
        n += utf8 ? static_cast<int64_t>(l) : (l == 4 ? 2 : 1);
        i += l;
    }
    return c;
}

// A Windows-1252 line's columns as the editor counts them.
struct Colonne {
    // The line converted to UTF-8. Windows-1252 has one byte per character, so the index of a byte
    // in the Windows-1252 line is also the index of a character here.
    std::string utf8;
    bool in_utf8;
    int64_t di(size_t carattere_1252) const { return unita(utf8, carattere_1252, in_utf8); }
};

json posizione(int64_t riga, int64_t colonna) {
    return {{"line", riga}, {"character", colonna}};
}
json intervallo(int64_t riga, int64_t inizio, int64_t fine) {
    return {{"start", posizione(riga, inizio)}, {"end", posizione(riga, fine)}};
}

// Where the field that begins at `inizio` of a Windows-1252 line ends: a number at a blank
// or a comma, a text at a comma (its trailing blanks left out); at least one character.
size_t fine_campo(std::string_view riga, size_t inizio) {
    // A field made only of digits and signs ends at a blank or a comma. Any other field ends at a
    // comma and loses its trailing blanks. In "12350 ,Roma  ," the field at 0 is "12350", and the
    // field at 7 is "Roma".
    if (inizio >= riga.size()) return riga.size();
    const char c = riga[inizio];
    const bool numero = (c >= '0' && c <= '9') || c == '-' || c == '+';
    size_t f = inizio;
    while (f < riga.size() && riga[f] != ',' && !(numero && (riga[f] == ' ' || riga[f] == '\t')))
        ++f;
    while (f > inizio + 1 && (riga[f - 1] == ' ' || riga[f - 1] == '\t')) --f;
    // At least one character wide, so that even a field that starts on a comma gets a range the
    // editor can show.
    return std::max(f, inizio + 1);
}

// ---- the records of a line ---------------------------------------------------------------

// A field of a record found on one line: its name, where it stands and its text.
struct CampoLetto {
    std::string nome;
    size_t inizio = 0, fine = 0;
    std::string_view testo;
};

struct RecordInRiga {
    // More than one kind of record may take the same keyword. Their fields are read one after
    // another along the line, in this order.
    std::vector<const TipoRecord*> tipi;  // every kind that takes the keyword, in order
    // The span of the keyword in Windows-1252 characters, without its blanks.
    size_t inizio = 0, fine = 0;          // the keyword
    std::vector<CampoLetto> campi;
};

// A field counts as text when its description in the format table starts with "text". A kind or
// field missing from the table is split as a number.
bool campo_di_testo(const TipoRecord& tipo, std::string_view campo) {
    const VoceRecord* v = voce_formato(tipo.nome);
    if (v == nullptr) return false;
    const auto c = v->campi.find(campo);
    return c != v->campi.end() && c->second.starts_with("text");
}

// The record whose keyword opens `riga` in a part of the sources, with the fields the line
// holds as the reader splits them: a number ends at a blank or a comma, a text at a comma.
std::optional<RecordInRiga> record_in_riga(std::string_view riga, Sezione sezione) {
    RecordInRiga r;
    size_t i = 0;
    while (i < riga.size() && (riga[i] == ' ' || riga[i] == '\t')) ++i;
    r.inizio = i;
    size_t virgola = riga.find(',', i);
    if (virgola == std::string_view::npos) virgola = riga.size();
    const std::string_view chiave = senza_bordi(riga.substr(i, virgola - i));
    if (chiave.empty() || chiave.find('-') != std::string_view::npos) return std::nullopt;
    // Only the keyword's length is added to the index after the leading blanks; senza_bordi has
    // already removed the blanks on both sides.
    r.fine = r.inizio + chiave.size();
    const std::string m = minuscole(chiave);
    // chiave_del_tipo gets the keyword both as written and in lower case.
    for (const TipoRecord& tipo : tipi_record(sezione)) {
        if (chiave_del_tipo(tipo, chiave, m)) r.tipi.push_back(&tipo);
    }
    if (r.tipi.empty()) return std::nullopt;
    // The fields start after the first comma. A line with no comma gets only its keyword.
    i = virgola < riga.size() ? virgola + 1 : riga.size();
    for (const TipoRecord* tipo : r.tipi) {
        for (const std::string_view nome : tipo->campi) {
            while (i < riga.size() && (riga[i] == ' ' || riga[i] == '\t')) ++i;
            // A line that ends early returns the fields read so far. campi may therefore hold
            // fewer entries than the kinds have fields, and hover relies on their order.
            if (i >= riga.size()) return r;
            const bool testo = campo_di_testo(*tipo, nome);
            size_t f = i;
            while (f < riga.size() && riga[f] != ',' &&
                   (testo || (riga[f] != ' ' && riga[f] != '\t')))
                ++f;
            // The reader's split: a text field runs to the comma and is trimmed, while a number
            // stops at the first blank. Any blanks before the next comma are then skipped.
            const std::string_view t =
                testo ? senza_bordi(riga.substr(i, f - i)) : riga.substr(i, f - i);
            // The range is at least one character wide, so an empty field can still be hovered.
            r.campi.push_back({std::string(nome), i, i + std::max<size_t>(t.size(), 1), t});
            i = f;
            while (i < riga.size() && (riga[i] == ' ' || riga[i] == '\t')) ++i;
            if (i < riga.size() && riga[i] == ',') ++i;
        }
    }
    return r;
}

// The part of the sources each line of a file stands in: none in the preamble and on a
// header.
std::vector<std::optional<Sezione>> sezioni(const std::vector<std::string_view>& righe,
                                            bool linea) {
    // One entry for each line, in the same order. It is empty before the first [generale], on
    // every header line, and on lines outside any section.
    std::vector<std::optional<Sezione>> s(righe.size());
    std::optional<Sezione> attuale;
    for (size_t i = 0; i < righe.size(); ++i) {
        const std::string_view t = senza_bordi(righe[i]);
        // A header is any trimmed line that contains '[' and ']' and does not start with '-'. This
        // is looser than e_intestazione, which needs '[' first.
        const bool intestazione = !t.empty() && t[0] != '-' &&
                                  t.find('[') != std::string_view::npos &&
                                  t.find(']') != std::string_view::npos;
        if (intestazione) {
            // [generale] opens the general section of a line file, or the whole body of a train
            // file. The first other header after it in a line file starts the line body, which
            // then lasts to the end, and in a train file every line after [generale] stays in the
            // train section.
            if (minuscole(t).find("[generale]") != std::string::npos) {
                attuale = linea ? Sezione::generale : Sezione::treno;
            } else if (attuale == Sezione::generale) {
                attuale = Sezione::linea;
            }
            continue;
        }
        s[i] = attuale;
    }
    return s;
}

bool e_intestazione(std::string_view riga) {
    const std::string_view t = senza_bordi(riga);
    // Used for the outline: only a trimmed line that starts with '[' and contains a ']' is shown
    // as a header.
    return !t.empty() && t[0] == '[' && t.find(']') != std::string_view::npos;
}

std::optional<int64_t> numero(std::string_view t) {
    int64_t v = 0;
    // A leading '+' is dropped, since from_chars does not accept it. The whole text must be the
    // number: "12a", "" and values beyond int64 give nothing.
    if (!t.empty() && t[0] == '+') t.remove_prefix(1);
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return std::nullopt;
    return v;
}

// "km 12.350" for 12350 m.
std::string chilometro(int64_t metri) {
    // 12350 gives "km 12.350", 1005 gives "km 1.005", and -5 gives "km -0.005". The metres are
    // padded to three digits after the point.
    const int64_t a = metri < 0 ? -metri : metri;
    std::string m = std::to_string(a % 1000);
    return std::string("km ") + (metri < 0 ? "-" : "") + std::to_string(a / 1000) + "." +
           std::string(3 - m.size(), '0') + m;
}

const CampoLetto* campo(const RecordInRiga& r, std::string_view nome) {
    // Finds the first field with that name, across all the record's kinds.
    for (const auto& c : r.campi) {
        if (c.nome == nome) return &c;
    }
    return nullptr;
}

// A station's row of the timetable: its name, kilometre and time.
std::string riga_orario(const RecordInRiga& r) {
    std::string t = "Timetable: ";
    const CampoLetto* nome = campo(r, "nome");
    t += nome != nullptr ? a_utf8(nome->testo) : std::string("(no name)");
    if (const CampoLetto* p = campo(r, "posizione"); p != nullptr) {
        if (const auto v = numero(p->testo)) {
            t += ", ";
            t += chilometro(*v);
        }
    }
    std::string ora;
    // All three time fields must be numbers, or the row ends before the time. Hours 7, minutes 5,
    // seconds 30 give "07:05:30". Values of two or more digits are written as they are.
    for (const char* n : {"ore", "minuti", "secondi"}) {
        const CampoLetto* c = campo(r, n);
        const auto v = c != nullptr ? numero(c->testo) : std::nullopt;
        if (!v) return t;
        const std::string s = std::to_string(*v);
        if (!ora.empty()) ora += ':';
        if (s.size() < 2) ora += '0';
        ora += s;
    }
    t += ", at ";
    t += ora;
    return t;
}

std::string nome_sezione(Sezione s) {
    switch (s) {
        case Sezione::generale:
            return "[generale] section";
        case Sezione::linea:
            return "line body";
        case Sezione::treno:
            return "train body";
    }
    // Reached only for a value outside the three named sections.
    return "";
}

// The keyword as a snippet with its fields to fill in.
std::string frammento(const TipoRecord& tipo) {
    // Built in the editor's snippet syntax: a kind with fields a and b becomes "NAME, ${1:a},
    // ${2:b}", one numbered tab stop for each field in reading order.
    std::string s(tipo.nome);
    int n = 0;
    for (const std::string_view c : tipo.campi) {
        s += ", ${" + std::to_string(++n) + ":" + std::string(c) + "}";
    }
    return s;
}

// The headers offered by completion, in the order they are listed, for a line file and for a train
// file.
constexpr std::string_view intestazioni_linea[] = {
    "[generale]", "[curve]", "[pendenze]", "[montagne]", "[cartelli]", "[indicazioni]", "[fine]"};
constexpr std::string_view intestazioni_treno[] = {"[generale]", "[aderenze]",      "[vel_limite]",
                                                   "[stazioni]", "[rallentamenti]", "[segnali]",
                                                   "[codici]",   "[fine]"};

bool e_file_linea(std::string_view nome) {
    // The suffix alone is not enough: "_linea.txt" needs a NAME in front of it.
    return nome.size() > suffisso_linea_txt.size() && nome.ends_with(suffisso_linea_txt);
}
bool e_file_treno(std::string_view nome) {
    // A train file must not end like a line file, must hold at least one '_' between NAME and
    // NUMBER, and must have something in front of "-.txt".
    return !e_file_linea(nome) && nome.size() > suffisso_treno_txt.size() &&
           nome.ends_with(suffisso_treno_txt) && nome.find('_') != std::string_view::npos;
}

}  // namespace

// ---- framing -----------------------------------------------------------------------------

std::optional<std::string> leggi_messaggio(std::istream& in, std::string& errore) {
    // A flag beside the value rather than an optional: g++ 12 at -O2 warns falsely that an
    // optional's value may be read uninitialised.
    bool con_lunghezza = false;
    // The header ends at the first empty line after at least one header line; empty lines before
    // it are skipped. Only Content-Length is read, and other headers are passed over.
    uint64_t lunghezza = 0;
    bool intestazione = false;
    for (std::string riga; std::getline(in, riga);) {
        if (!riga.empty() && riga.back() == '\r') riga.pop_back();
        if (riga.empty()) {
            if (!intestazione) continue;
            break;
        }
        // After a body of the wrong length the next header may follow on the same line.
        const auto h = minuscole(riga).find("content-length:");
        // When "content-length:" appears after other text on a line, that text is dropped first.
        // The header is then read from where it starts.
        if (h != std::string::npos && h > 0) riga.erase(0, h);
        intestazione = true;
        const auto due_punti = riga.find(':');
        if (due_punti == std::string::npos) {
            // The error is kept but the header goes on. A later valid Content-Length clears it at
            // the end.
            errore = "a header line without ':'";
            continue;
        }
        if (minuscole(senza_bordi(std::string_view(riga).substr(0, due_punti))) != "content-length")
            continue;
        const auto valore = numero(senza_bordi(std::string_view(riga).substr(due_punti + 1)));
        // A length that is not a whole number, is negative, or is over twice massimo_sorgente (128
        // MiB) is rejected. Any earlier valid length on the same header is forgotten.
        if (!valore || *valore < 0 || static_cast<uint64_t>(*valore) > massimo_sorgente * 2) {
            errore = "Content-Length is not a length: " + riga.substr(due_punti + 1);
            con_lunghezza = false;
            continue;
        }
        lunghezza = static_cast<uint64_t>(*valore);
        con_lunghezza = true;
    }
    // Nothing, or a body shorter than its length, means the input has ended, and the caller stops.
    // An empty body with errore set means that only this header was bad, and the caller reports it
    // and reads on.
    if (!intestazione) return std::nullopt;
    if (!con_lunghezza) {
        if (errore.empty()) errore = "a header without Content-Length";
        return std::string();
    }
    errore.clear();
    std::string corpo(lunghezza, '\0');
    in.read(corpo.data(), static_cast<std::streamsize>(corpo.size()));
    if (static_cast<uint64_t>(in.gcount()) != lunghezza) return std::nullopt;
    return corpo;
}

// Compact JSON with no newlines, so Content-Length is exactly the body's bytes. Invalid UTF-8 in a
// message is replaced with U+FFFD rather than throwing. Each message is flushed so that the client
// gets it at once.
void scrivi_messaggio(std::ostream& out, const json& messaggio) {
    const std::string corpo = messaggio.dump(-1, ' ', false, json::error_handler_t::replace);
    out << "Content-Length: " << corpo.size() << "\r\n\r\n" << corpo;
    out.flush();
}

// ---- the server --------------------------------------------------------------------------

void ServerLsp::rispondi(const json& id, json risultato) {
    // Every reply, error and notification goes through scrivi_messaggio, one complete framed
    // message per call.
    scrivi_messaggio(out_, {{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(risultato)}});
}

void ServerLsp::errore(const json& id, int codice, const std::string& messaggio) {
    scrivi_messaggio(
        out_,
        {{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", codice}, {"message", messaggio}}}});
}

void ServerLsp::invia(const std::string& metodo, json parametri) {
    scrivi_messaggio(out_,
                     {{"jsonrpc", "2.0"}, {"method", metodo}, {"params", std::move(parametri)}});
}

void ServerLsp::intestazione_errata(const std::string& testo) {
    // A framing error has no request to answer, so its id is null.
    errore(nullptr, errore_analisi, "malformed header: " + testo);
}

void ServerLsp::ricevi(const std::string& corpo) {
    // Parsing without exceptions: a body that is not JSON becomes a discarded value and is
    // reported as a parse error with a null id.
    const json m = json::parse(corpo, nullptr, false);
    if (m.is_discarded()) {
        errore(nullptr, errore_analisi, "the message is not JSON");
        return;
    }
    // An id counts only when it is an integer or a string. A fractional number, null, an object or
    // an array is not an id.
    const bool con_id =
        m.is_object() && m.contains("id") && (m["id"].is_number_integer() || m["id"].is_string());
    if (!m.is_object() || !m.contains("method") || !m["method"].is_string()) {
        // A reply to a request of ours (we send none) or no message at all.
        if (!(m.is_object() && con_id && (m.contains("result") || m.contains("error"))))
            errore(con_id ? m["id"] : json(nullptr), richiesta_non_valida, "not a request");
        return;
    }
    const std::string metodo = m["method"];
    // A missing params member behaves as an empty object, so a handler's at() throws a json
    // exception rather than reading null.
    const json parametri = m.contains("params") ? m["params"] : json::object();
    try {
        if (con_id) {
            richiesta(m["id"], metodo, parametri);
        } else if (!m.contains("id")) {
            notifica(metodo, parametri);
        } else {
            errore(nullptr, richiesta_non_valida, "an id must be a number or a string");
        }
    } catch (const json::exception& e) {
        if (con_id) errore(m["id"], parametri_non_validi, e.what());
    }
}

void ServerLsp::richiesta(const json& id, const std::string& metodo, const json& p) {
    // initialize may come again; each time it decides the position encoding anew. UTF-8 is used
    // only when the client lists it, and UTF-16 otherwise.
    if (metodo == "initialize") {
        inizializzato_ = true;
        utf8_ = false;
        if (p.contains("capabilities")) {
            const json& c = p["capabilities"];
            if (c.contains("general") && c["general"].contains("positionEncodings")) {
                for (const auto& e : c["general"]["positionEncodings"]) {
                    if (e == "utf-8") utf8_ = true;
                }
            }
        }
        // Full-text sync (change kind 1), so didChange carries the whole document. A completion is
        // also triggered by typing '[' for a header.
        rispondi(id,
                 {{"capabilities",
                   {{"positionEncoding", utf8_ ? "utf-8" : "utf-16"},
                    {"textDocumentSync", {{"openClose", true}, {"change", 1}}},
                    {"hoverProvider", true},
                    {"completionProvider", {{"triggerCharacters", json::array({"["})}}},
                    {"documentSymbolProvider", true},
                    {"definitionProvider", true}}},
                  {"serverInfo", {{"name", "compattatore"}, {"version", COMPATTATORE_VERSION}}}});
        return;
    }
    // Every other request needs initialize first and is refused after shutdown, and shutdown
    // itself is answered only once.
    if (!inizializzato_) return errore(id, non_inizializzato, "initialize comes first");
    if (arrestato_) return errore(id, richiesta_non_valida, "the server has been shut down");
    if (metodo == "shutdown") {
        arrestato_ = true;
        return rispondi(id, nullptr);
    }
    if (metodo == "textDocument/hover") return rispondi(id, hover(p));
    if (metodo == "textDocument/completion") return rispondi(id, completamento(p));
    if (metodo == "textDocument/documentSymbol") return rispondi(id, simboli(p));
    if (metodo == "textDocument/definition") return rispondi(id, definizione(p));
    errore(id, metodo_sconosciuto, "unknown method " + metodo);
}

void ServerLsp::notifica(const std::string& metodo, const json& p) {
    // exit ends the read loop at any time, even before initialize or after shutdown.
    if (metodo == "exit") {
        finito_ = true;
        return;
    }
    if (!inizializzato_ || arrestato_) return;
    if (metodo == "textDocument/didOpen") {
        const json& d = p.at("textDocument");
        const std::string uri = d.at("uri");
        // A second didOpen for the same URI replaces the text and version held.
        documenti_[uri] = {d.at("text").get<std::string>(), d.value("version", int64_t{0})};
        diagnostica(uri);
    } else if (metodo == "textDocument/didChange") {
        const json& d = p.at("textDocument");
        const std::string uri = d.at("uri");
        const auto doc = documenti_.find(uri);
        if (doc == documenti_.end()) return;
        // A change without a version is taken as the next one after the text held.
        const int64_t versione = d.value("version", doc->second.versione + 1);
        // A change older than the text held is dropped: its result would be stale.
        if (versione <= doc->second.versione) return;
        const json& modifiche = p.at("contentChanges");
        // With full sync only the last change matters, because its text is the whole document.
        if (modifiche.empty()) return;
        doc->second = {modifiche.back().at("text").get<std::string>(), versione};
        diagnostica(uri);
    } else if (metodo == "textDocument/didClose") {
        const std::string uri = p.at("textDocument").at("uri");
        // The document's links go too, and an empty list clears its diagnostics in the editor.
        documenti_.erase(uri);
        rimandi_.erase(uri);
        invia("textDocument/publishDiagnostics", {{"uri", uri}, {"diagnostics", json::array()}});
    }
}

// The text of a source file converted to Windows-1252. An open buffer with the same decoded path
// is used first, so an unsaved edit is compiled, and the disk is read only when no buffer is open.
// riga_errore and colonna_errore are 1-based.
ServerLsp::Testo ServerLsp::testo_di(const std::string& percorso) const {
    Testo t;
    t.percorso = percorso;
    t.uri = uri_da_percorso(percorso);
    for (const auto& [uri, doc] : documenti_) {
        // The URIs are compared through their decoded paths, so "c%3A" and "c:" name the same
        // file.
        if (percorso_da_uri(uri) != percorso) continue;
        t.uri = uri;
        t.versione = doc.versione;
        t.trovato = true;
        auto c = da_utf8(doc.testo);
        if (c.esito == ConversioneUtf8::Esito::invariato) {
            t.w1252 = doc.testo;
        } else if (c.esito == ConversioneUtf8::Esito::convertito) {
            t.w1252 = std::move(c.testo);
        } else {
            t.errore = "this character has no Windows-1252 form";
            t.riga_errore = static_cast<int32_t>(c.riga);
            t.colonna_errore = static_cast<int32_t>(c.colonna);
        }
        return t;
    }
    try {
        // The disk file is limited to massimo_sorgente bytes. da_sorgente takes the file's own
        // encoding, unlike da_utf8, which works on the editor's UTF-8 buffer.
        std::string byte = leggi_file(percorso, Accetta::solo_regolare, massimo_sorgente);
        t.trovato = true;
        auto c = da_sorgente(byte);
        if (c.esito == ConversioneUtf8::Esito::invariato) {
            t.w1252 = std::move(byte);
        } else if (c.esito == ConversioneUtf8::Esito::convertito) {
            t.w1252 = std::move(c.testo);
        } else {
            t.errore = c.esito == ConversioneUtf8::Esito::senza_forma
                           ? "this character has no Windows-1252 form"
                           : "the file begins with a UTF-16 byte-order mark but is not UTF-16";
            t.riga_errore = static_cast<int32_t>(c.riga);
            t.colonna_errore = static_cast<int32_t>(c.colonna);
        }
    } catch (const ErrorePiattaforma& e) {
        // A file that is missing or unreadable leaves trovato false, and its message becomes the
        // diagnostic.
        t.errore = e.what();
    }
    return t;
}

void ServerLsp::diagnostica(const std::string& uri) {
    // Only "file:" URIs are compiled, and only a line or train file with its partner found beside
    // it.
    const auto percorso = percorso_da_uri(uri);
    if (!percorso) return;
    const std::string cartella = cartella_di(*percorso);
    const std::string nome = nome_file(*percorso);
    // The partner keeps the directory text of this document's own path, separators included, with
    // only the file name swapped.
    const auto in_cartella = [&](const std::string& n) {
        return percorso->substr(0, percorso->size() - nome.size()) + n;
    };
    // The files beside it: the open ones first, then those on the disk.
    std::vector<std::string> vicini;
    // The names of open documents come first, sorted, and then the names on the disk in the order
    // that file_nella_cartella gives them. An open partner is therefore chosen before one that
    // exists only on the disk.
    for (const auto& [u, doc] : documenti_) {
        const auto p = percorso_da_uri(u);
        if (p && cartella_di(*p) == cartella) vicini.push_back(nome_file(*p));
    }
    std::sort(vicini.begin(), vicini.end());
    for (auto& n : file_nella_cartella(cartella)) vicini.push_back(std::move(n));

    std::string linea, treno, mancante;
    if (e_file_linea(nome)) {
        linea = nome;
        // For "Roma_linea.txt" the prefix is "Roma_", and the first train file that starts with it
        // is taken, such as "Roma_123-.txt".
        const std::string prefisso = nome.substr(0, nome.size() - suffisso_linea_txt.size()) + "_";
        for (const auto& n : vicini) {
            if (n.starts_with(prefisso) && e_file_treno(n)) {
                treno = n;
                break;
            }
        }
        if (treno.empty()) mancante = "no train file " + prefisso + "NUMBER-.txt beside it";
    } else if (e_file_treno(nome)) {
        treno = nome;
        // Tries each '_' from the rightmost one leftward. For "A_B_12-.txt" it looks for
        // "A_B_linea.txt", then "A_linea.txt", and stops at the first that exists.
        for (size_t u = nome.rfind('_'); u != std::string::npos && linea.empty();
             u = u == 0 ? std::string::npos : nome.rfind('_', u - 1)) {
            const std::string candidato = nome.substr(0, u) + std::string(suffisso_linea_txt);
            if (std::find(vicini.begin(), vicini.end(), candidato) != vicini.end())
                linea = candidato;
        }
        if (linea.empty()) mancante = "no line file NAME_linea.txt beside it";
    } else {
        return;  // not a source of a scenario
    }

    const auto pubblica = [&](const std::string& u, std::optional<int64_t> versione,
                              json diagnostiche) {
        json p = {{"uri", u}, {"diagnostics", std::move(diagnostiche)}};
        if (versione) p["version"] = *versione;
        invia("textDocument/publishDiagnostics", std::move(p));
    };
    const auto semplice = [](int64_t riga, int64_t inizio, int64_t fine, const std::string& testo) {
        return json{{"range", intervallo(riga, inizio, fine)},
                    {"severity", 1},
                    {"source", "compattatore"},
                    {"message", testo}};
    };
    const auto versione_di = [&](const std::string& u) -> std::optional<int64_t> {
        const auto d = documenti_.find(u);
        return d == documenti_.end() ? std::nullopt : std::optional(d->second.versione);
    };
    // The old links of this document are dropped before anything is published, so a failed compile
    // leaves none behind.
    rimandi_.erase(uri);
    if (!mancante.empty()) {
        pubblica(uri, versione_di(uri), json::array({semplice(0, 0, 0, mancante)}));
        return;
    }

    Testo testi[2] = {testo_di(in_cartella(linea)), testo_di(in_cartella(treno))};
    bool leggibili = true;
    for (const Testo& t : testi) {
        if (t.errore.empty()) continue;
        leggibili = false;
        json d = json::array();
        // The conversion found the character. Its column is measured in the open buffer's UTF-8
        // line in the editor's units; for a disk file, in the units as counted, one for each
        // character.
        if (t.riga_errore > 0) {
            // The character's column in the editor's units, from the buffer it came from; a
            // file on the disk counts one unit a character.
            const auto doc = documenti_.find(t.uri);
            const std::string buffer = doc != documenti_.end() ? doc->second.testo : "";
            const auto righe = righe_di(buffer);
            const auto r = static_cast<size_t>(t.riga_errore - 1);
            const std::string_view riga = r < righe.size() ? righe[r] : std::string_view{};
            const auto c = static_cast<size_t>(t.colonna_errore - 1);
            const auto u = [&](size_t n) {
                return doc != documenti_.end() ? unita(riga, n, utf8_) : static_cast<int64_t>(n);
            };
            d.push_back(semplice(t.riga_errore - 1, u(c), u(c + 1), t.errore));
        } else {
            d.push_back(semplice(0, 0, 0, t.errore));
        }
        // Published on the file that failed, with its version only when it is open.
        pubblica(t.uri, t.versione, std::move(d));
    }
    if (!leggibili) return;

    OpzioniCompila o;
    o.file_linea = testi[0].percorso;
    o.file_treno = testi[1].percorso;
    std::string problema;
    // The scenario and train names come from the two file names, since no --name or --train exists
    // here. A name that does not fit is reported on the document that was changed.
    const auto nomi = nomi_scenario(o, problema);
    if (!nomi) {
        pubblica(uri, versione_di(uri), json::array({semplice(0, 0, 0, problema)}));
        return;
    }
    Compilazione c =
        compila({testi[0].percorso, testi[0].w1252}, {testi[1].percorso, testi[1].w1252},
                nomi->nome_scenario, nomi->numero_treno);

    json liste[2] = {json::array(), json::array()};
    std::vector<std::string_view> righe[2] = {righe_di(testi[0].w1252), righe_di(testi[1].w1252)};
    const auto luogo = [&](const std::string& file, int32_t riga, int32_t colonna) -> json {
        for (int k = 0; k < 2; ++k) {
            if (file != testi[k].percorso) continue;
            const auto r = static_cast<size_t>(std::max(riga, 1) - 1);
            const std::string_view testo = r < righe[k].size() ? righe[k][r] : std::string_view{};
            const Colonne col{a_utf8(testo), utf8_};
            const size_t inizio = colonna > 0 ? static_cast<size_t>(colonna - 1) : 0;
            const size_t fine = colonna > 0 ? fine_campo(testo, inizio) : testo.size();
            return {{"uri", testi[k].uri},
                    {"range", intervallo(riga > 0 ? riga - 1 : 0, col.di(inizio),
                                         riga > 0 ? col.di(fine) : 0)}};
        }
        return nullptr;
    };
    // The links of both files are rebuilt from this compile alone.
    rimandi_.erase(testi[0].uri);
    rimandi_.erase(testi[1].uri);
    for (const Diagnostica& d : c.resoconto.diagnostiche) {
        // A diagnostic that names neither the line file nor the train file goes on the line file,
        // so luogo always finds a place for it.
        const int k = d.file == testi[1].percorso ? 1 : 0;
        const json dove = luogo(testi[k].percorso, d.riga, d.colonna);
        json v = {{"range", dove["range"]},
                  {"severity", d.tipo == Diagnostica::Tipo::errore ? 1 : 2},
                  {"source", "compattatore"},
                  {"message", d.testo}};
        // A numeric code comes before a textual kind of diagnostic, and when both are zero or
        // empty there is no code.
        if (d.codice != 0) {
            v["code"] = d.codice;
        } else if (!d.genere.empty()) {
            v["code"] = d.genere;
        }
        if (d.record) {
            const json l = luogo(d.record->file, d.record->riga, d.record->colonna);
            if (!l.is_null()) {
                v["relatedInformation"] =
                    json::array({{{"location", l},
                                  {"message", "the " + d.record->record + " at " +
                                                  chilometro(d.record->posizione)}}});
                // The link goes under the diagnostic's own range, so definizione can jump from it
                // to the record that the related information names.
                const json& r = dove["range"];
                rimandi_[testi[k].uri].push_back({r["start"]["line"].get<int64_t>(),
                                                  r["start"]["character"].get<int64_t>(),
                                                  r["end"]["character"].get<int64_t>(), l});
            }
        }
        liste[k].push_back(std::move(v));
    }
    // A fatal stop or an exception thrown by the compile adds one more error at the start of the
    // line file. An exception's message replaces the fatal text, and an empty text becomes "the
    // compile stopped".
    if (c.resoconto.fatale != 0 || c.interruzione) {
        std::string testo = c.testo_fatale;
        if (c.interruzione) {
            try {
                std::rethrow_exception(c.interruzione);
            } catch (const std::exception& e) {
                testo = e.what();
            }
        }
        json v = semplice(
            0, 0, 0,
            senza_bordi(testo).empty() ? "the compile stopped" : std::string(senza_bordi(testo)));
        if (c.resoconto.fatale != 0) v["code"] = c.resoconto.fatale;
        liste[0].push_back(std::move(v));
    }
    // Both files are published even when their lists are empty, which clears the diagnostics of an
    // earlier compile.
    for (int k = 0; k < 2; ++k)
        pubblica(testi[k].uri, versione_di(testi[k].uri), std::move(liste[k]));
}

namespace {

// The document, its line and its character (Windows-1252) a request points to.
struct Punto {
    // The whole open document in Windows-1252, with righe as views into it, and a position given
    // in Windows-1252 characters.
    std::string w1252;
    bool linea = false;
    std::vector<std::string_view> righe;
    size_t riga = 0;
    size_t carattere = 0;
};

// Only open documents are read. A buffer with a character that has no Windows-1252 form, or a line
// beyond the end, gives nothing.
std::optional<Punto> punto_di(const std::map<std::string, ServerLsp::Documento>& documenti,
                              const json& p, bool utf8) {
    const std::string uri = p.at("textDocument").at("uri");
    const auto d = documenti.find(uri);
    const auto percorso = percorso_da_uri(uri);
    if (d == documenti.end() || !percorso) return std::nullopt;
    Punto pt;
    auto c = da_utf8(d->second.testo);
    if (c.esito == ConversioneUtf8::Esito::convertito) {
        pt.w1252 = std::move(c.testo);
    } else if (c.esito == ConversioneUtf8::Esito::invariato) {
        pt.w1252 = d->second.testo;
    } else {
        return std::nullopt;
    }
    pt.linea = e_file_linea(nome_file(*percorso));
    pt.righe = righe_di(pt.w1252);
    const int64_t riga = p.at("position").at("line");
    const int64_t colonna = p.at("position").at("character");
    if (riga < 0 || static_cast<size_t>(riga) >= pt.righe.size()) return std::nullopt;
    pt.riga = static_cast<size_t>(riga);
    // The editor's column is turned back into a character on the UTF-8 form of the line. Because
    // each Windows-1252 byte is one character, that count is the character's Windows-1252 index.
    pt.carattere = carattere(a_utf8(pt.righe[pt.riga]), colonna, utf8);
    return pt;
}

}  // namespace

json ServerLsp::hover(const json& p) const {
    auto pt = punto_di(documenti_, p, utf8_);
    if (!pt) return nullptr;
    // Lines outside any section, including headers, have no hover.
    const auto sez = sezioni(pt->righe, pt->linea)[pt->riga];
    if (!sez) return nullptr;
    const std::string_view riga = pt->righe[pt->riga];
    const auto r = record_in_riga(riga, *sez);
    if (!r) return nullptr;
    const Colonne col{a_utf8(riga), utf8_};
    const size_t c = pt->carattere;
    std::string testo;
    size_t inizio = r->inizio, fine = r->fine;
    const auto titolo = [&](const TipoRecord& tipo) {
        std::string t = "**" + std::string(tipo.nome) + "** (" + nome_sezione(*sez) + ")";
        if (const VoceRecord* v = voce_formato(tipo.nome)) t += ": " + v->descrizione;
        return t;
    };
    const bool stazione = std::any_of(r->tipi.begin(), r->tipi.end(),
                                      [](const TipoRecord* t) { return t->nome == "stazione"; });
    // On the keyword, which is at least one character wide, every kind that takes it is described
    // in turn.
    if (c >= r->inizio && c < std::max(r->fine, r->inizio + 1)) {
        for (const TipoRecord* tipo : r->tipi)
            testo += (testo.empty() ? "" : "\n\n") + titolo(*tipo);
    } else {
        // k walks the fields in the same order record_in_riga read them, kinds one after another,
        // so the field's name and kind are matched to its text. The first field under the cursor
        // wins.
        size_t k = 0;
        for (const TipoRecord* tipo : r->tipi) {
            for (const std::string_view nome : tipo->campi) {
                if (k < r->campi.size()) {
                    const CampoLetto& f = r->campi[k];
                    if (c >= f.inizio && c < f.fine && testo.empty()) {
                        inizio = f.inizio;
                        fine = f.fine;
                        const VoceRecord* v = voce_formato(tipo->nome);
                        const auto d =
                            v != nullptr ? v->campi.find(nome) : decltype(v->campi.end()){};
                        testo = "**" + std::string(tipo->nome) + "**, field `" + std::string(nome) +
                                "`";
                        if (v != nullptr && d != v->campi.end()) testo += ": " + d->second;
                        // A metre field named posizione, inizio or fine that reads as a number
                        // also shows its kilometre and its cell.
                        const bool metri = v != nullptr && d != v->campi.end() &&
                                           d->second.starts_with("number, m");
                        if (metri && (nome == "posizione" || nome == "inizio" || nome == "fine")) {
                            if (const auto m = numero(f.testo)) {
                                testo += "\n\n" + chilometro(*m) + ", cell " +
                                         std::to_string(cella_punto(*m));
                            }
                        }
                    }
                }
                ++k;
            }
        }
        // A blank or a comma between fields gives no hover.
        if (testo.empty()) return nullptr;
    }
    // Every station row, whether hovered on its keyword or on a field, also shows its line of the
    // timetable.
    if (stazione) testo += "\n\n" + riga_orario(*r);
    return {{"contents", {{"kind", "markdown"}, {"value", testo}}},
            {"range", intervallo(static_cast<int64_t>(pt->riga), col.di(inizio), col.di(fine))}};
}

json ServerLsp::completamento(const json& p) const {
    auto pt = punto_di(documenti_, p, utf8_);
    json voci = json::array();
    if (!pt) return voci;
    const std::string_view riga = pt->righe[pt->riga];
    // Only where a keyword goes: nothing is offered inside a record's fields.
    if (riga.substr(0, std::min(pt->carattere, riga.size())).find(',') != std::string_view::npos)
        return voci;
    const auto sez = sezioni(pt->righe, pt->linea)[pt->riga];
    if (sez) {
        for (const TipoRecord& tipo : tipi_record(*sez)) {
            // Kind 14 is the protocol's Keyword, and insertTextFormat 2 marks insertText as a
            // snippet with tab stops.
            json v = {{"label", std::string(tipo.nome)},
                      {"kind", 14},
                      {"insertText", frammento(tipo)},
                      {"insertTextFormat", 2}};
            if (const VoceRecord* d = voce_formato(tipo.nome))
                v["documentation"] = {{"kind", "markdown"}, {"value", d->descrizione}};
            voci.push_back(std::move(v));
        }
    }
    // The file's headers, as Struct items (kind 22), are offered in every place a keyword goes,
    // the preamble included.
    for (const std::string_view h : pt->linea
                                        ? std::span<const std::string_view>(intestazioni_linea)
                                        : std::span<const std::string_view>(intestazioni_treno)) {
        voci.push_back({{"label", std::string(h)}, {"kind", 22}, {"insertText", std::string(h)}});
    }
    return voci;
}

json ServerLsp::simboli(const json& p) const {
    // The whole document: its first line stands for a position.
    auto pt = punto_di(
        documenti_,
        {{"textDocument", p.at("textDocument")}, {"position", {{"line", 0}, {"character", 0}}}},
        utf8_);
    json simboli = json::array();
    if (!pt) return simboli;
    const auto sez = sezioni(pt->righe, pt->linea);
    // Each symbol's range is its whole line, and its selection is the name. Headers are Namespace
    // (3), stations Object (19), and signals and slowdowns Event (24).
    for (size_t i = 0; i < pt->righe.size(); ++i) {
        const std::string_view riga = pt->righe[i];
        const Colonne col{a_utf8(riga), utf8_};
        const auto simbolo = [&](std::string nome, int tipo, size_t inizio, size_t fine) {
            simboli.push_back(
                {{"name", std::move(nome)},
                 {"kind", tipo},
                 {"range", intervallo(static_cast<int64_t>(i), 0, col.di(riga.size()))},
                 {"selectionRange",
                  intervallo(static_cast<int64_t>(i), col.di(inizio), col.di(fine))}});
        };
        if (e_intestazione(riga)) {
            const std::string_view t = senza_bordi(riga);
            const size_t a = static_cast<size_t>(t.data() - riga.data());
            simbolo(a_utf8(t), 3, a, a + t.size());
            continue;
        }
        if (!sez[i]) continue;
        const auto r = record_in_riga(riga, *sez[i]);
        if (!r) continue;
        for (const TipoRecord* tipo : r->tipi) {
            // The first field of each kind is read as a position. A signal or slowdown without a
            // number there has no symbol.
            const CampoLetto* pos = campo(*r, tipo->campi.empty() ? "" : tipo->campi[0]);
            const auto km = pos != nullptr ? numero(pos->testo) : std::nullopt;
            if (tipo->nome == "stazione") {
                const CampoLetto* n = campo(*r, "nome");
                // A station without a name field is shown as "stazione" and selected on its
                // keyword.
                simbolo(n != nullptr ? a_utf8(n->testo) : std::string("stazione"), 19,
                        n != nullptr ? n->inizio : r->inizio, n != nullptr ? n->fine : r->fine);
            } else if ((tipo->nome == "segnale" || tipo->nome == "rallentamento") && km) {
                simbolo(std::string(tipo->nome) + " " + chilometro(*km), 24, r->inizio, r->fine);
            }
        }
    }
    return simboli;
}

json ServerLsp::definizione(const json& p) const {
    const std::string uri = p.at("textDocument").at("uri");
    // The position is compared in the editor's units, the same units as the ranges stored by
    // diagnostica.
    const int64_t riga = p.at("position").at("line");
    const int64_t colonna = p.at("position").at("character");
    const auto r = rimandi_.find(uri);
    if (r == rimandi_.end()) return nullptr;
    for (const Rimando& m : r->second) {
        // The end is inclusive, so a cursor just after the diagnostic's last character still finds
        // the record.
        if (m.riga == riga && colonna >= m.inizio && colonna <= m.fine) return m.luogo;
    }
    return nullptr;
}

int comando_lsp(std::istream& in, std::ostream& out) {
    ServerLsp server(out);
    std::string errore;
    // Reads messages until exit, until the input ends, or until a body is shorter than its length.
    // A bad header is reported and the next message is read.
    while (!server.finito()) {
        const auto corpo = leggi_messaggio(in, errore);
        if (!corpo) break;
        if (!errore.empty()) {
            server.intestazione_errata(errore);
            errore.clear();
            continue;
        }
        server.ricevi(*corpo);
    }
    return server.stato_uscita();
}

}  // namespace compattatore
