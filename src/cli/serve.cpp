// `serve`: one thread runs everything. A timer looks at the sources every few milliseconds;
// a settled change compiles the scenario and sends the result to every page that listens.
// The HTTP side is Boost.Beast over Asio: the server answers only on the loopback address,
// only with the two things it makes (the page and its stream of news), and only to a request
// that carries the run's token, names the server by its loopback name and port, and, when it
// says where it comes from, comes from the page itself.
#include "cli/serve.h"

#include <array>
#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <exception>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <random>
#include <sstream>
#include <utility>

#include "cli/uso.h"
#include "core/codici_errore.h"
#include "core/errori.h"
#include "core/utf8.h"
#include "platform/browser.h"
#include "platform/percorso.h"
#include "tools/oggetti.h"
#include "tools/vista.h"

namespace compattatore {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

namespace {

// How often the sources are looked at, and how long a change must stay still to be built.
constexpr auto intervallo = std::chrono::milliseconds(10);
constexpr int64_t quiete_ms = 20;
// A source missing for this long is built as missing (the compile says it cannot be read).
constexpr int64_t assenza_ms = 1000;

bool numero(std::string_view t, int& n) {
    if (t.empty() || t.size() > 9) return false;
    n = 0;
    for (const char c : t) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    return true;
}

// "FILE:LINE:COL: LEVEL: TEXT" or "FILE:LINE:COL: LEVEL CODE: TEXT", FILE possibly holding
// ':' itself (a Windows drive).
std::optional<MessaggioPagina> con_posto(std::string_view r) {
    for (const std::string_view livello : {"error", "warning"}) {
        const std::string dopo_posto = ": " + std::string(livello);
        for (size_t l = r.find(dopo_posto); l != std::string_view::npos;
             l = r.find(dopo_posto, l + 1)) {
            std::string_view resto = r.substr(l + dopo_posto.size());
            MessaggioPagina d;
            if (!resto.empty() && resto.front() == ' ') {
                const size_t fine = resto.find(':');
                if (fine == std::string_view::npos ||
                    !numero(resto.substr(1, fine - 1), d.codice)) {
                    continue;
                }
                resto.remove_prefix(fine);
            }
            if (resto.substr(0, 2) != ": ") continue;
            const std::string_view posto = r.substr(0, l);
            const size_t c2 = posto.rfind(':');
            if (c2 == std::string_view::npos || c2 == 0) continue;
            const size_t c1 = posto.rfind(':', c2 - 1);
            if (c1 == std::string_view::npos || c1 == 0) continue;
            if (!numero(posto.substr(c1 + 1, c2 - c1 - 1), d.riga) ||
                !numero(posto.substr(c2 + 1), d.colonna)) {
                continue;
            }
            d.file = std::string(posto.substr(0, c1));
            d.livello = std::string(livello);
            d.testo = std::string(resto.substr(2));
            return d;
        }
    }
    return std::nullopt;
}

int64_t millisecondi() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string token_casuale() {
    std::random_device sorgente;
    std::string t;
    static constexpr char cifre[] = "0123456789abcdef";
    for (int i = 0; i < 8; ++i) {
        const uint32_t v = sorgente();
        for (int k = 0; k < 8; ++k) t += cifre[(v >> (4 * k)) & 0xF];
    }
    return t;
}

// The same in a time that does not depend on where they differ.
bool uguali(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned diversi = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        diversi |= static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i]);
    }
    return diversi == 0;
}

std::string minuscolo(beast::string_view t) {
    std::string s(t.data(), t.size());
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

// A text for the page: UTF-8 as it is (the compile's messages, names on most systems), any
// other bytes read as Windows-1252 (a scenario's own names).
std::string in_utf8(std::string_view t) {
    return da_utf8(t).esito == ConversioneUtf8::Esito::invariato ? a_utf8(t) : std::string(t);
}

enum class Risorsa { pagina, eventi };

struct Verdetto {
    http::status stato = http::status::ok;
    Risorsa risorsa = Risorsa::pagina;
};

}  // namespace

namespace {

// The compile's own messages as the page lists them, each with the line a run prints for it.
std::vector<std::pair<std::string, MessaggioPagina>> messaggi_compilazione(const Resoconto& r) {
    std::vector<std::pair<std::string, MessaggioPagina>> m;
    // The marker pass prints one line per distinct record, in order: the k-th line is the
    // k-th record unlike every one before it.
    std::vector<const Registrazione*> distinte;
    for (const auto& g : r.registrazioni) {
        bool nuova = true;
        for (const auto* d : distinte) nuova = nuova && !(*d == g);
        if (nuova) distinte.push_back(&g);
    }
    size_t marcature = 0;
    for (const Diagnostica& d : r.diagnostiche) {
        MessaggioPagina p;
        p.file = d.file;
        p.riga = d.riga;
        p.colonna = d.colonna;
        p.livello = d.tipo == Diagnostica::Tipo::errore ? "error" : "warning";
        p.codice = d.codice;
        p.testo = d.testo;
        if (d.tipo == Diagnostica::Tipo::errore && descrivi_codice(d.codice).con_posizione) {
            p.metri = r.lettore.posizione;
        } else if (d.tipo == Diagnostica::Tipo::marcatura && marcature < distinte.size()) {
            p.metri = distinte[marcature++]->posizione;
        }
        m.emplace_back(d.riga_messaggio(), std::move(p));
    }
    return m;
}

}  // namespace

std::vector<MessaggioPagina> messaggi_pagina(std::string_view stampati, const Resoconto* r) {
    auto propri = r ? messaggi_compilazione(*r) : decltype(messaggi_compilazione(*r)){};
    size_t prossimo = 0;
    std::vector<MessaggioPagina> d;
    while (!stampati.empty()) {
        const size_t a_capo = stampati.find('\n');
        std::string_view riga = stampati.substr(0, a_capo);
        stampati.remove_prefix(a_capo == std::string_view::npos ? stampati.size() : a_capo + 1);
        if (!riga.empty() && riga.back() == '\r') riga.remove_suffix(1);
        if (riga.empty()) continue;
        // The compile's messages come out in the order it found them.
        if (prossimo < propri.size() && riga == propri[prossimo].first) {
            d.push_back(std::move(propri[prossimo++].second));
            continue;
        }
        if (riga.substr(0, nome_nei_messaggi.size()) == nome_nei_messaggi) {
            riga.remove_prefix(nome_nei_messaggi.size());
        }
        if (auto p = con_posto(riga)) {
            d.push_back(std::move(*p));
            continue;
        }
        while (!riga.empty() && riga.front() == ' ') riga.remove_prefix(1);
        MessaggioPagina x;
        x.testo = std::string(riga);
        d.push_back(std::move(x));
    }
    return d;
}

// Through `compile` itself: the files written with its guarantees, and the scenario the page
// draws taken from the same compile, in memory.
EsitoCompila compila_scenario(const OpzioniCompila& o) {
    EsitoCompila e;
    std::ostringstream messaggi;
    EsitoCompile esito;
    e.stato = comando_compile(o, messaggi, &esito);
    e.messaggi = messaggi.str();
    e.diagnostica = messaggi_pagina(e.messaggi, esito.compilato ? &esito.resoconto : nullptr);
    if (e.stato == uscita_ok && esito.compilato && !esito.scenario.celle_percorso.empty()) {
        auto s = std::make_shared<ScenarioDaDisegnare>(da_disegnare(std::move(esito.scenario)));
        if (!s->tracciato) {
            s->nota_tracciato =
                "No track plan (--no-track-plan): the route is not drawn, only the profile "
                "along it.";
        }
        e.scenario = std::move(s);
    }
    return e;
}

bool Quiete::osserva(const std::vector<ImprontaFile>& impronte, int64_t adesso) {
    if (prima_) {
        // The first look is what the first build read.
        prima_ = false;
        costruite_ = ultime_ = impronte;
        dal_ = adesso;
        return false;
    }
    if (impronte != ultime_) {
        ultime_ = impronte;
        dal_ = adesso;
    }
    if (ultime_ == costruite_) return false;
    bool manca = false;
    for (const auto& i : ultime_) manca = manca || !i.presente;
    if (adesso - dal_ < (manca ? assenza_ : quiete_)) return false;
    costruite_ = ultime_;
    return true;
}

class Connessione;

struct Servizio::Stato {
    // First, so that it goes last: every socket and timer below belongs to it.
    net::io_context io{1};
    OpzioniServe opzioni;
    std::ostream& out;
    std::ostream& err;
    std::string token;
    uint16_t porta = 0;
    std::string indirizzo;
    std::vector<tcp::acceptor> ascolto;
    net::steady_timer orologio{io};
    Quiete quiete{quiete_ms, assenza_ms};
    std::vector<std::string> sorgenti;

    // The current state: the last good build, its page and its drawing's data, and the news
    // of the last compile, with the data of the last good build (for a page that has not
    // drawn it) and without.
    std::shared_ptr<const ScenarioDaDisegnare> scenario;
    std::shared_ptr<const std::string> pagina;
    std::shared_ptr<const std::string> dati;
    std::shared_ptr<const std::string> notizia_con_dati;
    std::shared_ptr<const std::string> notizia_senza_dati;
    uint64_t versione_dati = 0;  // 0: no drawing yet
    std::vector<std::weak_ptr<Connessione>> iscritti;
    std::atomic<size_t> compilazioni{0};
    std::atomic<size_t> pubblicati{0};

    Stato(const OpzioniServe& o, std::ostream& u, std::ostream& e) : opzioni(o), out(u), err(e) {}

    void ascolta();
    void accetta(tcp::acceptor& a);
    void guarda();
    void compila();
    void pubblica();
    Verdetto esamina(const http::request<http::string_body>& r) const;
    const std::string& pagina_corrente();
};

// One connection from a browser: requests one after another, or, once it asks for the news,
// the stream of news until it goes.
class Connessione : public std::enable_shared_from_this<Connessione> {
  public:
    Connessione(tcp::socket s, Servizio::Stato& stato) : flusso_(std::move(s)), stato_(stato) {}

    void leggi() {
        parser_.emplace();
        parser_->header_limit(std::size_t{16} * 1024);
        parser_->body_limit(std::uint64_t{16} * 1024);
        flusso_.expires_after(std::chrono::seconds(60));
        http::async_read(
            flusso_, buffer_, *parser_,
            [io = shared_from_this()](beast::error_code ec, size_t) { io->letta(ec); });
    }

    // A new result: sent as soon as what is being sent has gone. Only the latest matters.
    void avvisa() {
        nuova_ = true;
        if (!scrivendo_) scrivi_notizia();
    }

  private:
    void letta(beast::error_code ec) {
        if (ec) return chiudi();
        const http::request<http::string_body> richiesta = parser_->release();
        const Verdetto v = stato_.esamina(richiesta);
        if (v.stato == http::status::ok && v.risorsa == Risorsa::eventi) return ascolta_notizie();
        auto r = std::make_shared<http::response<http::string_body>>(v.stato, richiesta.version());
        r->set(http::field::server, "compattatore");
        r->set(http::field::cache_control, "no-store");
        r->set("Referrer-Policy", "no-referrer");
        r->set("X-Content-Type-Options", "nosniff");
        r->set("X-Frame-Options", "DENY");
        if (v.stato == http::status::ok) {
            r->set(http::field::content_type, "text/html; charset=utf-8");
            r->set("Content-Security-Policy",
                   "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; "
                   "img-src data:; connect-src 'self'; frame-ancestors 'none'");
            r->body() = stato_.pagina_corrente();
        } else {
            r->set(http::field::content_type, "text/plain; charset=utf-8");
            r->body() = std::string(http::obsolete_reason(v.stato)) + "\n";
            if (v.stato == http::status::method_not_allowed) r->set(http::field::allow, "GET");
        }
        r->keep_alive(richiesta.keep_alive() && v.stato == http::status::ok);
        r->prepare_payload();
        http::async_write(flusso_, *r, [io = shared_from_this(), r](beast::error_code e, size_t) {
            if (e || !r->keep_alive()) return io->chiudi();
            io->leggi();
        });
    }

    void ascolta_notizie() {
        flusso_.expires_never();
        stato_.iscritti.push_back(weak_from_this());
        scrivendo_ = true;
        static const std::string testa =
            "HTTP/1.1 200 OK\r\n"
            "Server: compattatore\r\n"
            "Content-Type: text/event-stream\r\n"
            "Cache-Control: no-store\r\n"
            "X-Content-Type-Options: nosniff\r\n"
            "Connection: close\r\n\r\n";
        nuova_ = stato_.notizia_senza_dati != nullptr;
        net::async_write(
            flusso_.socket(), net::buffer(testa),
            [io = shared_from_this()](beast::error_code e, size_t) { io->scritta(e); });
        // Nothing more comes from the page: a read ends when it goes.
        flusso_.socket().async_read_some(
            net::buffer(scarto_),
            [io = shared_from_this()](beast::error_code e, size_t) { io->ancora_lettura(e); });
    }

    void ancora_lettura(beast::error_code e) {
        if (e) return chiudi();
        flusso_.socket().async_read_some(
            net::buffer(scarto_),
            [io = shared_from_this()](beast::error_code x, size_t) { io->ancora_lettura(x); });
    }

    void scrivi_notizia() {
        nuova_ = false;
        // The drawing's data go once to each page for each build.
        const bool con_dati = versione_ != stato_.versione_dati && stato_.notizia_con_dati;
        in_volo_ = con_dati ? stato_.notizia_con_dati : stato_.notizia_senza_dati;
        versione_ = stato_.versione_dati;
        scrivendo_ = true;
        net::async_write(
            flusso_.socket(), net::buffer(*in_volo_),
            [io = shared_from_this()](beast::error_code e, size_t) { io->scritta(e); });
    }

    void scritta(beast::error_code e) {
        scrivendo_ = false;
        in_volo_.reset();
        if (e) return chiudi();
        if (nuova_) scrivi_notizia();
    }

    void chiudi() {
        beast::error_code ignorato;
        flusso_.socket().shutdown(tcp::socket::shutdown_both, ignorato);
        flusso_.socket().close(ignorato);
    }

    beast::tcp_stream flusso_;
    Servizio::Stato& stato_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    std::array<char, 512> scarto_{};
    std::shared_ptr<const std::string> in_volo_;
    uint64_t versione_ = 0;
    bool scrivendo_ = false;
    bool nuova_ = false;
};

Verdetto Servizio::Stato::esamina(const http::request<http::string_body>& r) const {
    Verdetto v;
    if (r.method() != http::verb::get) {
        v.stato = http::status::method_not_allowed;
        return v;
    }
    // The server's own name: a page reached under any other (a name of an attacker's that
    // points here) is not ours.
    const std::string host = minuscolo(r[http::field::host]);
    const std::string p = ":" + std::to_string(porta);
    if (host != "127.0.0.1" + p && host != "localhost" + p && host != "[::1]" + p) {
        v.stato = http::status::forbidden;
        return v;
    }
    const auto origine = r.find(http::field::origin);
    if (origine != r.end() && minuscolo(origine->value()) != "http://" + host) {
        v.stato = http::status::forbidden;
        return v;
    }
    const std::string_view bersaglio(r.target().data(), r.target().size());
    const size_t q = bersaglio.find('?');
    const std::string_view percorso = bersaglio.substr(0, q);
    std::string_view domanda = q == std::string_view::npos ? "" : bersaglio.substr(q + 1);
    bool ha_token = false;
    while (!domanda.empty()) {
        const size_t e = domanda.find('&');
        const std::string_view coppia = domanda.substr(0, e);
        domanda.remove_prefix(e == std::string_view::npos ? domanda.size() : e + 1);
        if (coppia.substr(0, 2) == "t=") ha_token = ha_token || uguali(coppia.substr(2), token);
    }
    if (!ha_token) {
        v.stato = http::status::forbidden;
        return v;
    }
    if (percorso == "/") {
        v.risorsa = Risorsa::pagina;
    } else if (percorso == "/eventi") {
        v.risorsa = Risorsa::eventi;
    } else {
        v.stato = http::status::not_found;
    }
    return v;
}

const std::string& Servizio::Stato::pagina_corrente() {
    if (!pagina) pagina = std::make_shared<const std::string>(pagina_servizio(scenario.get()));
    return *pagina;
}

void Servizio::Stato::ascolta() {
    // 127.0.0.1 first, with the port asked for or one the system picks; ::1 on the same port
    // where the system has it.
    const std::pair<net::ip::address, bool> indirizzi[] = {
        {net::ip::address_v4::loopback(), true}, {net::ip::address_v6::loopback(), false}};
    for (const auto& [ip, necessario] : indirizzi) {
        try {
            tcp::acceptor a(io);
            const tcp::endpoint punto(ip, porta != 0 ? porta : opzioni.porta);
            a.open(punto.protocol());
            if (ip.is_v6()) a.set_option(net::ip::v6_only(true));
            a.bind(punto);
            a.listen();
            porta = a.local_endpoint().port();
            ascolto.push_back(std::move(a));
        } catch (const boost::system::system_error& e) {
            if (necessario) {
                throw ErrorePiattaforma("serve: cannot listen on 127.0.0.1 port " +
                                        std::to_string(opzioni.porta) + ": " + e.code().message());
            }
        }
    }
    for (auto& a : ascolto) accetta(a);
}

void Servizio::Stato::accetta(tcp::acceptor& a) {
    a.async_accept([this, &a](beast::error_code ec, tcp::socket s) {
        if (!ec) std::make_shared<Connessione>(std::move(s), *this)->leggi();
        if (ec != net::error::operation_aborted) accetta(a);
    });
}

void Servizio::Stato::guarda() {
    orologio.expires_after(intervallo);
    orologio.async_wait([this](beast::error_code ec) {
        if (ec) return;
        std::vector<ImprontaFile> impronte;
        for (const auto& f : sorgenti) impronte.push_back(impronta_file(f));
        if (quiete.osserva(impronte, millisecondi())) compila();
        guarda();
    });
}

void Servizio::Stato::compila() {
    const auto inizio = std::chrono::steady_clock::now();
    EsitoCompila e = compila_scenario(opzioni.compila);
    ++compilazioni;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - inizio)
                        .count();
    err << e.messaggi;
    size_t errori = 0, avvisi = 0;
    for (const auto& d : e.diagnostica) {
        errori += d.livello == "error";
        avvisi += d.livello == "warning";
    }
    segnala(out, e.scenario ? "serve: built in " + std::to_string(ms) + " ms"
                            : "serve: not built (status " + std::to_string(e.stato) +
                                  "): the page keeps the last good drawing");
    out.flush();
    // The news: the status, the messages and, for a build, the drawing's data.
    nlohmann::ordered_json j;
    j["stato"] = e.stato;
    j["riuscita"] = e.scenario != nullptr;
    j["errori"] = errori;
    j["avvisi"] = avvisi;
    j["diagnostica"] = nlohmann::ordered_json::array();
    for (const auto& d : e.diagnostica) {
        // Paths and texts as the run printed them (on Windows, names in UTF-8; a scenario's
        // own names in Windows-1252).
        j["diagnostica"].push_back({{"file", in_utf8(d.file)},
                                    {"riga", d.riga},
                                    {"colonna", d.colonna},
                                    {"livello", d.livello},
                                    {"codice", d.codice},
                                    {"testo", in_utf8(d.testo)},
                                    {"metri", d.metri}});
    }
    j["versione"] = compilazioni.load();
    std::string testa = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    testa.pop_back();  // the closing brace
    if (e.scenario) {
        scenario = std::move(e.scenario);
        pagina.reset();
        dati = std::make_shared<const std::string>(dati_vista_json(*scenario));
        ++versione_dati;
    }
    notizia_senza_dati = std::make_shared<const std::string>("data: " + testa + "}\n\n");
    notizia_con_dati =
        dati
            ? std::make_shared<const std::string>("data: " + testa + ",\"dati\":" + *dati + "}\n\n")
            : notizia_senza_dati;
    pubblica();
}

void Servizio::Stato::pubblica() {
    std::vector<std::weak_ptr<Connessione>> vivi;
    for (auto& w : iscritti) {
        if (auto c = w.lock()) {
            c->avvisa();
            vivi.push_back(std::move(w));
        }
    }
    iscritti = std::move(vivi);
    ++pubblicati;
}

Servizio::Servizio(const OpzioniServe& o, std::ostream& out, std::ostream& err)
    : s_(std::make_unique<Stato>(o, out, err)) {
    s_->token = token_casuale();
    s_->sorgenti = {o.compila.file_linea, o.compila.file_treno};
    s_->ascolta();
    s_->indirizzo = "http://127.0.0.1:" + std::to_string(s_->porta) + "/?t=" + s_->token;
    // What the first build reads is the version built.
    std::vector<ImprontaFile> impronte;
    for (const auto& f : s_->sorgenti) impronte.push_back(impronta_file(f));
    s_->quiete.osserva(impronte, millisecondi());
    s_->compila();
}

Servizio::~Servizio() = default;

const std::string& Servizio::indirizzo() const {
    return s_->indirizzo;
}

uint16_t Servizio::porta() const {
    return s_->porta;
}

const std::string& Servizio::token() const {
    return s_->token;
}

size_t Servizio::compilazioni() const {
    return s_->compilazioni.load();
}

size_t Servizio::pubblicati() const {
    return s_->pubblicati.load();
}

void Servizio::esegui() {
    s_->guarda();
    s_->io.run();
}

void Servizio::ferma() {
    net::post(s_->io, [s = s_.get()] {
        s->orologio.cancel();
        for (auto& a : s->ascolto) {
            beast::error_code ignorato;
            a.close(ignorato);
        }
        s->io.stop();
    });
}

int comando_serve(const OpzioniServe& o, std::ostream& out, std::ostream& err) {
    if (e_ingresso_standard(o.compila.file_linea) || e_ingresso_standard(o.compila.file_treno)) {
        return errore_uso(err, "serve",
                          "the sources are watched files: standard input cannot be one");
    }
    std::string errore;
    if (!nomi_scenario(o.compila, errore)) return errore_uso(err, "serve", errore);
    try {
        Servizio servizio(o, out, err);
        segnala(out, "serve: the page is at " + servizio.indirizzo());
        segnala(out, "serve: watching " + o.compila.file_linea + " and " + o.compila.file_treno +
                         " (Ctrl-C ends)");
        out.flush();
        if (!o.senza_browser) {
            std::string motivo;
            if (!apri_nel_browser(servizio.indirizzo(), motivo)) {
                segnala(err, "serve: the browser could not be opened (" + motivo +
                                 "): open the address above");
            }
        }
        servizio.esegui();
    } catch (...) {
        return riferisci_guasto(err);
    }
    return uscita_ok;
}

}  // namespace compattatore
