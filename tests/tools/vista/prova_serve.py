#!/usr/bin/env python3
"""serve's page in headless Chromium: a signal moved in the train file shows in the kept
cell's panel without a reload, the stretch in view and the kept cell staying; a broken field
dims the drawing and lists the error with its file, line and column; a click on an error
with a place on the route goes there and keeps its cell; the fix empties the list; Ctrl-C ends the server with status 130.

    prova_serve.py PROGRAM      exit 0 passed, 1 failed, 77 no browser (skipped)
"""

import json
import os
import signal
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402

LINEA = "VALCRESTINA_TORVE_linea.txt"
TRENO = "VALCRESTINA_TORVE_325-.txt"
SEGNALE = "segnale,   12800,"
CELLA = 257  # the signal at 12800 m


def main():
    program = os.path.abspath(sys.argv[1])
    if cdp.senza_browser():
        return 77
    return cdp.in_cartella("prova-serve-", lambda work: prova(program, work))


def salva(percorso, testo):
    """As most editors save: a temporary renamed over the file."""
    with open(percorso + ".tmp", "wb") as f:
        f.write(testo)
    os.replace(percorso + ".tmp", percorso)


def prova(program, work):
    subprocess.run([program, "sources", work], check=True)
    treno = os.path.join(work, TRENO)
    with open(treno, "rb") as f:
        buono = f.read()
    verifica = cdp.Verifiche()
    server, indirizzo = cdp.avvia_serve(program, os.path.join(work, LINEA),
                                         os.path.join(work, TRENO))
    try:
        verifica(indirizzo is not None and indirizzo.startswith("http://127.0.0.1:"),
                 "the address is printed: %s" % indirizzo)
        with cdp.Browser() as b:
            b.open(indirizzo)
            b.wait_for("document.documentElement.dataset.pronto === '1' && window.servizio")
            versione = b.evaluate("window.servizio.versione")
            b.evaluate("window.segnoDellaPagina = 1; vista.cella(%d); 0" % CELLA)
            b.wait_for("document.getElementById('cella').dataset.cella === '%d'" % CELLA)
            prima = json.loads(b.evaluate("document.getElementById('cella-json').textContent"))
            stato_prima = b.evaluate("vista.stato()")
            verifica(prima["codice"] == 1, "the kept cell holds the signal: %s" % prima)

            def attendi_versione(v):
                b.wait_for("window.servizio && window.servizio.versione === %d" % v)

            # The signal moves two cells on.
            salva(treno, buono.replace(SEGNALE.encode(), b"segnale,   12900,"))
            attendi_versione(versione + 1)
            dopo = json.loads(b.evaluate("document.getElementById('cella-json').textContent"))
            stato_dopo = b.evaluate("vista.stato()")
            verifica(b.evaluate("window.segnoDellaPagina") == 1, "the page was not reloaded")
            verifica(dopo["codice"] != 1, "the kept cell no longer holds the signal: %s" % dopo)
            verifica(stato_dopo["scelta"] == CELLA, "the cell stays kept")
            verifica(abs(stato_dopo["da"] - stato_prima["da"]) < 1e-6 and
                     abs(stato_dopo["a"] - stato_prima["a"]) < 1e-6, "the stretch in view stays")
            b.evaluate("vista.cella(%d); 0" % (CELLA + 2))
            spostato = json.loads(b.evaluate("document.getElementById('cella-json').textContent"))
            verifica(spostato["codice"] == 1, "the signal is in its new cell: %s" % spostato)

            # A broken field: the drawing stays, dimmed, under the error.
            rotto = buono.replace(SEGNALE.encode(), b"segnale,   12x00,")
            salva(treno, rotto)
            attendi_versione(versione + 2)
            riga = rotto[:rotto.index(b"12x00")].count(b"\n") + 1
            messaggi = b.evaluate("document.getElementById('messaggi').hidden ? '' : "
                                  "document.querySelector('#messaggi ul').textContent")
            verifica((treno + ":%d:12: error 25: " % riga) in messaggi,
                     "the error is listed with its place: %s" % messaggi)
            verifica(b.evaluate("document.body.classList.contains('superata')"),
                     "the last good drawing is dimmed")
            # The route is still drawn (zoomed in, the map keeps only points a few pixels apart).
            verifica(b.evaluate("vista.stato().disegnati.mappa.percorso") > 0,
                     "the last good drawing stays")

            # Two signals in one cell: the error has a place on the route, and a click on it
            # goes there.
            salva(treno, buono.replace(b"segnale,   17400,", SEGNALE.encode()))
            attendi_versione(versione + 3)
            verifica(b.evaluate("document.querySelectorAll('#messaggi li.va').length") == 1,
                     "one message with a place on the route: %s" %
                     b.evaluate("document.querySelector('#messaggi ul').textContent"))
            b.evaluate("document.querySelector('#messaggi li.va').click(); 0")
            verifica(b.evaluate("vista.stato().scelta") == CELLA,
                     "the click keeps the error's cell: %s" % b.evaluate("vista.stato().scelta"))
            verifica(b.evaluate("document.body.classList.contains('superata')"),
                     "the last good drawing is dimmed")

            # The fix empties the list.
            salva(treno, buono)
            attendi_versione(versione + 4)
            verifica(b.evaluate("document.getElementById('messaggi').hidden && "
                                "document.querySelectorAll('#messaggi li').length === 0"),
                     "the list of messages is empty")
            verifica(not b.evaluate("document.body.classList.contains('superata')"),
                     "the drawing is no longer dimmed")
            verifica(b.evaluate("window.segnoDellaPagina") == 1, "still the same page")
            verifica(not b.errors(), "no script error: %s" % b.errors())
    finally:
        server.send_signal(signal.SIGINT)
        try:
            stato = server.wait(timeout=20)
        except subprocess.TimeoutExpired:
            server.kill()
            stato = None
    verifica(stato == 130, "Ctrl-C ends serve with status 130 (%s)" % stato)
    verifica(sorted(n for n in os.listdir(work) if n.startswith(".") or n.endswith(".tmp")) == [],
             "no temporary is left: %s" % os.listdir(work))
    return verifica.esito()


if __name__ == "__main__":
    sys.exit(main())
