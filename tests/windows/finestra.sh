#!/usr/bin/env bash
# The Windows program under Wine on a desktop (a private Xvfb): the no-argument run shows the
# waiting window, 280 x 179 with "Attendere" drawn inside the label's box, in the middle of
# the screen, painted before the work starts and removed at the end, and writes the same files
# as the run on a terminal. The fatal error is a modal box with the exact text and one OK
# button; the program waits for it and ends with status 3 once OK is pressed. A file held open
# by another program gives a box that names it and says to close that program. Files dropped
# on the program: two sources are compiled with a box that lists the files written, or the
# errors and where they are explained; a .sim opens in the browser; anything else gets a box
# that says what the program takes.
# With COMPATTATORE_FOTOGRAFIE=DIR it also leaves there, as PNG pictures, the screen with the
# waiting window and each box (the README's pictures in docs/windows/ come from there).
# Usage: finestra.sh COMPATTATORE.EXE PROVA_ERRORE.EXE LEGGI_BOX.EXE BLOCCA_FILE.EXE
source "$(dirname "$0")/../wine_comune.sh"
exe=$(realpath "$1")
prova=$(realpath "$2")
leggi_box=$(realpath "$3")
blocca=$(realpath "$4")
richiedi Xvfb xdotool xwd convert sha256sum
avvia_xvfb
# The session on this display ends with the test, before the display does.
trap '"$wine_sh" --stop; pulisci' EXIT
sul_desktop() {
    env DISPLAY="$display" "$wine_sh" "$@"
}
# A picture of window $1 (or of the screen, "root") as $2.png, when pictures are asked for.
foto=${COMPATTATORE_FOTOGRAFIE:-}
fotografia() {
    [ -n "$foto" ] || return 0
    mkdir -p "$foto"
    if [ "$1" = root ]; then x xwd -silent -root -out "$lavoro/foto.xwd"; else fotografa "$1" "$lavoro/foto.xwd"; fi &&
        convert "xwd:$lavoro/foto.xwd" -strip "$foto/$2.png" || fallisci "picture $2 failed"
}

# The terminal's run, for the files.
terminale=$(cartella terminale)
cp "$exe" "$terminale/compattatore.exe"
(cd "$terminale" && wine ./compattatore.exe >"$lavoro/terminale.out" 2>&1) ||
    fallisci "terminal run: $(cat "$lavoro/terminale.out")"

# On the desktop: the window is held, already painted, for a few seconds before the work.
# Wine's session takes the display of its first program: the one without a display ends
# first (this test runs alone), and the programs on the desktop begin a session of their own.
"$wine_sh" --stop
desktop=$(cartella desktop)
cp "$exe" "$desktop/compattatore.exe"
(cd "$desktop" && COMPATTATORE_TEST_ATTESA_MS=8000 sul_desktop ./compattatore.exe \
    >"$lavoro/desktop.out" 2>"$lavoro/desktop.err") &
pid_programma=$!
# In the middle of the screen (1024 x 768): the client area's centre, a title bar's height
# at most below it.
comparsa() { [ -n "$(finestre)" ]; }
aspetta 60 comparsa || fallisci "no window appeared"
read -r fx fy <<<"$(x xdotool getwindowgeometry --shell "$(finestre | head -1)" |
    awk -F= '$1 == "X" {x = $2} $1 == "Y" {y = $2} END {print x, y}')"
cx=$((fx + 140))
cy=$((fy + 89))
[ "$cx" -ge 500 ] && [ "$cx" -le 524 ] && [ "$cy" -ge 372 ] && [ "$cy" -le 420 ] ||
    fallisci "the waiting window is at $fx,$fy, not in the middle of the screen"
sleep 1
fotografia root attesa
controlla_finestra_attesa
[ "$stato" = 0 ] || fallisci "desktop: status $stato: $(cat "$lavoro/desktop.err")"
[ ! -s "$lavoro/desktop.out" ] || fallisci "desktop: wrote to standard output"
impronte "$terminale" | cmp -s - <(impronte "$desktop") || fallisci "desktop: other files"
echo "waiting window: 280x179, Attendere in the label, the same files"

# The fatal box: its text and its one button as the system has them, still waiting after a
# while; Return presses OK and the program ends with status 3.
sul_desktop "$prova" >"$lavoro/box.out" 2>"$lavoro/box.err" &
pid_programma=$!
letto=$(sul_desktop "$leggi_box" | tr -d '\r') || fallisci "the box was not found: $(cat "$lavoro/box.err")"
[ "$letto" = $' Errore n. 1250\nOK' ] || fallisci "the box shows '$letto'"
aspetta 30 trova_box || fallisci "the box is not on the display"
sleep 0.5
kill -0 "$pid_programma" 2>/dev/null || fallisci "the program did not wait for the box"
x xdotool windowfocus --sync "$box" key Return || fallisci "xdotool failed"
aspetta_fine "$pid_programma" 30
[ "$stato" = 3 ] || fallisci "box: status $stato instead of 3"
# Standard error sent to a file: Windows' line ends.
printf ' Errore n. 1250\r\n' | cmp -s - "$lavoro/box.err" || fallisci "box: standard error '$(cat "$lavoro/box.err")'"
[ -z "$(finestre)" ] || fallisci "a window is left after the box"
echo "fatal box: ' Errore n. 1250' and OK; status 3 once pressed"

# The program's box ($2, a name) is read as the system shows it into $letto; Return closes
# it, and the program ends with status $3.
box_letto() {
    letto=$(sul_desktop "$leggi_box" | tr -d '\r') || fallisci "$1: the box was not found: $(cat "$lavoro/$1.err")"
    aspetta 30 trova_box || fallisci "$1: the box is not on the display"
    sleep 0.5
    fotografia "$box" "box_$1"
    x xdotool windowfocus --sync "$box" key Return || fallisci "xdotool failed"
    aspetta_fine "$pid_programma" 30
    [ "$stato" = "$2" ] || fallisci "$1: status $stato instead of $2: $(cat "$lavoro/$1.err")"
}
nel_box() {
    grep -qF -- "$2" <<<"$letto" || fallisci "$1: the box lacks '$2': $letto"
}

# The simulator holds the cells file open: the box names the file and says to close the
# program that holds it, with the system's error icon, and no console advice.
in_uso=$(cartella in_uso)
cp "$exe" "$in_uso/compattatore.exe"
(cd "$in_uso" && wine ./compattatore.exe >/dev/null 2>&1) || fallisci "in use: the first run failed"
chmod 0666 "$in_uso"/VALCRESTINA_TORVE_*
blocca "$in_uso/VALCRESTINA_TORVE_325.dat"
(cd "$in_uso" && sul_desktop ./compattatore.exe >"$lavoro/in_uso.out" 2>"$lavoro/in_uso.err") &
pid_programma=$!
box_letto in_uso 4
libera
nel_box in_uso "VALCRESTINA_TORVE_325.dat is open in another program"
nel_box in_uso "Close that program, then start compattatore again"
! grep -qF "compattatore run DIR" <<<"$letto" || fallisci "in use: console advice in the box: $letto"
echo "file in use: the box names the file and says to close the program that holds it"

# Two sources dropped on the program, in either order: compiled beside them, and a box that
# lists the files written.
aperti=$(cartella aperti)
(cd "$aperti" && wine "$exe" sources . >/dev/null 2>&1) || fallisci "sources"
chmod 0666 "$aperti"/*
linea=$(percorso_windows "$aperti/VALCRESTINA_TORVE_linea.txt")
treno=$(percorso_windows "$aperti/VALCRESTINA_TORVE_325-.txt")
sul_desktop "$exe" "$treno" "$linea" >"$lavoro/aperti.out" 2>"$lavoro/aperti.err" &
pid_programma=$!
box_letto aperti 0
nel_box aperti "Compiled the scenario VALCRESTINA_TORVE, train 325."
for f in VALCRESTINA_TORVE_linea.dat VALCRESTINA_TORVE_325.sim VALCRESTINA_TORVE_325.dat; do
    nel_box aperti "$f"
    [ -s "$aperti/$f" ] || fallisci "dropped sources: no $f in: $(ls "$aperti")"
done
echo "two sources dropped: compiled, the box lists the three files"

# A source with an error: nothing written, the box gives the error with its place and where
# the errors are explained.
errati=$(cartella errati)
cp "$aperti"/*.txt "$errati"/
sed -i -E 's/^(segnale, +)3400,/\134z0,/' "$errati/VALCRESTINA_TORVE_325-.txt"
chmod 0666 "$errati"/*
sul_desktop "$exe" "$(percorso_windows "$errati/VALCRESTINA_TORVE_linea.txt")" \
    "$(percorso_windows "$errati/VALCRESTINA_TORVE_325-.txt")" >"$lavoro/errati.out" 2>"$lavoro/errati.err" &
pid_programma=$!
box_letto errati 1
nel_box errati "The scenario's sources have errors, so no file was written."
nel_box errati "error 25"
nel_box errati "34z0"
nel_box errati "source-format.html"
[ -z "$(ls "$errati" | grep -v '\.txt$')" ] || fallisci "sources with an error: written $(ls "$errati")"
echo "dropped sources with an error: the box gives it and writes nothing"

# A .sim dropped: its page beside it, handed to the browser (a stand-in for xdg-open, which
# Wine's browser bridge calls).
mkdir -p "$lavoro/bin"
printf '#!/bin/sh\nprintf "%%s\\n" "$@" >>%s/browser.log\n' "$lavoro" >"$lavoro/bin/xdg-open"
chmod 0755 "$lavoro/bin" "$lavoro/bin/xdg-open"
touch "$lavoro/browser.log"
chmod 0666 "$lavoro/browser.log"
PATH="$lavoro/bin:$PATH" sul_desktop "$exe" "$(percorso_windows "$aperti/VALCRESTINA_TORVE_325.sim")" \
    >"$lavoro/sim.out" 2>"$lavoro/sim.err"
stato=$?
[ "$stato" = 0 ] || fallisci "dropped .sim: status $stato: $(cat "$lavoro/sim.err")"
[ -s "$aperti/VALCRESTINA_TORVE_325.html" ] || fallisci "dropped .sim: no page beside it"
nel_browser() { grep -q 'VALCRESTINA_TORVE_325\.html' "$lavoro/browser.log"; }
aspetta 30 nel_browser || fallisci "dropped .sim: the browser got: $(cat "$lavoro/browser.log")"
echo "dropped .sim: $(head -1 "$lavoro/browser.log")"

# Anything else: a box that says what the program takes.
sul_desktop "$exe" "$linea" >"$lavoro/altro.out" 2>"$lavoro/altro.err" &
pid_programma=$!
box_letto altro 2
nel_box altro "compattatore cannot open VALCRESTINA_TORVE_linea.txt."
nel_box altro "NAME_linea.txt and NAME_NUMBER-.txt"
echo "a file the program does not take: the box says what it takes"
echo "ok"
