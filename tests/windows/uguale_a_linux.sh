#!/usr/bin/env bash
# The Windows program under Wine gives the same bytes as the Linux program: the no-argument
# run (the six files, the terminal's output, the status), `sources`, and `compile` of the
# built-in sources and of a few scenarios of the fuzz corpus (the binary files, the JSON report,
# the messages, the status), then `dump` and `plot` of what was compiled.
# Usage: uguale_a_linux.sh COMPATTATORE.EXE LINUX_COMPATTATORE CORPUS_DIR
source "$(dirname "$0")/../wine_comune.sh"
exe=$(realpath "$1")
linux=$(realpath -m "$2")
corpus=$(realpath "$3")
richiedi python3 sha256sum
if [ ! -x "$linux" ]; then
    echo "skipped: no Linux program at $linux to compare with (build the default preset first)"
    exit 77
fi

# The Linux program's messages ($1) as the Windows program sends them to a file ($2 holds
# those): every valid UTF-8 sequence read as UTF-8 and every other byte as Windows-1252, in a
# console code page ('?' for a character it lacks), each line end CR LF. Prints the form in
# the code page that gives $2 exactly (the first tried when none does) and fails when none
# does.
come_su_windows() {
    python3 - "$1" "$2" <<'PY'
import re, sys
linux, windows = (open(f, "rb").read() for f in sys.argv[1:3])
testo = "".join(m.group(1).decode() if m.group(1) else m.group(2).decode("cp1252", "replace")
                for m in re.finditer(rb"([\x00-\x7f]|[\xc2-\xdf][\x80-\xbf]|"
                                     rb"[\xe0-\xef][\x80-\xbf]{2}|[\xf0-\xf4][\x80-\xbf]{3})|(.)",
                                     linux, re.S))
testo = re.sub(r"\r?\n", "\r\n", testo)
forme = [testo.encode(p, "replace") for p in ("cp437", "cp850", "cp852", "cp1252", "utf-8")]
sys.stdout.buffer.write(next((f for f in forme if f == windows), forme[0]))
sys.exit(0 if windows in forme else 1)
PY
}

# Runs the same command line with each program, each in a directory of its own (the
# no-argument run writes beside the program), and compares status, output and files.
# $1 names the case, $2 is a function that fills each directory first (or -); the rest is the
# command line after the program, run from the case's directory.
confronta() {
    local caso=$1 prepara=$2
    shift 2
    local l w
    l=$(cartella "$caso.linux")
    w=$(cartella "$caso.windows")
    cp "$linux" "$l/compattatore"
    cp "$exe" "$w/compattatore.exe"
    if [ "$prepara" != - ]; then
        "$prepara" "$l"
        "$prepara" "$w"
    fi
    local stato_l stato_w
    (cd "$l" && env -u DISPLAY -u WAYLAND_DISPLAY ./compattatore "$@" >"$lavoro/$caso.l.out" 2>"$lavoro/$caso.l.err")
    stato_l=$?
    (cd "$w" && wine ./compattatore.exe "$@" >"$lavoro/$caso.w.out" 2>"$lavoro/$caso.w.err")
    stato_w=$?
    [ "$stato_w" = "$stato_l" ] || fallisci "$caso: status $stato_w under Wine, $stato_l on Linux:" \
        "$(cat "$lavoro/$caso.w.err")"
    cmp -s "$lavoro/$caso.l.out" "$lavoro/$caso.w.out" || fallisci "$caso: standard output differs:" \
        "$(diff "$lavoro/$caso.l.out" "$lavoro/$caso.w.out" | head -20)"
    # Messages sent to a file are in the console's code page with CR LF on Windows.
    come_su_windows "$lavoro/$caso.l.err" "$lavoro/$caso.w.err" >"$lavoro/$caso.lw.err" ||
        fallisci "$caso: standard error differs:" \
            "$(diff "$lavoro/$caso.lw.err" "$lavoro/$caso.w.err" | head -20)"
    local dl dw
    dl=$(cd "$l" && find . -type f ! -name compattatore | LC_ALL=C sort | xargs -r sha256sum)
    dw=$(cd "$w" && find . -type f ! -name compattatore.exe | LC_ALL=C sort | xargs -r sha256sum)
    [ -n "$dl" ] || fallisci "$caso: the Linux run left no file"
    [ "$dl" = "$dw" ] || fallisci "$caso: the files differ:"$'\n'"$(diff <(echo "$dl") <(echo "$dw"))"
    echo "$caso: the same ($(wc -l <<<"$dl") files, status $stato_l)"
}

confronta predefinito -
confronta sorgenti - sources cartella

# The built-in sources compiled, with a report; then the two readers of the compiled files.
sorgenti() {
    "$linux" sources "$1/s" >/dev/null
}
compilati() {
    sorgenti "$1"
    (cd "$1" && "$linux" compile s/VALCRESTINA_TORVE_linea.txt s/VALCRESTINA_TORVE_325-.txt >/dev/null)
}
confronta compila sorgenti compile s/VALCRESTINA_TORVE_linea.txt s/VALCRESTINA_TORVE_325-.txt \
    --output uscita --report uscita/rapporto.json
confronta dump_sim compilati dump s/VALCRESTINA_TORVE_325.sim
confronta dump_dat compilati dump s/VALCRESTINA_TORVE_325.dat
confronta dump_tracciato compilati dump s/VALCRESTINA_TORVE_linea.dat
confronta plot compilati plot s/VALCRESTINA_TORVE_325.sim --output disegno.svg

# Scenarios of the fuzz corpus: each holds a line file and a train file, split at the first
# NUL byte; some have errors in them, which both programs report alike.
dividi_seme() {
    python3 -c '
import sys
linea, _, treno = open(sys.argv[1], "rb").read().partition(b"\0")
open(sys.argv[2] + "/Prova_linea.txt", "wb").write(linea)
open(sys.argv[2] + "/Prova_7-.txt", "wb").write(treno)
' "$seme" "$1"
}
# A few of them, each showing something else: the full track plan, a long line, the edges
# of the ranges, many boards, sources in capitals, a line file without its general part.
for nome in predefinito_tracciato lungo_tracciato bordi_tracciato molti_cartelli maiuscole \
    senza_generale; do
    seme=$corpus/$nome
    [ -f "$seme" ] || fallisci "no scenario $seme"
    confronta "seme_$(basename "$seme")" dividi_seme compile Prova_linea.txt Prova_7-.txt \
        --report rapporto.json
done
echo "ok"
