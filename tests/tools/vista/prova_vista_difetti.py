#!/usr/bin/env python3
"""The view's page of the built-in scenario in headless Chromium, against drawings that once
went wrong: each check below names what it guards.

    prova_vista_difetti.py PROGRAM      exit 0 passed, 1 failed, 77 no browser (skipped)
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402

FRAME = "new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r(1))))"


def main():
    program = os.path.abspath(sys.argv[1])
    if cdp.senza_browser():
        return 77
    return cdp.in_cartella("prova-vista-difetti-", lambda work: prova(program, work))


def tasto(b, chiave, codice, shift=False):
    for tipo in ("keyDown", "keyUp"):
        b.call("Input.dispatchKeyEvent", type=tipo, key=chiave, code=chiave,
               windowsVirtualKeyCode=codice, modifiers=8 if shift else 0)


def cerca(b, testo):
    b.evaluate("document.getElementById('testo-cerca').value = %r;"
               " document.getElementById('cerca').requestSubmit()" % testo)
    b.evaluate(FRAME)


# Contrast of a text colour on its background, as the accessibility guidelines compute it.
CONTRASTO = """
(() => {
  const lum = (c) => {
    const m = c.match(/[0-9a-f]{2}/gi) || [];
    const v = (c.startsWith('#') ? m.map((x) => parseInt(x, 16)) : c.match(/[0-9.]+/g).slice(0, 3).map(Number))
      .map((x) => x / 255).map((x) => (x <= 0.03928 ? x / 12.92 : Math.pow((x + 0.055) / 1.055, 2.4)));
    return 0.2126 * v[0] + 0.7152 * v[1] + 0.0722 * v[2];
  };
  const rapporto = (p, q) => { const a = lum(p), b = lum(q); return (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05); };
  const sfondo = (e) => {
    for (; e; e = e.parentElement) {
      const c = getComputedStyle(e).backgroundColor;
      if (c && c !== 'rgba(0, 0, 0, 0)' && c !== 'transparent') return c;
    }
    return 'rgb(255, 255, 255)';
  };
  const bassi = [];
  for (const [t, f] of vista.coloriTesto()) if (rapporto(t, f) < 4.5) bassi.push('canvas ' + t + ' on ' + f);
  for (const e of document.querySelectorAll('body *')) {
    if (e.closest('script, style, datalist, [hidden]') || !e.getClientRects().length) continue;
    const proprio = [...e.childNodes].some((n) => n.nodeType === 3 && n.textContent.trim());
    if (!proprio) continue;
    const c = getComputedStyle(e).color, f = sfondo(e);
    if (rapporto(c, f) < 4.5) bassi.push(e.tagName + ' ' + e.textContent.trim().slice(0, 20) + ': ' + c + ' on ' + f);
  }
  return bassi;
})()"""


def prova(program, work):
    cdp.scenario_predefinito(program, work)
    subprocess.run([program, "view", os.path.join(work, "VALCRESTINA_TORVE_325.sim")], check=True)
    pagina = "file://" + os.path.join(work, "VALCRESTINA_TORVE_325.html")
    verifica = cdp.Verifiche()
    with cdp.Browser() as b:
        b.open(pagina)
        b.wait_for("document.documentElement.dataset.pronto === '1'")
        stato = lambda: b.evaluate("vista.stato()")  # noqa: E731
        profili = "(() => { const r = document.getElementById('profili').getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; })()"

        # The address after a long drag: the browser refuses too many changes of the
        # address in a short time; the page writes it once the view settles.
        b.evaluate("vista.vai(20000, 30000)")
        b.evaluate(FRAME)
        x0, y0, w, h = b.evaluate(profili)
        x, y = x0 + w / 2, y0 + 40
        b.call("Input.dispatchMouseEvent", type="mousePressed", x=x, y=y, button="left", buttons=1, clickCount=1)
        for k in range(250):
            dx = 3 * (k % 40) if (k // 40) % 2 == 0 else 3 * (40 - k % 40)
            b.call("Input.dispatchMouseEvent", type="mouseMoved", x=x - dx, y=y, button="left", buttons=1)
            b.evaluate(FRAME)
        b.call("Input.dispatchMouseEvent", type="mouseReleased", x=x - dx, y=y, button="left", clickCount=1)
        s = stato()
        atteso = "#da=%d&a=%d" % (round(s["da"]), round(s["a"]))
        try:
            b.wait_for("location.hash === %r" % atteso, timeout=5)
            esito = True
        except TimeoutError:
            esito = False
        verifica(esito and s["da"] != 20000, "after a long drag the address is the view's: %s is %s"
                 % (atteso, b.evaluate("location.hash")))

        # The stretch in view on straight track: the dark line of the map runs between the
        # places of the view's two ends, not to the next kept points of the track plan.
        rettilineo = b.evaluate("""(() => {
            const c = JSON.parse(document.getElementById('dati').textContent).strati.curve
              .map((o) => [o.da, o.a ?? o.da]).sort((p, q) => p[0] - q[0]);
            let meglio = [0, 0];
            for (let i = 1; i < c.length; i++) if (c[i][0] - c[i - 1][1] > meglio[1] - meglio[0]) meglio = [c[i - 1][1], c[i][0]];
            return (meglio[0] + meglio[1]) / 2; })()""")
        b.evaluate("vista.vai(%f, %f)" % (rettilineo - 25, rettilineo + 25))
        b.evaluate(FRAME)
        # Pixels of the dark line's colour outside the box of the two ends (a few may be
        # the edge of a letter).
        scuri = b.evaluate("""(() => {
            const c = document.getElementById('mappa'), g = c.getContext('2d');
            const p = g.getImageData(0, 0, c.width, c.height).data;
            const s = vista.stato(), p0 = vista.suMappa(s.da), p1 = vista.suMappa(s.a);
            const e = [Math.min(p0[0], p1[0]) - 4, Math.min(p0[1], p1[1]) - 4, Math.max(p0[0], p1[0]) + 4, Math.max(p0[1], p1[1]) + 4];
            let dentro = 0, fuori = 0;
            for (let i = 0; i < p.length; i += 4) if (p[i] === 0x42 && p[i + 1] === 0x42 && p[i + 2] === 0x42) {
              const x = (i / 4) % c.width, y = Math.floor(i / 4 / c.width);
              if (x >= e[0] && x <= e[2] && y >= e[1] && y <= e[3]) dentro++; else fuori++;
            }
            return [dentro, fuori]; })()""")
        verifica(scuri[0] > 100 and scuri[1] < 30,
                 "on straight track the map darkens only the 50 m in view: %d pixels in, %d out" % tuple(scuri))
        b.evaluate("vista.vai(-1e9, 1e9)")
        b.evaluate(FRAME)
        s = stato()
        m0, m1 = s["disegnati"]["mappa"]["inVista"]
        verifica(m0 >= s["da"] and m1 <= s["a"], "at the whole view the dark stretch is the view: %s" % [m0, m1])

        # Past the data: the cells after the last one that holds anything are no data, not a
        # gradient of -100 per mille.
        d = s["disegnati"]["profili"]
        verifica(s["ultimaDati"] < s["celle"] - 1 and d["gradient_scala"][0] > -100 and "senzaDati" in d,
                 "the empty cells at the end are no data, the gradient's scale is %s" % d["gradient_scala"])

        # Every label of the lanes inside the picture, every lane's name inside the margin.
        for vista_ in ("-1e9, 1e9", "20000, 30000", "22000, 23000"):
            b.evaluate("vista.vai(%s)" % vista_)
            b.evaluate(FRAME)
            fuori = b.evaluate("""(() => {
                const d = vista.stato().disegnati.profili, w = document.getElementById('profili').clientWidth;
                const g = document.createElement('canvas').getContext('2d'); g.font = '11px sans-serif';
                const nomi = ['stations', 'signals', 'slowdowns', 'speed', 'indication', 'mountains', 'curves', 'marks'];
                return d.etichette.filter((e) => e[0] < d.margine || e[1] > w - 14).map(String)
                  .concat(nomi.filter((n) => g.measureText(n).width + 4 > d.margine)); })()""")
            verifica(fuori == [], "no lane label or name cut at %s: %s" % (vista_, fuori))

        # Contrast of each text colour, on the page and on the canvases.
        bassi = b.evaluate(CONTRASTO)
        verifica(bassi == [], "every text colour has a contrast of 4.5:1 at least: %s" % bassi)

        # Tab reaches a timetable row, and Enter there shows its station.
        b.evaluate("document.activeElement && document.activeElement.blur()")
        raggiunta = False
        for _ in range(80):
            tasto(b, "Tab", 9)
            if b.evaluate("!!(document.activeElement && document.activeElement.closest('#orario tbody tr'))"):
                raggiunta = True
                break
        verifica(raggiunta, "Tab reaches a row of the timetable")
        if raggiunta:
            tasto(b, "Enter", 13)
            b.evaluate(FRAME)
            verifica(b.evaluate("vista.stato().scelta") >= 0, "Enter on the row shows its station")

        # A key keeps the cell under the keyboard's cursor; Escape clears the panel.
        b.call("Input.dispatchMouseEvent", type="mouseMoved", x=5, y=5)
        b.evaluate("document.getElementById('grafici').focus(); vista.vai(22575, 22625)")
        b.evaluate(FRAME)
        tasto(b, "Enter", 13)
        b.evaluate(FRAME)
        verifica(stato()["scelta"] == 453 and b.evaluate("document.getElementById('cella').dataset.cella") == "453",
                 "Enter keeps the cell in the middle of the view (453)")
        tasto(b, "Escape", 27)
        b.evaluate(FRAME)
        verifica(stato()["scelta"] == -1 and b.evaluate("document.getElementById('cella-json') === null"
                                                        " && !('cella' in document.getElementById('cella').dataset)"),
                 "Escape clears the panel")

        # The last cell can be brought into view and pointed at.
        b.evaluate("vista.vai(1e9, 1e9 + 500)")
        b.evaluate(FRAME)
        s = stato()
        ultima = s["celle"] - 1
        x = b.evaluate("vista.xDi(%d)" % ((ultima - 1) * 50 + 25))
        x0, y0, w, h = b.evaluate(profili)
        b.call("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y0 + 40)
        b.evaluate(FRAME)
        verifica(b.evaluate("document.getElementById('cella').dataset.cella") == str(ultima),
                 "the last cell (%d) is reachable" % ultima)
        b.call("Input.dispatchMouseEvent", type="mouseMoved", x=5, y=5)

        # Search by signal and by kilometre.
        cerca(b, "S 22+600")
        verifica(stato()["scelta"] == 453, "the search finds the signal S 22+600 (cell 453)")
        cerca(b, "km 30.1")
        s = stato()
        verifica(s["scelta"] == 603 and s["da"] < 30100 < s["a"], "the search finds km 30.1 (cell 603)")
        cerca(b, "41+075")
        verifica(stato()["scelta"] == 822, "the search finds 41+075 (cell 822)")

        # New data in place: the view, the layers and the kept cell stay.
        b.evaluate("vista.vai(30000, 32000)")
        b.evaluate("vista.cella(610); vista.vai(30000, 32000)")
        b.evaluate("(() => { const c = document.querySelector('input[data-strato=curve]'); c.click(); })()")
        b.evaluate(FRAME)
        prima = stato()
        b.evaluate("window.compattatoreAggiorna(JSON.parse(document.getElementById('dati').textContent))")
        b.evaluate(FRAME)
        dopo = stato()
        verifica(all(prima[k] == dopo[k] for k in ("da", "a", "scelta", "strati"))
                 and dopo["disegnati"]["profili"]["speed"] > 0,
                 "new data redraw in place, keeping view, layers and cell: %s" %
                 {k: (prima[k], dopo[k]) for k in ("da", "a", "scelta")})
        verifica(b.errors() == [], "no error on the page: %s" % b.errors())

    # A narrow window: the side panel folds away and the pictures keep the width.
    with cdp.Browser(width=800, height=900) as b:
        b.open(pagina)
        b.wait_for("document.documentElement.dataset.pronto === '1'")
        quota = b.evaluate("document.getElementById('grafici').getBoundingClientRect().width / window.innerWidth")
        verifica(quota > 0.9, "at 800 px the pictures take the width (%.0f %%)" % (quota * 100))
        b.evaluate("document.getElementById('piega').click()")
        b.evaluate(FRAME)
        verifica(b.evaluate("document.getElementById('pannello').getBoundingClientRect().width > 0"),
                 "the folded panel opens")
        verifica(b.errors() == [], "no error on the page")
    return verifica.esito()


if __name__ == "__main__":
    sys.exit(main())
