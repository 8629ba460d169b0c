// On Windows the shell opens an address with the default browser.
#include "platform/browser.h"

#include <windows.h>
// shellapi.h needs windows.h before it.
#include <shellapi.h>

#include <cstdint>

#include "platform/windows/sistema_windows.h"

namespace compattatore {

bool apri_nel_browser(const std::string& indirizzo, std::string& motivo) {
    const HINSTANCE r = ShellExecuteW(nullptr, L"open", in_utf16(indirizzo).c_str(), nullptr,
                                      nullptr, SW_SHOWNORMAL);
    // A value above 32 is success; below, an error code.
    const auto codice = reinterpret_cast<intptr_t>(r);
    if (codice > 32) return true;
    motivo = messaggio_sistema(GetLastError());
    return false;
}

}  // namespace compattatore
