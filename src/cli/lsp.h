// The language server: editors ask it, over standard input and output, for the compiler's
// messages on the sources being edited, the meaning of the field under the cursor, the
// keywords a file takes and the outline of a file. Messages are JSON-RPC, each after a
// "Content-Length" header; documents are sent whole on every change.
#pragma once

#include <iosfwd>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace compattatore {

// One framed message read from `in`: its body, or nullopt at the end of the input. A header
// without a valid length leaves `errore` set and an empty body (the next message is read
// after it).
std::optional<std::string> leggi_messaggio(std::istream& in, std::string& errore);

// Writes `messaggio` with its header.
void scrivi_messaggio(std::ostream& out, const nlohmann::json& messaggio);

class ServerLsp {
  public:
    // `out` receives every reply and notification, framed.
    explicit ServerLsp(std::ostream& out) : out_(out) {}

    // Handles one message's body.
    void ricevi(const std::string& corpo);
    // A header that could not be read: answered with an error.
    void intestazione_errata(const std::string& testo);

    bool finito() const { return finito_; }
    // The status after "exit": 0 when "shutdown" came before it, 1 otherwise.
    int stato_uscita() const { return arrestato_ ? 0 : 1; }

    struct Documento {
        std::string testo;  // UTF-8, as the editor sent it
        int64_t versione = 0;
    };

  private:
    void richiesta(const nlohmann::json& id, const std::string& metodo,
                   const nlohmann::json& parametri);
    void notifica(const std::string& metodo, const nlohmann::json& parametri);
    void rispondi(const nlohmann::json& id, nlohmann::json risultato);
    void errore(const nlohmann::json& id, int codice, const std::string& messaggio);
    void invia(const std::string& metodo, nlohmann::json parametri);

    // Compiles the pair the document belongs to and publishes both files' messages.
    void diagnostica(const std::string& uri);
    // The text of a source (Windows-1252) and its text as the editor shows it, from the open
    // buffer or from the disk.
    struct Testo {
        std::string uri;
        std::string percorso;
        std::string w1252;
        std::optional<int64_t> versione;
        bool trovato = false;
        std::string errore;  // why it could not be read or converted
        int32_t riga_errore = 0, colonna_errore = 0;
    };
    Testo testo_di(const std::string& percorso) const;

    nlohmann::json hover(const nlohmann::json& p) const;
    nlohmann::json completamento(const nlohmann::json& p) const;
    nlohmann::json simboli(const nlohmann::json& p) const;
    nlohmann::json definizione(const nlohmann::json& p) const;

    std::ostream& out_;
    bool inizializzato_ = false;
    bool arrestato_ = false;
    bool finito_ = false;
    bool utf8_ = false;                           // positions in UTF-8 code units, else UTF-16
    std::map<std::string, Documento> documenti_;  // by URI
    // The records a message points to, by URI: its range and where the record is.
    struct Rimando {
        int64_t riga, inizio, fine;
        nlohmann::json luogo;
    };
    std::map<std::string, std::vector<Rimando>> rimandi_;
};

// `compattatore lsp`: serves `in` and `out` until "exit" or the end of the input.
int comando_lsp(std::istream& in, std::ostream& out);

}  // namespace compattatore
