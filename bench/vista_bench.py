#!/usr/bin/env python3
"""Processor time per frame of the view's page in headless Chromium (no GPU: every pixel is
drawn in software), on the built-in scenario and the maximal one (1000 km), at device pixel
ratios 1 and 2.

For each zoom (the whole route, 10 km, 1 km, a few cells in view) and each way of moving
(hover, drag, wheel, keys) the driver sends one input event, waits for the page to draw and
show the next frame, and reads the processor time the browser's renderer and GPU processes
used meanwhile, thread by thread, from /proc/PID/task/TID/schedstat (nanoseconds). On a
shared machine this does not count the time spent waiting for a processor, as a wall clock
would. Also measured: the first complete frame of the maximal scenario in a fresh browser
(the page's own clock from the start of its navigation, and the processor time used).

    vista_bench.py PROGRAM [--runs 5] [--events 40] [--only massimo] [--dpr 1,2]

Prints one table row per case: median, 95th percentile and the share of frames over
16.7 ms, over every frame of every run.
"""

import argparse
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

ZOOM = [("whole route", None), ("10 km", 10000), ("1 km", 1000), ("cells (250 m)", 250)]
MODI = ["hover", "drag", "wheel", "keys"]


def processi_del_browser(radice):
    """The renderer and GPU processes under the browser's process `radice`."""
    figli = {}
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % pid) as f:
                campi = f.read().rsplit(")", 1)[1].split()
            figli.setdefault(int(campi[1]), []).append(int(pid))
        except OSError:
            continue
    tutti, coda = [], [radice]
    while coda:
        p = coda.pop()
        tutti.append(p)
        coda.extend(figli.get(p, []))
    scelti = []
    for p in tutti:
        try:
            with open("/proc/%d/cmdline" % p, "rb") as f:
                riga = f.read()
        except OSError:
            continue
        if b"--type=renderer" in riga or b"--type=gpu-process" in riga:
            scelti.append(p)
    return scelti


def tempo_processore(pids):
    """Nanoseconds on a processor of every thread of the processes."""
    totale = 0
    for p in pids:
        try:
            compiti = os.listdir("/proc/%d/task" % p)
        except OSError:
            continue
        for t in compiti:
            try:
                with open("/proc/%d/task/%s/schedstat" % (p, t)) as f:
                    totale += int(f.read().split()[0])
            except (OSError, ValueError, IndexError):
                continue
    return totale


def percentile(valori, q):
    v = sorted(valori)
    k = max(0, min(len(v) - 1, int(round(q / 100 * (len(v) - 1)))))
    return v[k]


FRAME = "new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r(1))))"


def imposta_vista(b, larghezza):
    if larghezza is None:
        b.evaluate("vista.vai(-1e12, 1e12)")
    else:
        b.evaluate("(() => { const s = vista.stato(), c = s.celle * 25; vista.vai(c - %f, c + %f); })()"
                   % (larghezza / 2, larghezza / 2))
    b.evaluate(FRAME)


def misura(b, pids, modo, larghezza, eventi):
    """Processor time of each of `eventi` frames, in milliseconds."""
    imposta_vista(b, larghezza)
    r = b.evaluate("(() => { const r = document.getElementById('profili').getBoundingClientRect();"
                   " return [r.left, r.top, r.width, r.height]; })()")
    x0, y0, w, h = r
    y = y0 + 40
    tempi = []
    if modo == "drag":
        b.call("Input.dispatchMouseEvent", type="mouseMoved", x=x0 + w / 2, y=y)
        b.call("Input.dispatchMouseEvent", type="mousePressed", x=x0 + w / 2, y=y, button="left",
               buttons=1, clickCount=1)
        b.evaluate(FRAME)
    for k in range(eventi):
        prima = tempo_processore(pids)
        if modo == "hover":
            x = x0 + 80 + (k * 37) % max(1, int(w - 120))
            b.call("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y)
        elif modo == "drag":
            # Back and forth, 6 pixels a frame.
            x = x0 + w / 2 + 6 * (1 + (k % 20 if k % 20 < 10 else 20 - k % 20))
            b.call("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y, button="left", buttons=1)
        elif modo == "wheel":
            b.call("Input.dispatchMouseEvent", type="mouseWheel", x=x0 + w / 2, y=y, deltaX=0,
                   deltaY=-120 if k % 2 == 0 else 120)
        else:
            chiave = ("ArrowRight", 39) if k % 2 == 0 else ("ArrowLeft", 37)
            b.call("Input.dispatchKeyEvent", type="keyDown", key=chiave[0], code=chiave[0],
                   windowsVirtualKeyCode=chiave[1])
            b.call("Input.dispatchKeyEvent", type="keyUp", key=chiave[0], code=chiave[0],
                   windowsVirtualKeyCode=chiave[1])
        b.evaluate(FRAME)
        tempi.append((tempo_processore(pids) - prima) / 1e6)
    if modo == "drag":
        b.call("Input.dispatchMouseEvent", type="mouseReleased", x=x0 + w / 2, y=y, button="left",
               clickCount=1)
    return tempi


def pagine(program, work, solo):
    """The pages of the two scenarios: {name: path}."""
    risultato = {}
    if solo in (None, "predefinito"):
        cdp.scenario_predefinito(program, work)
        subprocess.run([program, "view", os.path.join(work, "VALCRESTINA_TORVE_325.sim")], check=True)
        risultato["built-in, 56 km"] = os.path.join(work, "VALCRESTINA_TORVE_325.html")
    if solo in (None, "massimo"):
        subprocess.run([sys.executable, os.path.join(qui, "genera_massimo.py"), work], check=True)
        subprocess.run([program, "compile", os.path.join(work, "MASSIMO_linea.txt"),
                        os.path.join(work, "MASSIMO_9999-.txt")], check=True,
                       stderr=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
        subprocess.run([program, "view", os.path.join(work, "MASSIMO_9999.sim")], check=True)
        risultato["maximal, 1000 km"] = os.path.join(work, "MASSIMO_9999.html")
    return risultato


def primo_frame(pagina, runs):
    """The first complete frame in a fresh browser: page clock and processor time, ms."""
    orologio, cpu = [], []
    for _ in range(runs):
        with cdp.Browser() as b:
            pids = processi_del_browser(b.proc.pid)
            b.evaluate(FRAME)
            prima = tempo_processore(pids)
            b.open("file://" + pagina)
            b.wait_for("document.documentElement.dataset.pronto === '1'", timeout=60)
            orologio.append(b.evaluate("new Promise((r) => requestAnimationFrame(() => r(performance.now())))"))
            # A new renderer may serve the page: count every one under the browser.
            pids = processi_del_browser(b.proc.pid)
            cpu.append((tempo_processore(pids) - prima) / 1e6)
    return orologio, cpu


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("program")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--events", type=int, default=40)
    ap.add_argument("--only", choices=["predefinito", "massimo"])
    ap.add_argument("--dpr", default="1,2")
    ap.add_argument("--modes", default=",".join(MODI))
    args = ap.parse_args()
    program = os.path.abspath(args.program)
    work = tempfile.mkdtemp(prefix="vista-bench-")
    try:
        elenco = pagine(program, work, args.only)
        print("| scenario | ratio | view | input | median | 95th pct | frames > 16.7 ms |")
        print("|---|---:|---|---|---:|---:|---:|")
        for nome, pagina in elenco.items():
            for dpr in [float(x) for x in args.dpr.split(",")]:
                tutti = {}
                for _ in range(args.runs):
                    with cdp.Browser() as b:
                        b.call("Emulation.setDeviceMetricsOverride", width=1600, height=1000,
                               deviceScaleFactor=dpr, mobile=False)
                        b.open("file://" + pagina)
                        b.wait_for("document.documentElement.dataset.pronto === '1'", timeout=60)
                        b.evaluate(FRAME)
                        pids = processi_del_browser(b.proc.pid)
                        for zoom, larghezza in ZOOM:
                            for modo in args.modes.split(","):
                                tutti.setdefault((zoom, modo), []).extend(
                                    misura(b, pids, modo, larghezza, args.events))
                        if b.errors():
                            print("page errors: %s" % b.errors())
                for (zoom, modo), tempi in tutti.items():
                    oltre = sum(1 for t in tempi if t > 16.7) / len(tempi) * 100
                    print("| %s | %g | %s | %s | %.1f ms | %.1f ms | %.0f %% |" % (
                        nome, dpr, zoom, modo, statistics.median(tempi), percentile(tempi, 95), oltre))
                sys.stdout.flush()
        for nome, pagina in elenco.items():
            orologio, cpu = primo_frame(pagina, args.runs)
            print("| %s | 1 | first complete frame, fresh browser (page clock) | load | %.0f ms | %.0f ms | |"
                  % (nome, statistics.median(orologio), percentile(orologio, 95)))
            print("| %s | 1 | first complete frame, fresh browser (processor) | load | %.0f ms | %.0f ms | |"
                  % (nome, statistics.median(cpu), percentile(cpu, 95)))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    t = time.time()
    main()
    print("(%.0f s)" % (time.time() - t), file=sys.stderr)
