#include "platform/sessione.h"

#include <windows.h>
// shellapi.h needs windows.h before it.
#include <shellapi.h>

#include "platform/programma.h"
#include "platform/windows/sistema_windows.h"

namespace compattatore {

bool avviato_da_console() {
    // compattatore.com always has one; compattatore.exe only when prepara_terminale joined
    // the console of the program that started it.
    return GetConsoleWindow() != nullptr;
}

bool apri_con_il_sistema(const std::string& percorso, std::string& motivo) {
    const std::wstring w = in_utf16(percorso);
    const auto esito = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", w.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // Above 32 is success; below, one of the old error numbers, which GetLastError explains.
    if (esito > 32) return true;
    motivo = messaggio_sistema(GetLastError());
    return false;
}

std::string cartella_temporanea() {
    wchar_t cartella[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, cartella);
    if (n == 0 || n > MAX_PATH) return ".";
    std::wstring w(cartella, n);
    // Without the closing separator, as the program's other folders.
    while (w.size() > 3 && (w.back() == L'\\' || w.back() == L'/')) w.pop_back();
    return da_utf16(w);
}

// The pages the zip and the installer put beside the program (cmake/windows/pacchetto.cmake).
std::string manuale_formato() {
    return cartella_eseguibile() + "\\source-format.html";
}

std::string file_licenza() {
    return "the file " + cartella_eseguibile() + "\\LICENSE.txt";
}

}  // namespace compattatore
