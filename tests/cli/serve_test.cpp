#include "cli/serve.h"

#include <gtest/gtest.h>

#include <array>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <chrono>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "prova_comune.h"
#include "tools/decodifica.h"
#include "tools/vista.h"

namespace compattatore {
namespace {

namespace fs = std::filesystem;
namespace net = boost::asio;
using tcp = net::ip::tcp;
using namespace std::chrono_literals;

using prova::leggi;
using prova::scrivi;

const std::string linea = "VALCRESTINA_TORVE_linea.txt";
const std::string treno = "VALCRESTINA_TORVE_325-.txt";

// As most editors save: a temporary beside the file, renamed over it.
void salva(const fs::path& f, const std::string& testo) {
    const fs::path t = f.string() + ".tmp";
    scrivi(t, testo);
    fs::rename(t, f);
}

TEST(Serve, MessagesOfTheRunWithTheirPlaces) {
    const auto d = messaggi_pagina(
        "compattatore:/a/b_325-.txt:12:7: error 25: field 'posizione' is not a number: 'x'\n"
        "compattatore:C:\\rotte\\b_linea.txt:3:1: warning: 'segnle' is not a record keyword\r\n"
        "compattatore:/a: b:c_linea.txt:9:20: warning 12: no free cell for a mark\n"
        "compattatore: 1 warning\n"
        "\n"
        "compattatore: /a/b_325-.txt: No such file or directory\n");
    ASSERT_EQ(d.size(), 5U);
    EXPECT_EQ(d[0].file, "/a/b_325-.txt");
    EXPECT_EQ(d[0].riga, 12);
    EXPECT_EQ(d[0].colonna, 7);
    EXPECT_EQ(d[0].livello, "error");
    EXPECT_EQ(d[0].codice, 25);
    EXPECT_EQ(d[0].testo, "field 'posizione' is not a number: 'x'");
    EXPECT_EQ(d[1].file, "C:\\rotte\\b_linea.txt");
    EXPECT_EQ(d[1].riga, 3);
    EXPECT_EQ(d[1].livello, "warning");
    EXPECT_EQ(d[1].codice, 0);
    EXPECT_EQ(d[1].testo, "'segnle' is not a record keyword");
    EXPECT_EQ(d[2].file, "/a: b:c_linea.txt");
    EXPECT_EQ(d[2].riga, 9);
    EXPECT_EQ(d[2].colonna, 20);
    EXPECT_EQ(d[2].codice, 12);
    for (size_t i : {3U, 4U}) {
        EXPECT_TRUE(d[i].file.empty());
        EXPECT_TRUE(d[i].livello.empty());
    }
    EXPECT_EQ(d[3].testo, "1 warning");
    EXPECT_EQ(d[4].testo, "/a/b_325-.txt: No such file or directory");
    for (const auto& m : d) EXPECT_EQ(m.metri, -1);
}

// The built-in sources in a scratch folder, compiled as serve compiles them.
struct Compilata {
    explicit Compilata(const std::function<void(std::string&)>& cambia = {}) {
        std::ostringstream e;
        EXPECT_EQ(comando_sources(cartella.percorso.string(), e), 0) << e.str();
        o.file_linea = (cartella.percorso / "VALCRESTINA_TORVE_linea.txt").string();
        o.file_treno = (cartella.percorso / "VALCRESTINA_TORVE_325-.txt").string();
        if (cambia) {
            std::string t = leggi(o.file_treno);
            cambia(t);
            scrivi(o.file_treno, t);
        }
        esito = compila_scenario(o);
    }
    prova::CartellaTemporanea cartella{"serve-compila"};
    OpzioniCompila o;
    EsitoCompila esito;
};

// The page draws the compile in memory: the same data as the files it wrote, read back.
TEST(Serve, ThePageDrawsWhatWasWritten) {
    for (const bool senza_tracciato : {false, true}) {
        SCOPED_TRACE(senza_tracciato);
        Compilata c;
        c.o.senza_tracciato = senza_tracciato;
        c.esito = compila_scenario(c.o);
        ASSERT_EQ(c.esito.stato, 0) << c.esito.messaggi;
        ASSERT_TRUE(c.esito.scenario);
        ScenarioDaDisegnare letto;
        letto.voci = decodifica_sim(leggi(c.cartella.percorso / "VALCRESTINA_TORVE_325.sim"));
        letto.celle = decodifica_celle(leggi(c.cartella.percorso / "VALCRESTINA_TORVE_325.dat"));
        if (!senza_tracciato) {
            letto.tracciato =
                decodifica_linea_dat(leggi(c.cartella.percorso / "VALCRESTINA_TORVE_linea.dat"));
        }
        letto.nota_tracciato = c.esito.scenario->nota_tracciato;
        EXPECT_TRUE(dati_vista_json(*c.esito.scenario) == dati_vista_json(letto));
        EXPECT_EQ(c.esito.scenario->tracciato.has_value(), !senza_tracciato);
    }
}

// The compile's own messages come as data, with the place on the route of those that have
// one; the run's other lines stay in their order.
TEST(Serve, TheCompilesMessagesKeepTheirPlaceOnTheRoute) {
    // Two signals in one cell: an error at 12800 m, at the second one's record.
    Compilata c(
        [](std::string& t) { t.replace(t.find("segnale,   17400,"), 17, "segnale,   12800,"); });
    EXPECT_EQ(c.esito.stato, 1);
    EXPECT_FALSE(c.esito.scenario);
    ASSERT_FALSE(c.esito.diagnostica.empty()) << c.esito.messaggi;
    const auto& e = c.esito.diagnostica.front();
    EXPECT_EQ(e.livello, "error");
    EXPECT_EQ(e.file, c.o.file_treno);
    EXPECT_GT(e.riga, 0);
    EXPECT_EQ(e.codice, 16);
    EXPECT_EQ(e.metri, 12800);
    // A field that is not a number has a place in the file but none on the route.
    Compilata n(
        [](std::string& t) { t.replace(t.find("segnale,   12800,"), 17, "segnale,   12x00,"); });
    ASSERT_FALSE(n.esito.diagnostica.empty()) << n.esito.messaggi;
    EXPECT_EQ(n.esito.diagnostica.front().codice, 25);
    EXPECT_EQ(n.esito.diagnostica.front().metri, -1);
}

// How saves look from outside, one look every 10 ms: each must give one build of the final
// version, and one only.
TEST(Serve, ASaveSettlesIntoOneBuild) {
    const auto versione = [](uint64_t n) {
        ImprontaFile i;
        i.presente = true;
        i.dimensione = 100 + n;
        i.modifica = static_cast<int64_t>(n);
        return i;
    };
    const ImprontaFile assente;
    const ImprontaFile v0 = versione(0), v1 = versione(1), v2 = versione(2), v3 = versione(3);
    struct Caso {
        const char* nome;
        // The train file's print from each look on (the line file stays).
        std::vector<std::pair<int64_t, ImprontaFile>> da;
        size_t costruzioni;
        int64_t quando;  // the time of the first build
    };
    const Caso casi[] = {
        {"renamed over", {{30, v1}}, 1, 50},
        {"several writes", {{30, v1}, {40, v2}, {50, v3}}, 1, 70},
        {"briefly missing", {{30, assente}, {200, v1}}, 1, 220},
        {"missing for good", {{30, assente}}, 1, 1030},
        {"back to the version built", {{30, v1}, {40, v0}}, 0, -1},
        {"two saves apart", {{30, v1}, {300, v2}}, 2, 50},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        Quiete q(20, 1000);
        ImprontaFile attuale = v0;
        size_t costruzioni = 0;
        int64_t quando = -1;
        size_t prossimo = 0;
        for (int64_t t = 0; t <= 2000; t += 10) {
            while (prossimo < c.da.size() && c.da[prossimo].first <= t) {
                attuale = c.da[prossimo++].second;
            }
            if (q.osserva({v0, attuale}, t)) {
                ++costruzioni;
                if (quando < 0) quando = t;
            }
        }
        EXPECT_EQ(costruzioni, c.costruzioni);
        EXPECT_EQ(quando, c.quando);
    }
}

// A response as the server sent it: the status, the headers and the body.
struct Risposta {
    int stato = 0;
    std::string testa;
    std::string corpo;
};

// One request over a fresh connection; `righe` are header lines, each ending in CR LF.
Risposta chiedi(uint16_t porta, const std::string& metodo, const std::string& bersaglio,
                const std::string& righe, bool leggi_tutto = true) {
    net::io_context io;
    tcp::socket s(io);
    s.connect(tcp::endpoint(net::ip::address_v4::loopback(), porta));
    const std::string r =
        metodo + " " + bersaglio + " HTTP/1.1\r\n" + righe + "Connection: close\r\n\r\n";
    net::write(s, net::buffer(r));
    std::string tutto;
    boost::system::error_code ec;
    std::array<char, 4096> b{};
    while (true) {
        const size_t n = s.read_some(net::buffer(b), ec);
        tutto.append(b.data(), n);
        if (ec) break;
        if (!leggi_tutto && tutto.find("\n\n", tutto.find("\r\n\r\n") + 4) != std::string::npos) {
            break;
        }
    }
    Risposta x;
    const size_t fine = tutto.find("\r\n\r\n");
    x.testa = tutto.substr(0, fine);
    if (fine != std::string::npos) x.corpo = tutto.substr(fine + 4);
    if (tutto.size() > 12) x.stato = std::stoi(tutto.substr(9, 3));
    return x;
}

// A page's stream of news, read on the test's own thread.
class Ascoltatore {
  public:
    Ascoltatore(uint16_t porta, const std::string& token) : s_(io_) {
        s_.connect(tcp::endpoint(net::ip::address_v4::loopback(), porta));
        const std::string r = "GET /eventi?t=" + token +
                              " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(porta) + "\r\n\r\n";
        net::write(s_, net::buffer(r));
    }

    // The news that arrive within `attesa`.
    std::vector<nlohmann::json> notizie(std::chrono::milliseconds attesa) {
        std::vector<nlohmann::json> n;
        const auto fine = std::chrono::steady_clock::now() + attesa;
        while (std::chrono::steady_clock::now() < fine) {
            if (s_.available() == 0) {
                std::this_thread::sleep_for(5ms);
                continue;
            }
            std::array<char, 65536> b{};
            const size_t k = s_.read_some(net::buffer(b));
            dati_.append(b.data(), k);
            for (size_t e; (e = dati_.find("\n\n")) != std::string::npos;) {
                const std::string evento = dati_.substr(0, e);
                dati_.erase(0, e + 2);
                const size_t d = evento.find("data: ");
                if (d != std::string::npos)
                    n.push_back(nlohmann::json::parse(evento.substr(d + 6)));
            }
        }
        return n;
    }

  private:
    net::io_context io_;
    tcp::socket s_;
    std::string dati_;
};

class ServeInCorso : public ::testing::Test {
  protected:
    void SetUp() override {
        std::ostringstream e;
        ASSERT_EQ(comando_sources(cartella.percorso.string(), e), 0) << e.str();
        OpzioniServe o;
        o.compila.file_linea = (cartella.percorso / linea).string();
        o.compila.file_treno = (cartella.percorso / treno).string();
        o.senza_browser = true;
        servizio = std::make_unique<Servizio>(o, out, err);
        filo = std::thread([this] { servizio->esegui(); });
    }
    void TearDown() override {
        servizio->ferma();
        filo.join();
    }

    uint16_t porta() const { return servizio->porta(); }
    std::string host() const { return "Host: 127.0.0.1:" + std::to_string(porta()) + "\r\n"; }

    // Waits (at most a few seconds) for `n` compiles in all, then a little more for any
    // that should not come.
    void attendi_compilazioni(size_t n) {
        for (int i = 0; i < 400 && servizio->compilazioni() < n; ++i)
            std::this_thread::sleep_for(10ms);
        std::this_thread::sleep_for(150ms);
    }

    prova::CartellaTemporanea cartella{"serve"};
    std::ostringstream out, err;
    std::unique_ptr<Servizio> servizio;
    std::thread filo;
};

TEST_F(ServeInCorso, OnlyRequestsWithTheTokenHostAndOriginOfThePageAreAnswered) {
    const std::string p = std::to_string(porta());
    const std::string t = servizio->token();
    struct Caso {
        const char* metodo;
        std::string bersaglio;
        std::string righe;
        int stato;
    };
    const Caso casi[] = {
        {"GET", "/?t=" + t, "Host: 127.0.0.1:" + p + "\r\n", 200},
        {"GET", "/?t=" + t, "Host: localhost:" + p + "\r\n", 200},
        {"GET", "/?x=1&t=" + t, "Host: [::1]:" + p + "\r\n", 200},
        {"GET", "/?t=" + t, "Host: 127.0.0.1:" + p + "\r\nOrigin: http://127.0.0.1:" + p + "\r\n",
         200},
        // No token, another token, a token that only begins like it.
        {"GET", "/", "Host: 127.0.0.1:" + p + "\r\n", 403},
        {"GET", "/?t=" + t.substr(0, 8), "Host: 127.0.0.1:" + p + "\r\n", 403},
        {"GET", "/?t=" + t + "0", "Host: 127.0.0.1:" + p + "\r\n", 403},
        {"GET", "/eventi", "Host: 127.0.0.1:" + p + "\r\n", 403},
        // A name that only points here, another port, no name at all.
        {"GET", "/?t=" + t, "Host: attacker.example:" + p + "\r\n", 403},
        {"GET", "/?t=" + t, "Host: 127.0.0.1\r\n", 403},
        {"GET", "/?t=" + t, "Host: 127.0.0.1:1" + p + "\r\n", 403},
        {"GET", "/?t=" + t, "", 403},
        // Another site's page, or a page with no origin, reading the news or the page.
        {"GET", "/eventi?t=" + t,
         "Host: 127.0.0.1:" + p + "\r\nOrigin: http://attacker.example\r\n", 403},
        {"GET", "/eventi?t=" + t, "Host: 127.0.0.1:" + p + "\r\nOrigin: null\r\n", 403},
        {"GET", "/?t=" + t, "Host: 127.0.0.1:" + p + "\r\nOrigin: http://localhost:" + p + "\r\n",
         403},
        // Nothing but the page and its news; no path reaches the file system.
        {"GET", "/../../etc/passwd?t=" + t, "Host: 127.0.0.1:" + p + "\r\n", 404},
        {"GET", "/VALCRESTINA_TORVE_325.sim?t=" + t, "Host: 127.0.0.1:" + p + "\r\n", 404},
        {"GET", "/eventi/?t=" + t, "Host: 127.0.0.1:" + p + "\r\n", 404},
        {"POST", "/?t=" + t, "Host: 127.0.0.1:" + p + "\r\nContent-Length: 0\r\n", 405},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(std::string(c.metodo) + " " + c.bersaglio + " " + c.righe);
        const Risposta r = chiedi(porta(), c.metodo, c.bersaglio, c.righe);
        EXPECT_EQ(r.stato, c.stato) << r.testa;
        EXPECT_EQ(r.testa.find("Access-Control-Allow-Origin"), std::string::npos);
        if (c.stato == 200) {
            EXPECT_NE(r.corpo.find("compattatoreAggiorna"), std::string::npos);
            EXPECT_NE(r.corpo.find("VALCRESTINA"), std::string::npos);
        } else {
            EXPECT_EQ(r.corpo.find("VALCRESTINA"), std::string::npos) << r.corpo;
        }
    }
    // The page's own stream of news: the state at once.
    const Risposta n = chiedi(porta(), "GET", "/eventi?t=" + t,
                              host() + "Origin: http://127.0.0.1:" + p + "\r\n", false);
    EXPECT_EQ(n.stato, 200);
    EXPECT_NE(n.testa.find("Content-Type: text/event-stream"), std::string::npos) << n.testa;
    EXPECT_EQ(n.corpo.rfind("data: {\"stato\":0,\"riuscita\":true,", 0), 0U)
        << n.corpo.substr(0, 200);
}

// Editors' saves on a running server: each gives one build and one piece of news, of the
// final content. (Saves in several writes are settled by the same rule: the table above.)
TEST_F(ServeInCorso, EachSaveGivesOneBuildAndOneNews) {
    const fs::path f = cartella.percorso / treno;
    Ascoltatore pagina(porta(), servizio->token());
    ASSERT_EQ(pagina.notizie(300ms).size(), 1U);  // the state when it connects
    std::string testo = leggi(f);
    const std::string segnale = "segnale,   12800,";
    ASSERT_NE(testo.find(segnale), std::string::npos);
    const fs::path celle = cartella.percorso / "VALCRESTINA_TORVE_325.dat";

    struct Salvataggio {
        const char* nome;
        int metri;
        std::function<void(const std::string&)> salva;
    };
    const Salvataggio modi[] = {
        {"a temporary renamed over the file", 12850, [&](const std::string& t) { salva(f, t); }},
        {"the file briefly missing", 12950,
         [&](const std::string& t) {
             fs::remove(f);
             std::this_thread::sleep_for(200ms);
             salva(f, t);
         }},
    };
    size_t compilazioni = servizio->compilazioni();
    for (const auto& m : modi) {
        SCOPED_TRACE(m.nome);
        const std::string prima = leggi(celle);
        std::string nuovo = testo;
        nuovo.replace(nuovo.find(segnale), segnale.size(),
                      "segnale,   " + std::to_string(m.metri) + ",");
        m.salva(nuovo);
        attendi_compilazioni(compilazioni + 1);
        EXPECT_EQ(servizio->compilazioni(), compilazioni + 1);
        const auto n = pagina.notizie(200ms);
        ASSERT_EQ(n.size(), 1U);
        EXPECT_TRUE(n[0]["riuscita"].get<bool>()) << n[0]["diagnostica"].dump();
        EXPECT_TRUE(n[0].contains("dati"));
        EXPECT_NE(leggi(celle), prima);  // the final content was built
        compilazioni = servizio->compilazioni();
    }
}

TEST_F(ServeInCorso, AnErrorKeepsTheLastGoodBuildAndTellsWhere) {
    const fs::path f = cartella.percorso / treno;
    Ascoltatore pagina(porta(), servizio->token());
    ASSERT_EQ(pagina.notizie(300ms).size(), 1U);
    const std::string buono = leggi(f);
    std::vector<std::string> uscite;
    for (const char* n : {"VALCRESTINA_TORVE_325.sim", "VALCRESTINA_TORVE_325.dat",
                          "VALCRESTINA_TORVE_linea.dat"}) {
        uscite.push_back(leggi(cartella.percorso / n));
    }
    const std::string pagina_buona =
        chiedi(porta(), "GET", "/?t=" + servizio->token(), host()).corpo;

    std::string rotto = buono;
    rotto.replace(rotto.find("segnale,   12800,"), 17, "segnale,   12x00,");
    salva(f, rotto);
    attendi_compilazioni(2);
    auto n = pagina.notizie(200ms);
    ASSERT_EQ(n.size(), 1U);
    EXPECT_FALSE(n[0]["riuscita"].get<bool>());
    EXPECT_EQ(n[0]["stato"], 1);
    EXPECT_FALSE(n[0].contains("dati"));
    ASSERT_FALSE(n[0]["diagnostica"].empty());
    const auto& d = n[0]["diagnostica"][0];
    EXPECT_EQ(d["file"], f.string());
    EXPECT_EQ(d["livello"], "error");
    EXPECT_GT(d["riga"].get<int>(), 0);
    EXPECT_GT(d["colonna"].get<int>(), 0);
    // The files and the page of the last good build stay.
    size_t i = 0;
    for (const char* nome : {"VALCRESTINA_TORVE_325.sim", "VALCRESTINA_TORVE_325.dat",
                             "VALCRESTINA_TORVE_linea.dat"}) {
        EXPECT_TRUE(leggi(cartella.percorso / nome) == uscite[i++]) << nome;
    }
    EXPECT_TRUE(chiedi(porta(), "GET", "/?t=" + servizio->token(), host()).corpo == pagina_buona);
    // A page opened now hears the error at once.
    Ascoltatore dopo(porta(), servizio->token());
    const auto m = dopo.notizie(300ms);
    ASSERT_EQ(m.size(), 1U);
    EXPECT_FALSE(m[0]["riuscita"].get<bool>());
    EXPECT_TRUE(m[0].contains("dati"));  // it has drawn nothing yet

    salva(f, buono);
    attendi_compilazioni(3);
    n = pagina.notizie(200ms);
    ASSERT_EQ(n.size(), 1U);
    EXPECT_TRUE(n[0]["riuscita"].get<bool>());
    EXPECT_TRUE(n[0]["diagnostica"].empty()) << n[0]["diagnostica"].dump();
    EXPECT_TRUE(n[0].contains("dati"));
}

}  // namespace
}  // namespace compattatore
