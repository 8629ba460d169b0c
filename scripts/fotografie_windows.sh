#!/usr/bin/env bash
# Takes the pictures of the Windows program that docs/windows/ holds, under Wine on a private
# Xvfb: the waiting window on the screen and the boxes (from the window test,
# tests/windows/finestra.sh), then the installer's pages one after the other, each left with
# Return. Build the windows preset first (and the default one, which its tests need).
# Usage: scripts/fotografie_windows.sh [OUTPUT_DIR]      (default: docs/windows)
set -euo pipefail
radice=$(cd "$(dirname "$0")/.." && pwd)
uscita=$(realpath -m "${1:-$radice/docs/windows}")
build=$radice/build-windows
mkdir -p "$uscita"
export WINEPREFIX=${WINEPREFIX:-$build/wine}

COMPATTATORE_FOTOGRAFIE=$uscita bash "$radice/tests/windows/finestra.sh" "$build/compattatore.exe" \
    "$build/tests/windows/prova_errore.exe" "$build/tests/windows/leggi_box.exe" \
    "$build/tests/windows/blocca_file.exe"

source "$radice/tests/wine_comune.sh"
richiedi cpack Xvfb xdotool xwd convert
(cd "$build" && cpack -G NSIS -B "$lavoro/pacchetti" >"$lavoro/cpack.log" 2>&1) ||
    fallisci "cpack failed: $(tail -20 "$lavoro/cpack.log")"
installatore=$(ls "$lavoro"/pacchetti/compattatore-*-windows-x64.exe)
avvia_xvfb
trap '"$wine_sh" --stop; pulisci' EXIT
"$wine_sh" --stop
env DISPLAY="$display" "$wine_sh" "$installatore" >/dev/null 2>&1 &
pid_programma=$!
# The installer's window, titled after the program and its version.
installatore_aperto() { finestra=$(x xdotool search --onlyvisible --name 'compattatore .* Setup' | head -1); [ -n "$finestra" ]; }
for pagina in licenza componenti cartella fine; do
    aspetta 60 installatore_aperto || fallisci "no installer window for the page '$pagina'"
    sleep 2
    x xwd -silent -id "$finestra" -out "$lavoro/pagina.xwd"
    convert "xwd:$lavoro/pagina.xwd" -strip "$uscita/installatore_$pagina.png"
    x xdotool windowfocus --sync "$finestra" key Return
    # After the folder's page the files are installed, and the finish page follows.
    [ "$pagina" != cartella ] || sleep 5
done
aspetta_fine "$pid_programma" 60
echo "pictures in $uscita: $(ls "$uscita" | tr '\n' ' ')"
