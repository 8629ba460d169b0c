/*
 * Tests the language server command `comando_lsp` from the client's side. A `Sessione` frames
 * JSON-RPC messages into one input string, runs the server once over all of it, and parses the
 * framed replies back with `leggi_messaggio`. A `Coppia` gives a temporary folder holding a line
 * file and a train file that the server compiles together. The tests cover diagnostics tied to
 * document versions, stale changes, position encodings, hover, completion, outline, definition,
 * protocol errors and the exit status. They also check that the format's manual page and the
 * editor support files cover every record kind.
 */
#include "cli/lsp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "cli/voci_formato.h"
#include "prova_comune.h"
#include "reader/lettore.h"

namespace compattatore {
namespace {

using nlohmann::json;

// A line file of 3000 m whose body holds `corpo` from line 5, and a train file whose body
// holds `corpo` from line 2.
std::string linea_con(const std::string& corpo) {
    return "Linea di prova\r\n[generale]\r\nlunghezza percorso, 3000\r\n[curve]\r\n" + corpo +
           "[fine]\r\n";
}
std::string treno_con(const std::string& corpo) {
    return "[generale]\r\n" + corpo + "[fine]\r\n";
}

std::string uri_di(const std::string& percorso) {
    std::string u = "file://";
    if (percorso.empty() || percorso[0] != '/') u += '/';
    for (const char c : percorso) u += c == '\\' ? '/' : c;
    return u;
}

// A client's side of a session: the messages it sends, framed, and what the server answered.
struct Sessione {
    // Every framed message sent so far; the server reads all of it in one run.
    std::string ingresso;
    // Each reply and notification the server wrote, parsed, in the order written.
    std::vector<json> uscita;
    // Stays -1 until `esegui` has run the server.
    int stato = -1;

    void invia(const json& m) {
        const std::string c = m.dump();
        // The header counts the bytes of the dumped body, not characters: `{}` is framed as
        // "Content-Length: 2\r\n\r\n{}".
        ingresso += "Content-Length: " + std::to_string(c.size()) + "\r\n\r\n" + c;
    }
    void richiesta(int id, const std::string& metodo, json parametri) {
        // Only requests carry an id, which is what `risposta` later matches a reply against.
        invia({{"jsonrpc", "2.0"}, {"id", id}, {"method", metodo}, {"params", parametri}});
    }
    void notifica(const std::string& metodo, json parametri) {
        // Without an id, the server is expected not to answer.
        invia({{"jsonrpc", "2.0"}, {"method", metodo}, {"params", parametri}});
    }
    void inizia(bool utf8 = false) {
        json c = json::object();
        // Offering "utf-8" lets the server choose it; without this the server agrees on "utf-16",
        // as `ColumnsInTheEncodingAgreed` checks.
        if (utf8) c["general"] = {{"positionEncodings", {"utf-8", "utf-16"}}};
        // The initialize request always has id 0, which the tests use to read the server's
        // capabilities.
        richiesta(0, "initialize", {{"capabilities", c}});
        notifica("initialized", json::object());
    }
    void apri(const std::string& uri, const std::string& testo, int versione = 1) {
        notifica("textDocument/didOpen", {{"textDocument",
                                           {{"uri", uri},
                                            {"languageId", "compattatore"},
                                            {"version", versione},
                                            {"text", testo}}}});
    }
    void cambia(const std::string& uri, const std::string& testo, int versione) {
        // A single change without a range replaces the whole text.
        notifica("textDocument/didChange", {{"textDocument", {{"uri", uri}, {"version", versione}}},
                                            {"contentChanges", {{{"text", testo}}}}});
    }
    void chiedi(int id, const std::string& metodo, const std::string& uri, int riga, int colonna) {
        richiesta(id, metodo,
                  {{"textDocument", {{"uri", uri}}},
                   {"position", {{"line", riga}, {"character", colonna}}}});
    }
    void fine() {
        // Shutdown before exit is what makes the server return status 0; see
        // `ProtocolErrorsAndTheEnding`.
        richiesta(999, "shutdown", nullptr);
        notifica("exit", nullptr);
    }
    // Runs the server over everything sent and reads back its framed messages.
    void esegui() {
        std::istringstream in(ingresso);
        std::ostringstream out;
        // The server runs to the end of the input before returning, so every message must be sent
        // before this call.
        stato = comando_lsp(in, out);
        std::istringstream risposte(out.str());
        std::string errore;
        // The loop ends when no further message can be read, and every message read must have come
        // with no error.
        while (const auto corpo = leggi_messaggio(risposte, errore)) {
            EXPECT_EQ(errore, "");
            uscita.push_back(json::parse(*corpo));
        }
    }
    json risposta(int id) const {
        for (const auto& m : uscita) {
            // Takes the first message with that id. A missing reply records a failure and returns
            // null, so the test goes on.
            if (m.contains("id") && m["id"] == id) return m;
        }
        ADD_FAILURE() << "no reply to " << id;
        return nullptr;
    }
    // The diagnostics published for `uri`, in order.
    std::vector<json> pubblicate(const std::string& uri) const {
        std::vector<json> p;
        for (const auto& m : uscita) {
            // Notifications have no "method" default to match, so only diagnostics for this URI
            // are kept.
            if (m.value("method", "") == "textDocument/publishDiagnostics" &&
                m["params"]["uri"] == uri)
                p.push_back(m["params"]);
        }
        return p;
    }
};

// Two files in one temporary folder that the server compiles as a pair. Members initialise in
// declaration order, so `cartella` exists before the paths are built from it.
struct Coppia {
    prova::CartellaTemporanea cartella{"lsp"};
    std::string linea = cartella / "PROVA_linea.txt";
    std::string treno = cartella / "PROVA_7-.txt";
    std::string uri_linea = uri_di(linea);
    std::string uri_treno = uri_di(treno);
};

// The line file open in the editor and the train file on the disk: each change is compiled
// with the other file of the pair, and both get their messages with the field's exact range.
TEST(Lsp, DiagnosticsFollowEveryChangeAtTheFieldsRange) {
    Coppia c;
    // Only the train file is on disk; the line file exists only as text opened in the editor.
    prova::scrivi(c.treno, treno_con(""));
    Sessione s;
    s.inizia();
    s.apri(c.uri_linea, linea_con("pendenza, 1000, 5\r\n"), 1);
    // With 500 as the third field, version 2 gets one error with code 25.
    s.cambia(c.uri_linea, linea_con("pendenza, 1000, 500\r\n"), 2);
    s.cambia(c.uri_linea, linea_con("pendenza, 1000, 5\r\n"), 3);
    s.fine();
    s.esegui();
    EXPECT_EQ(s.stato, 0);
    const auto linea = s.pubblicate(c.uri_linea);
    ASSERT_EQ(linea.size(), 3u);
    EXPECT_EQ(linea[0]["version"], 1);
    EXPECT_EQ(linea[0]["diagnostics"], json::array());
    EXPECT_EQ(linea[1]["version"], 2);
    ASSERT_EQ(linea[1]["diagnostics"].size(), 1u) << linea[1].dump();
    const json& d = linea[1]["diagnostics"][0];
    EXPECT_EQ(d["severity"], 1);
    EXPECT_EQ(d["code"], 25);
    // "pendenza, 1000, " is 16 characters long, so the value "500" spans columns 16 to 19.
    EXPECT_EQ(d["range"], json::parse(R"({"start":{"line":4,"character":16},
                                          "end":{"line":4,"character":19}})"));
    EXPECT_EQ(linea[2]["version"], 3);
    EXPECT_EQ(linea[2]["diagnostics"], json::array());
    // The train file, not open, gets its own list each time, without a version.
    const auto treno = s.pubblicate(c.uri_treno);
    // One publication for the train file follows each of the three compilations of the line file.
    ASSERT_EQ(treno.size(), 3u);
    EXPECT_FALSE(treno[1].contains("version"));
}

// A change older than the text held is dropped: no result of it is published.
TEST(Lsp, AStaleChangeIsDropped) {
    Coppia c;
    prova::scrivi(c.treno, treno_con(""));
    Sessione s;
    s.inizia();
    s.apri(c.uri_linea, linea_con(""), 1);
    // Version 3 arrives before version 2; the later message carrying the lower version 2 must be
    // ignored.
    s.cambia(c.uri_linea, linea_con("pendenza, 1000, 500\r\n"), 3);
    s.cambia(c.uri_linea, linea_con(""), 2);
    s.fine();
    s.esegui();
    const auto linea = s.pubblicate(c.uri_linea);
    // Only versions 1 and 3 are published, and the text held is still version 3's, with its error.
    ASSERT_EQ(linea.size(), 2u);
    EXPECT_EQ(linea[1]["version"], 3);
    EXPECT_EQ(linea[1]["diagnostics"].size(), 1u);
}

// Columns count UTF-16 units unless the client offers UTF-8: a non-ASCII name before the
// field moves them differently, and a character beyond the first 65536 (which has no
// Windows-1252 form) counts two UTF-16 units.
TEST(Lsp, ColumnsInTheEncodingAgreed) {
    struct Caso {
        bool utf8;
        std::string corpo;
        int riga, inizio, fine;
    };
    // In "-- Città, pendenza, 1000, 500" the "à" is one UTF-16 unit but two UTF-8 bytes. That puts
    // "500" at 26 in UTF-16 and at 27 in UTF-8. The four-byte UTF-8 sequence after "-- " spans 3
    // to 5 in UTF-16 and 3 to 7 in UTF-8.
    const std::vector<Caso> casi = {
        {false, "cartello_indicatore, 1000, (Città)\r\npendenza, 1000, 500\r\n", 5, 16, 19},
        {false, "-- Città, pendenza, 1000, 500\r\n", 4, 26, 29},
        {true, "-- Città, pendenza, 1000, 500\r\n", 4, 27, 30},
        {false, "-- \xF0\x9F\x98\x80 x\r\n", 4, 3, 5},
        {true, "-- \xF0\x9F\x98\x80 x\r\n", 4, 3, 7},
    };
    for (const Caso& k : casi) {
        SCOPED_TRACE(k.corpo);
        Coppia c;
        prova::scrivi(c.treno, treno_con(""));
        Sessione s;
        s.inizia(k.utf8);
        s.apri(c.uri_linea, linea_con(k.corpo));
        s.fine();
        s.esegui();
        EXPECT_EQ(s.risposta(0)["result"]["capabilities"]["positionEncoding"],
                  k.utf8 ? "utf-8" : "utf-16");
        const auto linea = s.pubblicate(c.uri_linea);
        ASSERT_EQ(linea.size(), 1u);
        ASSERT_FALSE(linea[0]["diagnostics"].empty());
        // The last diagnostic is the one under test; other messages may come before it.
        const json& r = linea[0]["diagnostics"].back()["range"];
        EXPECT_EQ(r["start"]["line"], k.riga) << r.dump();
        EXPECT_EQ(r["start"]["character"], k.inizio) << r.dump();
        EXPECT_EQ(r["end"]["character"], k.fine) << r.dump();
    }
}

// Every record kind and every field it reads has its text in the format's manual page, which
// the hover shows as it stands there.
TEST(Lsp, EveryFieldIsExplainedByTheManualPage) {
    // Walks every record kind of each section and each field that kind reads, and requires a
    // manual entry with text for each.
    for (const Sezione sezione : {Sezione::generale, Sezione::linea, Sezione::treno}) {
        for (const TipoRecord& tipo : tipi_record(sezione)) {
            const VoceRecord* v = voce_formato(tipo.nome);
            ASSERT_NE(v, nullptr) << tipo.nome;
            EXPECT_FALSE(v->descrizione.empty()) << tipo.nome;
            for (const std::string_view campo : tipo.campi) {
                const auto t = v->campi.find(campo);
                ASSERT_NE(t, v->campi.end()) << tipo.nome << " " << campo;
                EXPECT_FALSE(t->second.empty()) << tipo.nome << " " << campo;
            }
        }
    }
    const VoceRecord* segnale = voce_formato("segnale");
    ASSERT_NE(segnale, nullptr);
    // One exact text is pinned so that the hover output below can be compared with the page as
    // written.
    EXPECT_EQ(segnale->campi.at("posizione"), "number, m: where the signal stands.");
}

TEST(Lsp, HoverExplainsTheFieldUnderTheCursor) {
    Coppia c;
    // Here the line file is on disk and the train file is the one opened.
    prova::scrivi(c.linea, linea_con(""));
    const std::string treno = treno_con(
        "segnale, 1500, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10\r\n"
        "stazione, 2000, 1, 400, 0, 0, 0, 1, 2, 3, 4, 5, 6, 60, 17, 5, 30, Città Alta\r\n");
    const VoceRecord* segnale = voce_formato("segnale");
    ASSERT_NE(segnale, nullptr);
    struct Caso {
        int riga, colonna;
        std::string atteso;
    };
    // In the station line the name "Città Alta" starts at column 66, so column 70 falls inside it.
    // Column 12 falls inside "2000".
    std::vector<Caso> casi = {
        {1, 2, "**segnale** (train body): keyword containing \"segnale\""},
        {1, 10, "km 1.500, cell 31"},
        {2, 70, "Timetable: Città Alta, km 2.000, at 17:05:30"},
        {2, 12, "Timetable: Città Alta"},
    };
    // Each field of the signal, as the page says it.
    const std::vector<std::pair<std::string, int>> campi = {
        {"posizione", 9}, {"sx", 15}, {"s1", 18}, {"s2", 21}, {"s3", 24},   {"rapp", 27},
        {"dx", 30},       {"d1", 33}, {"d2", 36}, {"d3", 39}, {"tempo", 42}};
    for (const auto& [campo, colonna] : campi) {
        casi.push_back({1, colonna, "field `" + campo + "`: " + segnale->campi.at(campo)});
    }
    Sessione s;
    s.inizia();
    s.apri(c.uri_treno, treno);
    for (size_t i = 0; i < casi.size(); ++i) {
        s.chiedi(static_cast<int>(i + 1), "textDocument/hover", c.uri_treno, casi[i].riga,
                 casi[i].colonna);
    }
    s.chiedi(100, "textDocument/hover", c.uri_treno, 0, 3);  // a header: nothing
    s.fine();
    s.esegui();
    for (size_t i = 0; i < casi.size(); ++i) {
        SCOPED_TRACE(casi[i].atteso);
        const json r = s.risposta(static_cast<int>(i + 1));
        ASSERT_TRUE(r["result"].is_object()) << r.dump();
        const std::string testo = r["result"]["contents"]["value"];
        // A substring match: the hover may hold more text than the expected piece.
        EXPECT_NE(testo.find(casi[i].atteso), std::string::npos) << testo;
    }
    EXPECT_TRUE(s.risposta(100)["result"].is_null());
}

// Collects the "label" of each completion item in the reply's result.
std::vector<std::string> etichette(const json& risposta) {
    std::vector<std::string> e;
    for (const auto& v : risposta["result"]) e.push_back(v["label"]);
    return e;
}

bool contiene(const std::vector<std::string>& v, const std::string& x) {
    return std::find(v.begin(), v.end(), x) != v.end();
}

TEST(Lsp, CompletionOffersTheKeywordsOfThePartAndNothingInAField) {
    Coppia c;
    Sessione s;
    s.inizia();
    s.apri(c.uri_linea, linea_con("pe\r\npendenza, 10\r\n"));
    s.apri(c.uri_treno, treno_con("se\r\n"));
    s.chiedi(1, "textDocument/completion", c.uri_linea, 4, 2);
    s.chiedi(2, "textDocument/completion", c.uri_linea, 2, 3);
    s.chiedi(3, "textDocument/completion", c.uri_treno, 1, 2);
    // A position past the keyword, among a record's fields, where the list must be empty.
    s.chiedi(4, "textDocument/completion", c.uri_linea, 5, 13);
    s.fine();
    s.esegui();
    const auto corpo = etichette(s.risposta(1));
    EXPECT_TRUE(contiene(corpo, "pendenza"));
    EXPECT_TRUE(contiene(corpo, "cartello_indicatore"));
    EXPECT_TRUE(contiene(corpo, "[fine]"));
    EXPECT_FALSE(contiene(corpo, "segnale"));
    EXPECT_FALSE(contiene(corpo, "lunghezza percorso"));
    EXPECT_TRUE(contiene(etichette(s.risposta(2)), "lunghezza percorso"));
    const auto treno = etichette(s.risposta(3));
    EXPECT_TRUE(contiene(treno, "segnale"));
    EXPECT_TRUE(contiene(treno, "[stazioni]"));
    EXPECT_FALSE(contiene(treno, "pendenza"));
    const json offerte = s.risposta(3)["result"];
    for (const auto& v : offerte) {
        if (v["label"] == "abbattimento") {
            // The snippet lists the record's fields as numbered placeholders, in field order.
            EXPECT_EQ(v["insertText"], "abbattimento, ${1:posizione}, ${2:valore}");
        }
    }
    EXPECT_EQ(s.risposta(4)["result"], json::array());
}

TEST(Lsp, OutlineNamesSectionsStationsSignalsAndSlowdowns) {
    Coppia c;
    Sessione s;
    s.inizia();
    s.apri(c.uri_treno,
           treno_con("[stazioni]\r\n"
                     "stazione, 2000, 1, 400, 0, 0, 0, 1, 2, 3, 4, 5, 6, 60, 17, 5, 30, Borgo\r\n"
                     "[segnali]\r\nsegnale, 1500, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10\r\n"
                     "rallentamento, 2750, 50, 150, 0, 1, 0\r\n"));
    s.richiesta(1, "textDocument/documentSymbol", {{"textDocument", {{"uri", c.uri_treno}}}});
    s.fine();
    s.esegui();
    std::vector<std::string> nomi;
    const json simboli = s.risposta(1)["result"];
    for (const auto& v : simboli) nomi.push_back(v["name"]);
    // Symbols come in file order, from the "[generale]" header to "[fine]". Stations are named by
    // their last field, and signals and slowdowns by kind and km: position 1500 reads "km 1.500".
    EXPECT_EQ(nomi,
              (std::vector<std::string>{"[generale]", "[stazioni]", "Borgo", "[segnali]",
                                        "segnale km 1.500", "rallentamento km 2.750", "[fine]"}));
}

// A slowdown whose mark has no place (boards on the three cells before it): its message
// points to the record, and "go to definition" from the message leads there.
TEST(Lsp, RelatedRecordAndDefinition) {
    Coppia c;
    // Indicator boards at 2400, 2450 and 2500 come before the slowdown at 2750 on the line.
    prova::scrivi(c.linea, linea_con("cartello_indicatore, 2400, (A)\r\n"
                                     "cartello_indicatore, 2450, (B)\r\n"
                                     "cartello_indicatore, 2500, (C)\r\n"));
    Sessione s;
    s.inizia();
    s.apri(c.uri_treno, treno_con("rallentamento, 2750, 50, 150, 0, 1, 0\r\n"));
    s.chiedi(1, "textDocument/definition", c.uri_treno, 1, 3);
    s.chiedi(2, "textDocument/definition", c.uri_treno, 0, 3);
    s.fine();
    s.esegui();
    const auto treno = s.pubblicate(c.uri_treno);
    ASSERT_EQ(treno.size(), 1u);
    ASSERT_EQ(treno[0]["diagnostics"].size(), 1u);
    const json& d = treno[0]["diagnostics"][0];
    EXPECT_EQ(d["code"], 12);
    // Severity 2 is a warning in the protocol's scale.
    EXPECT_EQ(d["severity"], 2);
    EXPECT_EQ(d["relatedInformation"][0]["location"]["uri"], c.uri_treno);
    EXPECT_EQ(d["relatedInformation"][0]["message"], "the rallentamento at km 2.750");
    const json def = s.risposta(1)["result"];
    EXPECT_EQ(def["uri"], c.uri_treno);
    EXPECT_EQ(def["range"], json::parse(R"({"start":{"line":1,"character":0},
                                            "end":{"line":1,"character":13}})"));
    EXPECT_TRUE(s.risposta(2)["result"].is_null());
}

// A malformed header, a body that is not JSON, a request before initialize or after shutdown
// are answered with errors; the server goes on, and its status says whether shutdown came
// before exit.
TEST(Lsp, ProtocolErrorsAndTheEnding) {
    Sessione s;
    // Sent before initialize, so it must be refused with the protocol's "server not initialized"
    // code.
    s.richiesta(1, "textDocument/hover", json::object());
    // A non-numeric length and a five-byte body that is not JSON each give a parse error with a
    // null id.
    s.ingresso += "Content-Length: abc\r\n\r\n";
    s.ingresso += "Content-Length: 5\r\n\r\n{nope";
    s.inizia();
    s.richiesta(2, "frob", json::object());
    // A number where an object is expected makes the parameters invalid.
    s.richiesta(3, "textDocument/hover", {{"textDocument", 5}});
    s.richiesta(4, "shutdown", nullptr);
    // After shutdown, requests other than exit are refused as invalid.
    s.richiesta(5, "textDocument/hover", json::object());
    s.notifica("exit", nullptr);
    s.richiesta(6, "shutdown", nullptr);  // after exit: never read
    s.esegui();
    EXPECT_EQ(s.stato, 0);
    EXPECT_EQ(s.risposta(1)["error"]["code"], -32002);
    int analisi = 0;
    for (const auto& m : s.uscita) {
        // Parse errors have no request to answer, so their id is null.
        if (m.contains("error") && m["id"].is_null() && m["error"]["code"] == -32700) ++analisi;
    }
    EXPECT_EQ(analisi, 2);
    EXPECT_EQ(s.risposta(0)["result"]["serverInfo"]["name"], "compattatore");
    EXPECT_EQ(s.risposta(2)["error"]["code"], -32601);
    EXPECT_EQ(s.risposta(3)["error"]["code"], -32602);
    EXPECT_TRUE(s.risposta(4)["result"].is_null());
    EXPECT_EQ(s.risposta(5)["error"]["code"], -32600);
    // Messages without an id default to 0 here, so only a reply to request 6 would fail this
    // check.
    for (const auto& m : s.uscita) EXPECT_NE(m.value("id", json(0)), json(6));

    Sessione senza_arresto;
    senza_arresto.inizia();
    // Exit without a prior shutdown makes the server return 1.
    senza_arresto.notifica("exit", nullptr);
    senza_arresto.esegui();
    EXPECT_EQ(senza_arresto.stato, 1);
}

// The editors' files list every record keyword the program reads: Notepad++'s completion with
// the fields in file order, the VS Code grammar's keywords.
TEST(Lsp, EditorFilesListEveryRecordKind) {
    // The file paths are built from the root path given by the `COMPATTATORE_RADICE` macro.
    const std::string radice = COMPATTATORE_RADICE;
    const std::string completamento = prova::leggi(radice + "/editors/notepad++/compattatore.xml");
    const std::string grammatica =
        prova::leggi(radice + "/editors/vscode/syntaxes/compattatore.tmLanguage.json");
    for (const Sezione sezione : {Sezione::generale, Sezione::linea, Sezione::treno}) {
        for (const TipoRecord& tipo : tipi_record(sezione)) {
            const std::string nome(tipo.nome);
            SCOPED_TRACE(nome);
            // The completion entry must match byte for byte, with this indentation, CRLF line ends
            // and one Param per field in file order.
            std::string atteso = "<KeyWord name=\"" + nome + "\" func=\"yes\">\r\n";
            atteso += "            <Overload retVal=\"\">\r\n";
            for (const std::string_view c : tipo.campi)
                atteso += "                <Param name=\"" + std::string(c) + "\" />\r\n";
            atteso += "            </Overload>";
            EXPECT_NE(completamento.find(atteso), std::string::npos);
            std::string nella_grammatica;
            for (const char c : nome)
                nella_grammatica += c == ' ' ? std::string("\\\\s+") : std::string(1, c);
            EXPECT_NE(grammatica.find(nella_grammatica), std::string::npos) << nella_grammatica;
        }
    }
}

}  // namespace
}  // namespace compattatore
