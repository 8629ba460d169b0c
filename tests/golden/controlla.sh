#!/usr/bin/env bash
# The program's output held to the reference kept beside this script: the six files of the
# no-argument run (their SHA-256 in predefinito.sha256, and the three documents byte for byte
# as the .txt files here) and the three files of the maximal scenario's compile (their SHA-256
# in massimo.sha256). The Linux program and the Windows one under Wine meet the same
# reference, so a change that alters the output on both systems alike is caught as well.
# Usage: controlla.sh PROGRAM GENERATOR           check; a PROGRAM.exe runs under Wine
#        controlla.sh --update PROGRAM GENERATOR  rewrite the reference from PROGRAM's output
# GENERATOR is bench/genera_massimo.py, which writes the maximal scenario's sources.
qui=$(cd "$(dirname "$0")" && pwd)
aggiorna=0
if [ "${1:-}" = --update ]; then
    aggiorna=1
    shift
fi
programma=$(realpath "$1")
generatore=$(realpath "$2")
case "$programma" in
    *.exe)
        source "$qui/../wine_comune.sh"
        esegui() { wine "$@"; }
        ;;
    *)
        source "$qui/../gui/xvfb_comune.sh"
        cartella() {
            mkdir -p "$lavoro/$1"
            echo "$lavoro/$1"
        }
        esegui() { env -u DISPLAY -u WAYLAND_DISPLAY "$@"; }
        ;;
esac
richiedi python3 sha256sum cmp

# "SHA-256  NAME" of every file in a directory but the program, sorted by name.
impronte_di() {
    (cd "$1" && find . -maxdepth 1 -type f ! -name "$(basename "$programma")" -printf '%f\n' |
        LC_ALL=C sort | xargs -r sha256sum)
}

# $1 the reference file, $2 what was found; tells every difference.
confronta_impronte() {
    if [ "$aggiorna" = 1 ]; then
        printf '%s\n' "$2" >"$qui/$1"
        return
    fi
    [ "$2" = "$(cat "$qui/$1")" ] || fallisci "the files differ from $1 (tests/golden):" \
        $'\n'"$(diff "$qui/$1" <(printf '%s\n' "$2"))"
}

# The no-argument run, beside the program.
d=$(cartella predefinito)
cp "$programma" "$d/"
(cd "$d" && esegui "./$(basename "$programma")" </dev/null >"$lavoro/predefinito.out" 2>&1) ||
    fallisci "the no-argument run ended with status $?: $(cat "$lavoro/predefinito.out")"
trovate=$(impronte_di "$d")
[ "$(wc -l <<<"$trovate")" = 6 ] || fallisci "the no-argument run left other than six files:" \
    $'\n'"$trovate"
confronta_impronte predefinito.sha256 "$trovate"
for documento in VALCRESTINA_TORVE_325_note.txt VALCRESTINA_TORVE_325_rallentamenti.txt \
    VALCRESTINA_TORVE_325_scheda_treno.txt; do
    if [ "$aggiorna" = 1 ]; then
        cp "$d/$documento" "$qui/$documento"
    else
        cmp "$qui/$documento" "$d/$documento" >&2 ||
            fallisci "$documento differs from its reference (tests/golden)"
    fi
done

# The maximal scenario compiled.
m=$(cartella massimo)
python3 "$generatore" "$m" || fallisci "the maximal scenario was not generated"
cp "$programma" "$m/"
(cd "$m" && esegui "./$(basename "$programma")" compile MASSIMO_linea.txt MASSIMO_9999-.txt \
    </dev/null >"$lavoro/massimo.out" 2>&1) ||
    fallisci "the maximal compile ended with status $?: $(cat "$lavoro/massimo.out")"
trovate=$(impronte_di "$m" | grep -v -e ' MASSIMO_linea.txt$' -e ' MASSIMO_9999-.txt$')
confronta_impronte massimo.sha256 "$trovate"
if [ "$aggiorna" = 1 ]; then
    echo "reference rewritten in $qui: review it with git diff"
else
    echo "ok: the six files of the no-argument run and the three of the maximal compile"
fi
