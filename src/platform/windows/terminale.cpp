#include "platform/terminale.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <iostream>
#include <streambuf>
#include <string>

#include "platform/windows/sistema_windows.h"

namespace compattatore {

namespace {

// A console shows characters, not bytes: what the program writes to one goes through
// WriteConsoleW as UTF-16, whatever the console's code page. A line is written whole, and a
// UTF-8 character is never cut between two writes.
class UscitaConsole : public std::streambuf {
  public:
    explicit UscitaConsole(HANDLE console) : console_(console) {}

  protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        attesa_ += traits_type::to_char_type(c);
        if (c == '\n' || attesa_.size() >= 4096) return scrivi(false) ? c : traits_type::eof();
        return c;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        attesa_.append(s, static_cast<size_t>(n));
        if (attesa_.find('\n') != std::string::npos || attesa_.size() >= 4096) {
            if (!scrivi(false)) return 0;
        }
        return n;
    }
    int sync() override { return scrivi(true) ? 0 : -1; }

  private:
    // Writes what is waiting; unless `tutto`, keeps a UTF-8 character cut at the end.
    bool scrivi(bool tutto) {
        size_t quanti = attesa_.size();
        if (!tutto) {
            // At most three bytes of a character that the next piece completes.
            for (size_t i = 1; i <= 3 && i <= quanti; ++i) {
                const auto b = static_cast<unsigned char>(attesa_[quanti - i]);
                if ((b & 0xC0) == 0x80) continue;
                const size_t lunghezza = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
                if (lunghezza > i) quanti -= i;
                break;
            }
        }
        const std::wstring w = in_utf16(std::string_view(attesa_).substr(0, quanti));
        attesa_.erase(0, quanti);
        for (size_t fatto = 0; fatto < w.size();) {
            DWORD scritti = 0;
            const DWORD parte =
                static_cast<DWORD>(w.size() - fatto < 8192 ? w.size() - fatto : 8192);
            if (!WriteConsoleW(console_, w.data() + fatto, parte, &scritti, nullptr) ||
                scritti == 0) {
                return false;
            }
            fatto += scritti;
        }
        return true;
    }

    HANDLE console_;
    std::string attesa_;
};

// Messages sent to a file or a pipe, in the form Windows' own tools read them: `type` in cmd
// and PowerShell's pipes take a program's text in the console's code page (850 on an Italian
// system, 437 on an American one) with CR LF line ends. A whole line is written at a time,
// in one write. A character the code page lacks becomes '?'.
class ErroriRidiretti : public std::streambuf {
  public:
    explicit ErroriRidiretti(HANDLE uscita) : uscita_(uscita), pagina_(pagina_della_console()) {}

  protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        attesa_ += traits_type::to_char_type(c);
        if (c == '\n') return scrivi_righe() ? c : traits_type::eof();
        return c;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        attesa_.append(s, static_cast<size_t>(n));
        if (attesa_.find('\n') != std::string::npos && !scrivi_righe()) return 0;
        return n;
    }
    int sync() override { return scrivi(attesa_.size()) ? 0 : -1; }

  private:
    // The console's code page when the program has a console; otherwise the one a console of
    // this system starts with.
    static UINT pagina_della_console() {
        const UINT p = GetConsoleOutputCP();
        return p != 0 ? p : GetOEMCP();
    }

    bool scrivi_righe() { return scrivi(attesa_.rfind('\n') + 1); }

    // Writes the first `quanti` bytes waiting: their text in the code page, each line end as
    // CR LF.
    bool scrivi(size_t quanti) {
        if (quanti == 0) return true;
        std::wstring w;
        for (wchar_t c : in_utf16(std::string_view(attesa_).substr(0, quanti))) {
            if (c == L'\n' && (w.empty() || w.back() != L'\r')) w += L'\r';
            w += c;
        }
        attesa_.erase(0, quanti);
        const int n = static_cast<int>(w.size());
        // A character the code page lacks becomes '?', not a look-alike. UTF-8 lacks none
        // and takes neither.
        const char sostituto = '?';
        const bool ha_sostituto = pagina_ != CP_UTF8;
        DWORD modo = ha_sostituto ? WC_NO_BEST_FIT_CHARS : 0;
        const char* con = ha_sostituto ? &sostituto : nullptr;
        int m = WideCharToMultiByte(pagina_, modo, w.data(), n, nullptr, 0, con, nullptr);
        if (m == 0 && ha_sostituto) {
            // A few code pages take neither.
            modo = 0;
            con = nullptr;
            m = WideCharToMultiByte(pagina_, modo, w.data(), n, nullptr, 0, con, nullptr);
        }
        std::string testo(static_cast<size_t>(m), '\0');
        WideCharToMultiByte(pagina_, modo, w.data(), n, testo.data(), m, con, nullptr);
        for (size_t fatto = 0; fatto < testo.size();) {
            DWORD scritti = 0;
            if (!WriteFile(uscita_, testo.data() + fatto, static_cast<DWORD>(testo.size() - fatto),
                           &scritti, nullptr) ||
                scritti == 0) {
                return false;
            }
            fatto += scritti;
        }
        return true;
    }

    HANDLE uscita_;
    UINT pagina_;
    std::string attesa_;
};

bool manca(DWORD quale) {
    const HANDLE h = GetStdHandle(quale);
    return h == nullptr || h == INVALID_HANDLE_VALUE;
}

bool console(HANDLE h) {
    DWORD modo = 0;
    return h != nullptr && h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &modo) != 0;
}

}  // namespace

void prepara_terminale() {
    // The program is a desktop one, so Windows gives it no console: started from Explorer it
    // opens none. Started from a console (cmd.exe, PowerShell), it writes to that console
    // where the standard streams were not sent elsewhere.
    const bool manca_uscita = manca(STD_OUTPUT_HANDLE);
    const bool manca_errori = manca(STD_ERROR_HANDLE);
    if ((manca_uscita || manca_errori) && AttachConsole(ATTACH_PARENT_PROCESS)) {
        if (manca_uscita && std::freopen("CONOUT$", "w", stdout) != nullptr) {
            SetStdHandle(STD_OUTPUT_HANDLE,
                         reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stdout))));
        }
        if (manca_errori && std::freopen("CONOUT$", "w", stderr) != nullptr) {
            SetStdHandle(STD_ERROR_HANDLE,
                         reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stderr))));
        }
    }
    // Bytes as they are: the C run-time would otherwise put a carriage return before each line
    // feed written and take one away from each read, and files and pipes would differ from
    // those of other systems.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);

    static UscitaConsole* uscita = nullptr;
    static UscitaConsole* errori = nullptr;
    if (const HANDLE h = GetStdHandle(STD_OUTPUT_HANDLE); console(h) && uscita == nullptr) {
        uscita = new UscitaConsole(h);  // lives as long as the program
        std::cout.rdbuf(uscita);
    }
    static ErroriRidiretti* ridiretti = nullptr;
    const HANDLE h = GetStdHandle(STD_ERROR_HANDLE);
    if (console(h)) {
        if (errori == nullptr) {
            errori = new UscitaConsole(h);
            std::cerr.rdbuf(errori);
        }
    } else if (!manca(STD_ERROR_HANDLE) && ridiretti == nullptr) {
        // Messages only: standard output keeps the program's bytes as they are.
        ridiretti = new ErroriRidiretti(h);
        std::cerr.rdbuf(ridiretti);
    }
}

bool ingresso_standard_chiuso() {
    const HANDLE h = GetStdHandle(STD_INPUT_HANDLE);
    return h == nullptr || h == INVALID_HANDLE_VALUE;
}

// A Windows pipe does not tell how much room it has: the text is written as any other.
bool scrivi_senza_attendere(std::string_view testo) {
    std::cout << testo << std::flush;
    return static_cast<bool>(std::cout);
}

}  // namespace compattatore
