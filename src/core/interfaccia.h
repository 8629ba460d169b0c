// What the run shows a person: the waiting window and the fatal error box. On a terminal
// these are lines on standard output and standard error; on a desktop, a small window.
#pragma once

#include <string>

namespace compattatore {

class Interfaccia {
  public:
    virtual ~Interfaccia() = default;
    // Shown before any file is written, painted once.
    virtual void mostra_attesa() = 0;
    // Removed at the end of the run.
    virtual void chiudi_attesa() = 0;
    // The fatal message (" Errore n. 1250"), modal: returns once the person has seen it.
    virtual void mostra_errore(const std::string& testo) = 0;
    // A file that could not be written or read, with what to do about it. On a desktop it
    // may look like a system error (an icon); by default it is shown as the fatal message.
    virtual void mostra_guasto(const std::string& testo) { mostra_errore(testo); }
    // What the program did with files a person opened with it (dropped on it, "Open with"):
    // the files written, or what went wrong and what to do. `riuscito` says which. Modal.
    // By default shown as the fatal message.
    virtual void mostra_esito(const std::string& testo, bool riuscito) {
        (void)riuscito;
        mostra_errore(testo);
    }
    // A folder where a run the person started from the desktop put its files, shown to them
    // when the desktop can (a file manager's window). By default nothing.
    virtual void mostra_cartella(const std::string& cartella) { (void)cartella; }
};

// "Attendere" on standard output, the fatal text on standard error.
class InterfacciaTerminale : public Interfaccia {
  public:
    void mostra_attesa() override;
    void chiudi_attesa() override;
    void mostra_errore(const std::string& testo) override;
};

// Nothing shown: for the authors' commands and for tests.
class InterfacciaMuta : public Interfaccia {
  public:
    void mostra_attesa() override {}
    void chiudi_attesa() override {}
    void mostra_errore(const std::string&) override {}
};

}  // namespace compattatore
