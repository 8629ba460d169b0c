#!/usr/bin/env bash
# The Windows packages: the .exe needs no DLL but the system's; both programs carry the icon,
# the version information and the manifest; the zip holds the programs, the README and the
# licence as CR LF text and the manual as two HTML pages; the installer runs silently under
# Wine (/S) for the user alone, adds the Start-menu entries, the Apps entry (icon, version,
# publisher, size) and the .sim association, the installed program's no-argument run writes its
# six files beside it; the uninstaller refuses while a copy runs, removing nothing, and
# otherwise removes all it installed (entries and association too) and leaves the files the
# run wrote.
# Usage: pacchetti.sh BUILD_DIR COMPATTATORE.EXE (with compattatore.com beside it)
source "$(dirname "$0")/../wine_comune.sh"
build=$(realpath "$1")
exe=$(realpath "$2")
richiedi cpack python3 makensis x86_64-w64-mingw32-objdump sha256sum llvm-readobj strings

# Only system DLLs: nothing from the compiler's run-time beside the program.
dll=$(x86_64-w64-mingw32-objdump -p "$exe" | awk '/DLL Name:/ {print $3}' | tr 'A-Z' 'a-z' | sort)
estranee=$(grep -v -x -E 'kernel32|user32|gdi32|shell32|advapi32|msvcrt|ntdll|ole32|comctl32|ws2_32|mswsock' \
    <<<"$(sed 's/\.dll$//' <<<"$dll")" || true)
[ -z "$estranee" ] || fallisci "the program needs DLLs that Windows lacks: $estranee"
echo "DLLs: $(tr '\n' ' ' <<<"$dll")"
# Explorer starts the desktop program, a console the console one.
sottosistema() {
    x86_64-w64-mingw32-objdump -p "$1" | awk '$1 == "Subsystem" {print $2}'
}
[ "$(sottosistema "$exe")" = 00000002 ] || fallisci "compattatore.exe is not a desktop program"
[ "$(sottosistema "${exe%.exe}.com")" = 00000003 ] || fallisci "compattatore.com is not a console program"

# The resources of both programs, as the system reads them: an icon, the version information
# with its texts, and a manifest that says what the program is made for.
risorse() {
    local programma=$1 tipi
    tipi=$(llvm-readobj --coff-resources "$programma" | awk '$1 == "Type:" {print $2}' | sort -u | tr '\n' ' ')
    for t in ICON GROUP_ICON VERSIONINFO MANIFEST; do
        grep -qw "$t" <<<"$tipi" || fallisci "$(basename "$programma"): no $t resource (types: $tipi)"
    done
    local testi
    testi=$(strings -e l "$programma")
    for v in "ProductName" "compattatore" "ProductVersion" "1.0.0" "LegalCopyright" \
        "Copyright (C) 2026 the compattatore authors" "FileDescription"; do
        grep -qxF -- "$v" <<<"$testi" || fallisci "$(basename "$programma"): version information lacks '$v'"
    done
    local manifesto
    manifesto=$(strings "$programma")
    for m in 'level="asInvoker"' 'PerMonitorV2' '<longPathAware' 'Microsoft.Windows.Common-Controls' \
        'version="6.0.0.0"' '{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}'; do
        grep -qF -- "$m" <<<"$manifesto" || fallisci "$(basename "$programma"): the manifest lacks $m"
    done
}
risorse "$exe"
risorse "${exe%.exe}.com"
echo "resources: icon, version information, manifest in both programs"

(cd "$build" && cpack -G "ZIP;NSIS" -B "$lavoro/pacchetti" >"$lavoro/cpack.log" 2>&1) ||
    fallisci "cpack failed: $(tail -20 "$lavoro/cpack.log")"
zip=$(ls "$lavoro"/pacchetti/compattatore-*-windows-x64.zip)
installatore=$(ls "$lavoro"/pacchetti/compattatore-*-windows-x64.exe)
contenuto=$(python3 -c 'import sys, zipfile; print("\n".join(sorted(n.split("/", 1)[1] for n in zipfile.ZipFile(sys.argv[1]).namelist())))' "$zip")
[ "$(grep -v '^editors/' <<<"$contenuto")" = $'LICENSE.txt\nREADME.txt\ncompattatore.com\ncompattatore.exe\nmanual.html\nsource-format.html' ] ||
    fallisci "the zip holds: $contenuto"
# The editors' files, for Notepad++ and VS Code, as the README's "In your editor" places them.
for f in editors/notepad++/compattatore.xml editors/notepad++/compattatore_udl.xml \
    editors/notepad++/functionList_compattatore.xml editors/vscode/package.json \
    editors/vscode/extension.js editors/vscode/syntaxes/compattatore.tmLanguage.json; do
    grep -qx -- "$f" <<<"$contenuto" || fallisci "the zip lacks $f"
done
echo "zip: $(tr '\n' ' ' <<<"$contenuto")"
# What Windows opens with a double-click: text with CR LF line ends and no Markdown, pages
# that hold the manual's text and link to each other.
estratto=$(cartella estratto)
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$zip" "$estratto"
documenti=$(echo "$estratto"/compattatore-*)
for t in README.txt LICENSE.txt; do
    [ "$(grep -c $'\r$' "$documenti/$t")" = "$(wc -l <"$documenti/$t")" ] || fallisci "$t: a line without CR LF"
done
! grep -nE '```|!\[|\]\(' "$documenti/README.txt" || fallisci "README.txt holds Markdown"
grep -qF 'manual.html' "$documenti/README.txt" || fallisci "README.txt does not name the manual"
grep -qF 'compattatore compile' "$documenti/manual.html" || fallisci "manual.html lacks the commands"
grep -qF 'href="source-format.html"' "$documenti/manual.html" ||
    fallisci "manual.html does not link the source format"
! grep -qE 'man 5 compattatore|/usr/share' "$documenti/manual.html" || fallisci "manual.html names Linux's places"
grep -qF 'error 25' "$documenti/source-format.html" || fallisci "source-format.html lacks the errors"
grep -qF 'segnale' "$documenti/source-format.html" || fallisci "source-format.html lacks the records"
echo "documents: README.txt and LICENSE.txt in CR LF, manual.html and source-format.html"

# The reference: what the build's program writes.
riferimento=$(cartella riferimento)
cp "$exe" "$riferimento/compattatore.exe"
(cd "$riferimento" && wine ./compattatore.exe >/dev/null 2>&1) || fallisci "the build's program failed"

# Where the installer puts the program for this user, and the Start menu.
cartella_windows() {
    wine cmd /c echo "%$1%" | tr -d '\r'
}
unix() {
    wine winepath -u "$1" | tr -d '\r'
}
locale=$(cartella_windows LOCALAPPDATA)
dati=$(cartella_windows APPDATA)
installata=$(unix "$locale\\Programs\\compattatore")
collegamento=$(unix "$dati\\Microsoft\\Windows\\Start Menu\\Programs\\compattatore.lnk")
chiave='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\compattatore'
[ -n "$installata" ] || fallisci "no folder for $locale"
rm -rf "$installata"

wine "$installatore" /S || fallisci "the installer failed"
installati=$(ls -A "$installata" | LC_ALL=C sort | tr '\n' ' ')
[ "$installati" = "LICENSE.txt README.txt Uninstall.exe compattatore.com compattatore.exe editors manual.html source-format.html " ] ||
    fallisci "installed: $installati"
menu=$(dirname "$collegamento")
for voce in compattatore "compattatore console" "compattatore manual" "compattatore source format"; do
    [ -f "$menu/$voce.lnk" ] || fallisci "no Start-menu entry '$voce' in: $(ls "$menu")"
done
wine reg query "$chiave" >"$lavoro/chiave" 2>&1 || fallisci "no uninstall entry: $(cat "$lavoro/chiave")"
for valore in UninstallString DisplayIcon DisplayVersion Publisher EstimatedSize; do
    grep -q "$valore" "$lavoro/chiave" || fallisci "the uninstall entry lacks $valore: $(cat "$lavoro/chiave")"
done
grep -q 'DisplayIcon.*compattatore\.exe,0' "$lavoro/chiave" || fallisci "the entry's icon: $(cat "$lavoro/chiave")"
grep -q 'DisplayVersion.*1\.0\.0' "$lavoro/chiave" || fallisci "the entry's version: $(cat "$lavoro/chiave")"
associazione='HKCU\Software\Classes\compattatore.scenario\shell\open\command'
wine reg query "$associazione" 2>&1 | grep -q 'compattatore.exe' ||
    fallisci "no .sim association: $(wine reg query "$associazione" 2>&1)"
echo "installed for the user: $installati"

(cd "$installata" && wine ./compattatore.exe >"$lavoro/installato.out" 2>&1) ||
    fallisci "the installed program failed: $(cat "$lavoro/installato.out")"
impronte "$installata" | grep -v -e '^LICENSE.txt ' -e '^README.txt ' -e '^Uninstall.exe ' \
    -e '^manual.html ' -e '^source-format.html ' >"$lavoro/scritti"
impronte "$riferimento" | cmp -s - "$lavoro/scritti" || fallisci "the installed program wrote other files"

# While a copy runs (here one waiting for its standard input), the uninstaller fails and
# removes nothing. Run in place (_?=), it is the process whose status comes back.
# The copy holds the lock of its output folder while it waits: a second run there that may
# not wait says so once the copy runs.
mkfifo "$lavoro/ingresso"
chmod 0666 "$lavoro/ingresso"
occupata=$(wine winepath -w "$(cartella occupata)" | tr -d '\r')
(wine "$installata/compattatore.exe" compile - "$lavoro/X_1-.txt" --name X \
    --output "$occupata" <"$lavoro/ingresso" >/dev/null 2>&1) &
pid_copia=$!
exec 8>"$lavoro/ingresso"
# Nothing else started meanwhile (Wine's server among them) may hold the FIFO's writing end,
# or the copy would never see the end of its input.
in_corso() {
    wine "$exe" compile - "$lavoro/X_1-.txt" --name X --output "$occupata" --no-wait \
        </dev/null 8>&- 2>&1 | grep -q 'another run is working'
}
aspetta 120 in_corso || fallisci "the running copy did not start"
dove=$(wine winepath -w "$installata" 8>&- | tr -d '\r')
wine "$installata/Uninstall.exe" /S "_?=$dove" 8>&-
stato=$?
exec 8>&-
wait "$pid_copia"
[ "$stato" != 0 ] || fallisci "the uninstaller reported success while compattatore ran"
[ -e "$installata/compattatore.exe" ] && [ -e "$installata/Uninstall.exe" ] ||
    fallisci "the uninstaller removed files while compattatore ran: $(ls -A "$installata")"
wine reg query "$chiave" >/dev/null 2>&1 || fallisci "the uninstall entry went while compattatore ran"
echo "uninstalling while compattatore runs: status $stato, nothing removed"

# The uninstaller copies itself away and carries on from there; it is done when it is gone.
wine "$installata/Uninstall.exe" /S || fallisci "the uninstaller failed"
disinstallato() { [ ! -e "$installata/Uninstall.exe" ] && [ ! -e "$installata/compattatore.exe" ]; }
aspetta 120 disinstallato || fallisci "not uninstalled: $(ls -A "$installata")"
sleep 1
rimasti=$(ls -A "$installata" | LC_ALL=C sort)
[ "$rimasti" = "$(cut -d' ' -f1 "$lavoro/scritti")" ] || fallisci "left after uninstalling: $rimasti"
[ ! -e "$collegamento" ] || fallisci "the Start-menu entry is still there"
! wine reg query "$chiave" >/dev/null 2>&1 || fallisci "the uninstall entry is still there"
for voce in "compattatore console" "compattatore manual" "compattatore source format"; do
    [ ! -e "$menu/$voce.lnk" ] || fallisci "the Start-menu entry '$voce' is still there"
done
! wine reg query 'HKCU\Software\Classes\compattatore.scenario' >/dev/null 2>&1 ||
    fallisci "the .sim association is still there"
echo "uninstalled: the run's $(wc -l <<<"$rimasti") files stay"
rm -rf "$installata"
echo "ok"
