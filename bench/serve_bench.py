#!/usr/bin/env python3
"""Measures serve's loop: from the moment a source is saved (a temporary renamed over the
train file, as editors do) to the moment the page in headless Chromium has drawn the new
result, for the built-in scenario and the maximal one; and the server's processor time while
nothing is saved.

The page stamps each result with the system's clock when its drawing is done (`drawn`: the
canvases and panels updated) and once the frame after it has run (`painted`); the save is
stamped with the same clock just before the rename.

    serve_bench.py PROGRAM [RUNS]      (default 10 runs; medians and fastest printed)
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

qui = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(qui, "..", "tests", "tools", "vista"))
import cdp  # noqa: E402


def riga(nome, valori, unita="ms"):
    print("| %s | %.1f %s | %.1f %s |" % (nome, statistics.median(valori), unita, min(valori), unita))


def tempo_cpu(pid):
    """The process's processor time so far, in seconds (Linux)."""
    with open("/proc/%d/stat" % pid) as f:
        campi = f.read().rsplit(")", 1)[1].split()
    return (int(campi[11]) + int(campi[12])) / os.sysconf("SC_CLK_TCK")


def misura(program, b, nome, linea, treno, vecchio, nuovo, runs):
    server, indirizzo = cdp.avvia_serve(program, linea, treno)
    try:
        b.open(indirizzo)
        b.wait_for("document.documentElement.dataset.pronto === '1' && window.servizio", timeout=60)
        with open(treno, "rb") as f:
            testi = [f.read()]
        assert vecchio in testi[0], vecchio
        testi.append(testi[0].replace(vecchio, nuovo, 1))
        disegnato, dipinto = [], []
        for i in range(runs):
            v = b.evaluate("window.servizio.versione")
            time.sleep(0.3)
            with open(treno + ".tmp", "wb") as f:
                f.write(testi[(i + 1) % 2])
            t = time.time() * 1000
            os.replace(treno + ".tmp", treno)
            b.wait_for("window.servizio.versione === %d && window.servizio.dipinto !== null" % (v + 1),
                       timeout=60)
            s = b.evaluate("window.servizio")
            disegnato.append(s["disegnato"] - t)
            dipinto.append(s["dipinto"] - t)
        time.sleep(1)
        c0, t0 = tempo_cpu(server.pid), time.time()
        time.sleep(10)
        cpu = (tempo_cpu(server.pid) - c0) / (time.time() - t0) * 100
        riga("%s: save to page drawn" % nome, disegnato)
        riga("%s: save to the frame after the drawing" % nome, dipinto)
        print("| %s: serve's processor time between saves, over 10 s | %.2f %% of a core | |" % (nome, cpu))
    finally:
        server.terminate()
        server.wait()


def main():
    program = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    work = tempfile.mkdtemp(prefix="serve-bench-")
    try:
        subprocess.run([program, "sources", work], check=True)
        subprocess.run([sys.executable, os.path.join(qui, "genera_massimo.py"), work], check=True)
        print("| Measure | Median | Fastest |")
        print("|---|---:|---:|")
        with cdp.Browser() as b:
            misura(program, b, "built-in scenario",
                   os.path.join(work, "VALCRESTINA_TORVE_linea.txt"),
                   os.path.join(work, "VALCRESTINA_TORVE_325-.txt"),
                   b"segnale,   12800,", b"segnale,   12900,", runs)
            misura(program, b, "maximal scenario (1000 km)",
                   os.path.join(work, "MASSIMO_linea.txt"), os.path.join(work, "MASSIMO_9999-.txt"),
                   b"aderenza,   1000,    81\r\n", b"aderenza,   1000,    82\r\n", runs)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
