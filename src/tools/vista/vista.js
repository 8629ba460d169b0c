"use strict";
// The scenario view: the route seen from above and the profiles along it (items, speed,
// gradient, elevation) on one kilometre axis. The view is a stretch [da, a] of the route in
// metres; every drawing shows only that stretch and thins out what is too dense to see.
//
// Each of the two pictures is a canvas of what depends on the view alone (drawn again only
// when the view, the layers or the window change) with small elements above it for the cell
// pointed at and the keyboard's cursor (moved on every move of the pointer, and cheap).
(function () {
  let D = JSON.parse(document.getElementById("dati").textContent);
  const CELLA = 50;
  // The cell's fields as the program gives them.
  const CAMPI = Object.keys(D.celle);

  // ---- layers -----------------------------------------------------------------------------
  // `colore` marks an item; `testo` writes its name (dark enough to read on the page's light
  // backgrounds).
  const STRATI = [
    { id: "stazioni", nome: "stations", colore: "#000000", testo: "#000000" },
    { id: "segnali", nome: "signals", colore: "#c62828", testo: "#c62828" },
    { id: "rallentamenti", nome: "slowdowns and warnings", colore: "#ef6c00", testo: "#a84800" },
    { id: "velocita", nome: "speed boards", colore: "#1565c0", testo: "#1565c0" },
    { id: "cartelli", nome: "indication boards", colore: "#2e7d32", testo: "#2e7d32" },
    { id: "montagne", nome: "mountains", colore: "#795548", testo: "#795548" },
    { id: "curve", nome: "curves", colore: "#8e24aa", testo: "#8e24aa" },
    { id: "marche", nome: "marks", colore: "#00838f", testo: "#00737d" },
  ];
  const STRATO = {};
  for (const s of STRATI) STRATO[s.id] = s;
  const acceso = {};
  for (const s of STRATI) acceso[s.id] = true;
  // Labels win room on the map in this order.
  const PRIORITA = ["stazioni", "cartelli", "rallentamenti", "segnali", "velocita", "marche", "montagne", "curve"];

  // ---- what the page data gives, in the forms the drawing needs -----------------------------
  // Everything below is derived from D by carica(), again whenever new data arrive.
  let N = 0, L = 0;
  let CODICE = {};  // the cell codes' numbers by name (D.codici gives them by number)
  let col = {};
  let ultimaDati = 0;  // the last cell that holds anything; those after it are past the data
  let quota = null;  // elevation at the start of each cell
  let oggetti = {};
  let TM = null, TX = null, TY = null;  // the track plan: metre, coordinate 1, coordinate 0; NaN breaks a stretch
  let livelli = [];  // the plan thinned for each zoom
  let profili = {};  // per-cell values of the profile bands, with their min/max tables
  let PERCORSO = [0, 1];  // from the start of the first cell to the end of the last
  let TUTTO = [0, 1];  // the whole view: the route and a narrow border

  // Cell c lies over the metres [(c - 1) * 50, c * 50): a point item at p is in cell
  // round(p / 50 + 1).
  const inizioCella = (c) => (c - 1) * CELLA;
  const cellaDi = (m) => Math.max(0, Math.min(N - 1, Math.floor(m / CELLA) + 1));

  // Min and max of every run of 2^k values, so that the low and high of any run of cells is
  // two look-ups.
  function tabellaMinMax(v, n) {
    const minimi = [v.subarray(0, n)], massimi = [v.subarray(0, n)];
    for (let k = 1; (1 << k) <= n; k++) {
      const mp = minimi[k - 1], Mp = massimi[k - 1], h = 1 << (k - 1), m = n - (1 << k) + 1;
      const mi = new Float64Array(m), ma = new Float64Array(m);
      for (let i = 0; i < m; i++) {
        const p = mp[i], q = mp[i + h], P = Mp[i], Q = Mp[i + h];
        mi[i] = p < q ? p : q; ma[i] = P > Q ? P : Q;
      }
      minimi.push(mi); massimi.push(ma);
    }
    return { v, minimi, massimi, n };
  }
  // Low and high of t.v[i..j]; the result in the two slots of `fuori`.
  const fuori = new Float64Array(2);
  function minMax(t, i, j) {
    const k = 31 - Math.clz32(j - i + 1), s = j - (1 << k) + 1;
    const mi = t.minimi[k], ma = t.massimi[k];
    fuori[0] = mi[i] < mi[s] ? mi[i] : mi[s];
    fuori[1] = ma[i] > ma[s] ? ma[i] : ma[s];
  }

  // The plan thinned for one zoom: no dropped point farther than `tolleranza` metres from one
  // kept, breaks and the ends of every stretch kept; with the box of each run of points, so
  // that a drawing skips what lies outside the window.
  const PEZZO = 64;
  function livello(indici, tolleranza) {
    const tenuti = [];
    let px = NaN, py = NaN;
    for (let k = 0; k < indici.length; k++) {
      const i = indici[k];
      const x = TX[i], y = TY[i];
      const bordo = isNaN(x) || k === 0 || k === indici.length - 1 || isNaN(TX[indici[k - 1]]) || isNaN(TX[indici[k + 1]]);
      if (bordo || Math.abs(x - px) + Math.abs(y - py) >= tolleranza) { tenuti.push(i); px = x; py = y; }
    }
    const ind = Int32Array.from(tenuti);
    const pezzi = Math.ceil(ind.length / PEZZO);
    const box = new Float64Array(pezzi * 4);
    for (let p = 0; p < pezzi; p++) {
      let x0 = Infinity, x1 = -Infinity, y0 = Infinity, y1 = -Infinity;
      for (let k = p * PEZZO; k <= Math.min(ind.length - 1, (p + 1) * PEZZO); k++) {
        const x = TX[ind[k]], y = TY[ind[k]];
        if (isNaN(x)) continue;
        if (x < x0) x0 = x; if (x > x1) x1 = x; if (y < y0) y0 = y; if (y > y1) y1 = y;
      }
      box[4 * p] = x0; box[4 * p + 1] = y0; box[4 * p + 2] = x1; box[4 * p + 3] = y1;
    }
    return { tolleranza, ind, box };
  }

  function carica(dati) {
    D = dati;
    CODICE = {};
    for (const [k, d] of Object.entries(D.codici)) CODICE[d.nome] = Number(k);
    N = D.ultima_cella + 1;
    L = D.lunghezza;
    col = {};
    for (const f of CAMPI) {
      const a = new Int32Array(N);
      const r = D.celle[f];
      for (let k = 0, i = 0; k < r.length; k += 2) {
        a.fill(r[k], i, Math.min(N, i + r[k + 1]));
        i += r[k + 1];
      }
      col[f] = a;
    }
    // Cells past the data hold nothing at all, not even a speed or a gradient: they are shown
    // as no data, not as a gradient of -100 per mille.
    ultimaDati = N - 1;
    while (ultimaDati > 0 && CAMPI.every((f) => col[f][ultimaDati] === 0)) ultimaDati--;
    // Elevation at the start of each cell: the gradients (per mille) added up along the route.
    quota = new Float64Array(N + 1);
    for (let c = 0; c < N; c++) quota[c + 1] = quota[c] + (c <= ultimaDati ? (col.pendenza[c] - 100) * CELLA / 1000 : 0);
    const velocita = new Float64Array(N), pendenza = new Float64Array(N);
    for (let c = 0; c < N; c++) { velocita[c] = col.velocita[c] * 5; pendenza[c] = col.pendenza[c] - 100; }
    profili = {
      speed: tabellaMinMax(velocita, ultimaDati + 1),
      gradient: tabellaMinMax(pendenza, ultimaDati + 1),
      elevation: tabellaMinMax(quota, ultimaDati + 2),
    };


    TM = TX = TY = null;
    livelli = [];
    if (D.tracciato) {
      const t = D.tracciato, n = t.m.length;
      TM = new Float64Array(n); TX = new Float64Array(n); TY = new Float64Array(n);
      let m = 0, x = 0, y = 0;
      for (let i = 0; i < n; i++) {
        if (t.m[i] === null) { TM[i] = m; TX[i] = NaN; TY[i] = NaN; continue; }
        m += t.m[i]; x += t.x[i]; y += t.y[i];
        TM[i] = m; TX[i] = x / 100; TY[i] = y / 100;
      }
      // Level 0 keeps every point; each next one doubles the tolerance of the one before.
      let indici = new Int32Array(n);
      for (let i = 0; i < n; i++) indici[i] = i;
      livelli.push(livello(indici, 0));
      for (let tol = 0.5; livelli[livelli.length - 1].ind.length > 400 && tol < 1e6; tol *= 2) {
        const l = livello(livelli[livelli.length - 1].ind, tol);
        livelli.push(l);
      }
    }
    oggetti = {};
    for (const s of STRATI) {
      oggetti[s.id] = (D.strati[s.id] || []).map((o) => ({ ...o, a: o.a === undefined ? o.da : o.a }));
      oggetti[s.id].sort((p, q) => p.da - q.da);
      // Where each item lies on the plan (its mark, the end of its stretch), found once.
      for (const o of oggetti[s.id]) {
        o.px = o.py = o.qx = o.qy = NaN;
        if (!TM) continue;
        if (puntoDi(o.p !== undefined ? o.p : o.da)) { o.px = PX; o.py = PY; }
        if (puntoDi(o.a)) { o.qx = PX; o.qy = PY; }
      }
    }
    // Every cell can be brought into view: from the first cell to the end of the last one.
    PERCORSO = [inizioCella(0), Math.max(L, inizioCella(N))];
    const bordo = 0.01 * (PERCORSO[1] - PERCORSO[0]);
    TUTTO = [PERCORSO[0] - bordo, PERCORSO[1] + bordo];
  }

  // The last kept point at or before metre m.
  function indiceDi(m) {
    let lo = 0, hi = TM.length - 1;
    if (m < TM[0]) return 0;
    while (lo < hi) {
      const mid = (lo + hi + 1) >> 1;
      if (TM[mid] <= m) lo = mid; else hi = mid - 1;
    }
    return lo;
  }
  // The first point of a level at or after metre m.
  function primoDopo(ind, m) {
    let lo = 0, hi = ind.length;
    while (lo < hi) { const mid = (lo + hi) >> 1; if (TM[ind[mid]] < m) lo = mid + 1; else hi = mid; }
    return lo;
  }
  // Where metre m lies on the plan, in PX and PY; false off the plan.
  let PX = 0, PY = 0;
  function puntoDi(m) {
    if (!TM || TM.length === 0) return false;
    const i = indiceDi(m);
    if (isNaN(TX[i])) return false;
    const j = i + 1;
    if (j >= TM.length || isNaN(TX[j]) || TM[j] === TM[i] || m <= TM[i]) {
      if (m < TM[i] - 1 || (j >= TM.length && m > TM[i] + 1)) return false;
      PX = TX[i]; PY = TY[i];
      return true;
    }
    const f = (m - TM[i]) / (TM[j] - TM[i]);
    PX = TX[i] + f * (TX[j] - TX[i]); PY = TY[i] + f * (TY[j] - TY[i]);
    return true;
  }

  carica(D);

  // ---- the view ---------------------------------------------------------------------------
  const MINIMO = CELLA;  // narrowest stretch: one cell
  let da = TUTTO[0], a = TUTTO[1];
  let scelta = -1;  // the cell kept by a click, -1 none
  let puntata = -1;  // the cell under the pointer
  function vai(nda, na) {
    let w = Math.max(MINIMO, na - nda);
    const massimo = TUTTO[1] - TUTTO[0];
    if (w > massimo) w = massimo;
    // Past either end of the route a view shows at most a small border, so that its end is
    // always in sight.
    const bordo = Math.min(PERCORSO[0] - TUTTO[0], 0.02 * w);
    let c = (nda + na) / 2;
    c = Math.max(PERCORSO[0] - bordo + w / 2, Math.min(PERCORSO[1] + bordo - w / 2, c));
    if (w >= massimo) c = (TUTTO[0] + TUTTO[1]) / 2;
    const nuovoDa = c - w / 2, nuovoA = c + w / 2;
    if (nuovoDa === da && nuovoA === a) return;
    da = nuovoDa; a = nuovoA;
    chiedi();
  }
  function ingrandisci(fattore, centro) {
    vai(centro - (centro - da) * fattore, centro + (a - centro) * fattore);
  }

  // ---- canvases ---------------------------------------------------------------------------
  const tela = {
    mappa: document.getElementById("mappa"), profili: document.getElementById("profili"),
  };
  const grafici = document.getElementById("grafici");
  const FONT = "11px sans-serif";
  // Widths of labels, one table per font, so that a look-up is one map read.
  const larghezze = new Map();
  let tabellaFont = null;
  function font(g, f) {
    g.font = f;
    tabellaFont = larghezze.get(f);
    if (!tabellaFont) { tabellaFont = new Map(); larghezze.set(f, tabellaFont); }
  }
  function larghezza(g, testo) {
    let v = tabellaFont.get(testo);
    if (v === undefined) { v = g.measureText(testo).width; tabellaFont.set(testo, v); }
    return v;
  }
  // The left margin of the profiles holds the lanes' names and the bands' values: as wide as
  // the widest of them.
  const CORSIE = STRATI.map((s) => s.id);
  const nomeCorsia = (k) => STRATI[k].nome.split(" ")[0];
  let MARGINE = 62;
  const DESTRA = 14;
  {
    const g = document.createElement("canvas").getContext("2d");
    font(g, FONT);
    let piu = larghezza(g, "-1000.0");
    CORSIE.forEach((id, k) => { piu = Math.max(piu, larghezza(g, nomeCorsia(k))); });
    MARGINE = Math.max(62, Math.ceil(piu) + 10);
  }
  let disegnati = {};
  // A canvas made ready to draw at the window's pixel ratio, filled with its background: the
  // canvases are opaque, which the browser composes at less cost.
  function prepara(c, sfondo) {
    const r = window.devicePixelRatio || 1;
    const w = Math.max(1, Math.round(c.clientWidth)), h = Math.max(1, Math.round(c.clientHeight));
    if (c.width !== Math.round(w * r) || c.height !== Math.round(h * r)) {
      c.width = Math.round(w * r); c.height = Math.round(h * r);
    }
    const g = c.getContext("2d", { alpha: false });
    g.setTransform(r, 0, 0, r, 0, 0);
    // Cleared first: what was drawn before and not yet shown is then dropped, not drawn.
    g.clearRect(0, 0, w, h);
    g.fillStyle = sfondo; g.fillRect(0, 0, w, h);
    font(g, FONT);
    g.textBaseline = "alphabetic";
    return { g, w, h };
  }
  // Metres to the profiles' x and back.
  const xDi = (m, w) => MARGINE + (m - da) / (a - da) * (w - MARGINE - DESTRA);
  const mDi = (x, w) => da + (x - MARGINE) / (w - MARGINE - DESTRA) * (a - da);

  // Items of a layer that reach into [m0, m1], from a list sorted by start.
  function inVista(lista, m0, m1) {
    let lo = 0, hi = lista.length;
    // Items are short except slowdowns, mountains, stations and curves: look back a bit.
    while (lo < hi) { const mid = (lo + hi) >> 1; if (lista[mid].da < m0 - 20000) lo = mid + 1; else hi = mid; }
    const r = [];
    for (let i = lo; i < lista.length && lista[i].da <= m1; i++) if (lista[i].a >= m0) r.push(lista[i]);
    return r;
  }

  // A nice step for ticks and scale bars: at least `almeno` metres.
  function passo(almeno) {
    const p = Math.pow(10, Math.floor(Math.log10(Math.max(almeno, 1e-9))));
    for (const f of [1, 2, 5, 10]) if (p * f >= almeno) return p * f;
    return p * 10;
  }
  const km = (m) => {
    const r = Math.round(m), s = r < 0 ? "-" : "", v = Math.abs(r);
    return s + Math.floor(v / 1000) + "+" + String(v % 1000).padStart(3, "0");
  };
  const lunghezza = (m) => (m >= 1000 ? (m / 1000) + " km" : m + " m");

  // ---- the map ----------------------------------------------------------------------------
  let trasforma = null;  // plan -> screen of the last map drawn: x = ox + X * s, y = oy + Y * s
  // Room taken on the map, in squares of 4 pixels: the route, the marks and the labels
  // placed so far; a label goes only where every square of its box is free.
  const QUADRO = 4;
  let stanza = new Uint8Array(0), stanzaW = 0, stanzaH = 0;
  function occupa(x0, y0, x1, y1) {
    const i0 = Math.max(0, Math.floor(x0 / QUADRO)), i1 = Math.min(stanzaW - 1, Math.floor(x1 / QUADRO));
    const j0 = Math.max(0, Math.floor(y0 / QUADRO)), j1 = Math.min(stanzaH - 1, Math.floor(y1 / QUADRO));
    for (let j = j0; j <= j1; j++) for (let i = i0; i <= i1; i++) stanza[j * stanzaW + i] = 1;
  }
  function libera(x0, y0, x1, y1, w, h) {
    if (x0 < 0 || y0 < 0 || x1 > w || y1 > h) return false;
    const i0 = Math.floor(x0 / QUADRO), i1 = Math.floor(x1 / QUADRO);
    const j0 = Math.floor(y0 / QUADRO), j1 = Math.floor(y1 / QUADRO);
    for (let j = j0; j <= j1; j++) for (let i = i0; i <= i1; i++) if (stanza[j * stanzaW + i]) return false;
    return true;
  }
  // A segment of the route takes the squares it crosses.
  function occupaSegmento(x0, y0, x1, y1) {
    const passi = Math.ceil(Math.max(Math.abs(x1 - x0), Math.abs(y1 - y0)) / QUADRO);
    for (let k = 0; k <= passi; k++) {
      const f = passi ? k / passi : 0, x = x0 + f * (x1 - x0), y = y0 + f * (y1 - y0);
      if (x >= -2 && y >= -2 && x < stanzaW * QUADRO + 2 && y < stanzaH * QUADRO + 2) occupa(x - 2, y - 2, x + 2, y + 2);
    }
  }
  // The thinned plan for a scale of s pixels a metre: kept points a few pixels apart (on a
  // curve the line between two of them then strays from it by a small part of a pixel).
  function livelloPer(s) {
    let l = livelli[0];
    for (const x of livelli) if (x.tolleranza * s <= 4) l = x;
    return l;
  }

  function disegnaMappa() {
    const { g, w, h } = prepara(tela.mappa, "#fafafa");
    const d = { percorso: 0, etichette: [], ms: {} };
    disegnati.mappa = d;
    let t = performance.now();
    const tempo = (cosa) => { const u = performance.now(); d.ms[cosa] = u - t; t = u; };
    trasforma = null;
    if (!TM || TM.length < 2) return;
    // Fit the stretch in view: its ends and the points between them.
    let x0 = Infinity, x1 = -Infinity, y0 = Infinity, y1 = -Infinity;
    const allarga = (x, y) => { if (x < x0) x0 = x; if (x > x1) x1 = x; if (y < y0) y0 = y; if (y > y1) y1 = y; };
    const m0 = Math.max(da, TM[0]), m1 = Math.min(a, TM[TM.length - 1]);
    if (m0 <= m1) {
      if (puntoDi(m0)) allarga(PX, PY);
      if (puntoDi(m1)) allarga(PX, PY);
      // The thinned level of about a metre is enough to find the box.
      const l = livelloPer(1 / Math.max(1, (m1 - m0) / 2000));
      for (let k = primoDopo(l.ind, m0); k < l.ind.length && TM[l.ind[k]] <= m1; k++) {
        const i = l.ind[k];
        if (!isNaN(TX[i])) allarga(TX[i], TY[i]);
      }
    }
    if (!isFinite(x0)) { for (let i = 0; i < TM.length; i++) if (!isNaN(TX[i])) allarga(TX[i], TY[i]); }
    if (!isFinite(x0)) return;
    const lato = Math.max(x1 - x0, y1 - y0, (a - da) * 0.3, 20);
    const cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    const bordo = 36;
    const s = Math.min((w - 2 * bordo) / Math.max(x1 - x0, lato * 0.25), (h - 2 * bordo) / Math.max(y1 - y0, lato * 0.25));
    const ox = w / 2 - cx * s, oy = h / 2 - cy * s;
    trasforma = { s, ox, oy, w, h };
    d.s = s;
    stanzaW = Math.ceil(w / QUADRO) + 1; stanzaH = Math.ceil(h / QUADRO) + 1;
    if (stanza.length < stanzaW * stanzaH) stanza = new Uint8Array(stanzaW * stanzaH); else stanza.fill(0, 0, stanzaW * stanzaH);
    // The plan's window, in plan coordinates, with a margin for the strokes.
    const vx0 = (-20 - ox) / s, vx1 = (w + 20 - ox) / s, vy0 = (-20 - oy) / s, vy1 = (h + 20 - oy) / s;
    const lv = livelloPer(s);
    d.livello = lv.tolleranza;
    tempo("adatta");
    // The whole route, faint: the runs of points that reach into the window, but not the
    // stretch in view, which the dark line covers.
    g.strokeStyle = "#bdbdbd"; g.lineWidth = 2; g.lineJoin = "bevel";
    g.beginPath();
    const ind = lv.ind, box = lv.box;
    for (let p = 0; p * PEZZO < ind.length; p++) {
      if (box[4 * p] > vx1 || box[4 * p + 2] < vx0 || box[4 * p + 1] > vy1 || box[4 * p + 3] < vy0) continue;
      let nuovo = true, qx = 0, qy = 0, dentro = false;
      for (let k = p * PEZZO; k <= Math.min(ind.length - 1, (p + 1) * PEZZO); k++) {
        const i = ind[k];
        if (isNaN(TX[i])) { nuovo = true; dentro = false; continue; }
        const x = ox + TX[i] * s, y = oy + TY[i] * s;
        if (TM[i] > m0 && TM[i] < m1) {
          // Into the view: the faint line ends at the first point inside, and starts again
          // at the last one.
          if (!dentro && !nuovo) { g.lineTo(x, y); d.percorso++; }
          dentro = true; nuovo = true; qx = x; qy = y;
          continue;
        }
        if (dentro) { g.moveTo(qx, qy); nuovo = false; dentro = false; }
        if (nuovo) { g.moveTo(x, y); nuovo = false; d.percorso++; }
        else { g.lineTo(x, y); occupaSegmento(qx, qy, x, y); d.percorso++; }
        qx = x; qy = y;
      }
    }
    g.stroke();
    // A stretch of the route, from exactly where it begins to where it ends: the number of
    // points drawn.
    const tratto = (g, inizio, fine, occupando) => {
      let nuovo = true, qx = 0, qy = 0, n = 0;
      const k0 = primoDopo(ind, inizio);
      for (let k = k0 - 1; k <= ind.length; k++) {
        // The start, the points between, the end.
        let x, y;
        if (k === k0 - 1) {
          if (!puntoDi(inizio)) continue;
          x = PX; y = PY;
        } else if (k === ind.length || TM[ind[k]] >= fine) {
          if (!puntoDi(fine)) break;
          x = PX; y = PY; k = ind.length;
        } else {
          const i = ind[k];
          if (TM[i] <= inizio) continue;
          if (isNaN(TX[i])) { nuovo = true; continue; }
          x = TX[i]; y = TY[i];
        }
        x = ox + x * s; y = oy + y * s;
        if (nuovo) { g.moveTo(x, y); nuovo = false; }
        else { g.lineTo(x, y); if (occupando) occupaSegmento(qx, qy, x, y); }
        qx = x; qy = y; n++;
      }
      return n;
    };
    if (m0 <= m1) {
      g.strokeStyle = "#424242"; g.lineWidth = 3; g.lineCap = "butt";
      g.beginPath();
      d.percorso += tratto(g, m0, m1, true);
      g.stroke();
      d.inVista = [m0, m1];
    }
    tempo("percorso");
    // Where an item lies on the screen, in SX and SY: its position worked out once when the
    // data arrived, or the start of the view for a stretch that begins before it.
    let SX = 0, SY = 0;
    const dove = (o) => {
      if (o.p === undefined && o.da < da) { if (!puntoDi(da)) return false; SX = ox + PX * s; SY = oy + PY * s; return true; }
      if (isNaN(o.px)) return false;
      SX = ox + o.px * s; SY = oy + o.py * s;
      return true;
    };
    // A stretch shorter on the screen than its mark is drawn as its mark alone.
    const lungo = (o) => o.a > a || isNaN(o.qx) || Math.abs(ox + o.qx * s - SX) + Math.abs(oy + o.qy * s - SY) > 4;
    // Curves: their stretch in the layer's colour, right-hand ones solid, left-hand dashed,
    // one path per side; those of a few pixels, one path for both, one of them per pixel.
    if (acceso.curve) {
      let n = 0;
      g.strokeStyle = STRATO.curve.colore; g.lineWidth = 5; g.globalAlpha = 0.45;
      const voci = inVista(oggetti.curve, da, a);
      const visti = new Set();
      for (const lato of ["d", "s", ""]) {
        g.setLineDash(lato === "s" ? [6, 3] : []);
        g.beginPath();
        for (const o of voci) {
          if (!dove(o)) continue;
          const corto = !lungo(o);
          if (corto !== (lato === "") || (!corto && o.lato !== lato)) continue;
          if (corto) {
            const chiave = ((SX / 2) | 0) * 8192 + ((SY / 2) | 0);
            if (visti.has(chiave)) continue;
            visti.add(chiave);
            g.moveTo(SX, SY); g.lineTo(ox + o.qx * s, oy + o.qy * s);
            n++;
          } else {
            n += tratto(g, Math.max(o.da, da), Math.min(o.a, a), false) > 0 ? 1 : 0;
          }
        }
        g.stroke();
      }
      g.setLineDash([]); g.globalAlpha = 1;
      d.curve = n;
    }
    tempo("curve");
    // Marks of every layer first, so that no label is placed over a mark of a layer drawn
    // later; then the labels in priority order, each where no route, mark or label is.
    const segniDi = {};
    for (const id of PRIORITA) {
      if (!acceso[id] || id === "curve") continue;
      const colore = STRATO[id].colore;
      const visti = new Set();
      const segni = [];
      let tratti = null;
      for (const o of inVista(oggetti[id], da, a)) {
        // A station at its position; a stretch from where it enters the view.
        if (!dove(o)) continue;
        const x = SX, y = SY;
        if (o.a > o.da && o.p === undefined && lungo(o)) {
          // A stretch: slowdowns and mountain ranges, one path per layer.
          if (!tratti) tratti = new Path2D();
          tratto(tratti, Math.max(o.da, da), Math.min(o.a, a), false);
        }
        // Items of a layer that fall on the same mark's room show as one.
        const chiave = ((x / 6) | 0) * 8192 + ((y / 6) | 0);
        if (visti.has(chiave)) continue;
        visti.add(chiave);
        segni.push({ p: [x, y], o });
      }
      if (tratti && (id === "rallentamenti" || id === "montagne")) {
        g.strokeStyle = colore; g.globalAlpha = id === "montagne" ? 0.35 : 0.7; g.lineWidth = id === "montagne" ? 9 : 6;
        g.stroke(tratti); g.globalAlpha = 1;
      }
      for (const { p } of segni) {
        if (id === "stazioni") {
          g.fillStyle = "#fff"; g.strokeStyle = colore; g.lineWidth = 2;
          g.beginPath(); g.arc(p[0], p[1], 5, 0, 2 * Math.PI); g.fill(); g.stroke();
          occupa(p[0] - 6, p[1] - 6, p[0] + 6, p[1] + 6);
        } else if (id !== "montagne") {
          g.fillStyle = colore; g.fillRect(p[0] - 3, p[1] - 3, 6, 6);
          occupa(p[0] - 3, p[1] - 3, p[0] + 3, p[1] + 3);
        }
      }
      d[id] = segni.length;
      segniDi[id] = segni;
    }
    tempo("segni");
    // Labels: beside the item, or for stations and boards farther off with a leader line;
    // none where there is no room.
    const VICINI = [[8, -6], [8, 14], [-8, -6], [-8, 14], [8, -20], [-8, 28], [8, 28], [-8, -20]];
    const LONTANI = [[30, -30], [30, 40], [-30, -30], [-30, 40], [0, -44], [0, 56], [56, 6], [-56, 6]];
    for (const id of PRIORITA) {
      const segni = segniDi[id];
      if (!segni) continue;
      const colore = STRATO[id].testo;
      font(g, id === "stazioni" ? "bold 12px sans-serif" : FONT);
      let tentativi = 0;
      for (const { p, o } of segni) {
        if (d.etichette.length >= 300 || ++tentativi > 250) break;
        const testo = id === "cartelli" ? o.righe.join(" / ") : o.t;
        const tw = larghezza(g, testo), th = 12;
        const posti = id === "stazioni" || id === "cartelli" ? VICINI.concat(LONTANI) : VICINI;
        for (const [dx, dy] of posti) {
          const x = dx >= 0 ? p[0] + dx : p[0] + dx - tw, y = p[1] + dy;
          const b = [x - 1, y - th + 1, x + tw + 1, y + 3];
          if (!libera(b[0], b[1], b[2], b[3], w, h)) continue;
          occupa(b[0], b[1], b[2], b[3]);
          d.etichette.push({ strato: id, testo, scatola: b });
          if (Math.abs(dx) > 10 || Math.abs(dy) > 30) {
            g.strokeStyle = colore; g.lineWidth = 0.8;
            g.beginPath(); g.moveTo(p[0], p[1]);
            g.lineTo(Math.max(b[0], Math.min(b[2], p[0])), p[1] < b[1] ? b[1] : b[3]); g.stroke();
          }
          g.fillStyle = "rgba(250,250,250,0.85)"; g.fillRect(b[0], b[1], b[2] - b[0], b[3] - b[1]);
          g.fillStyle = colore;
          g.fillText(testo, x, y);
          break;
        }
      }
    }
    tempo("etichette");
    font(g, FONT);
    // Scale bar.
    const metri = passo(110 / s);
    const px = metri * s;
    g.fillStyle = "#212121"; g.fillRect(12, h - 18, px, 4);
    g.fillText(lunghezza(metri), 12, h - 24);
    d.scala = metri;
  }

  // ---- the profiles -----------------------------------------------------------------------
  let geometria = null;
  // One column per pixel: the low and high of the cells under it.
  let colonneBasse = new Float64Array(0), colonneAlte = new Float64Array(0);
  function disegnaProfili() {
    const { g, w, h } = prepara(tela.profili, "#ffffff");
    const d = { etichette: [], margine: MARGINE };
    disegnati.profili = d;
    const corsia = 15;
    const yCorsie = 6, hCorsie = corsia * CORSIE.length;
    const asse = 46;
    const resto = h - yCorsie - hCorsie - asse - 12 - 16;
    const band = {
      velocita: [yCorsie + hCorsie + 10, resto * 0.42],
      pendenza: [0, resto * 0.29],
      quota: [0, resto * 0.29],
    };
    band.pendenza[0] = band.velocita[0] + band.velocita[1] + 8;
    band.quota[0] = band.pendenza[0] + band.pendenza[1] + 8;
    const yAsse = band.quota[0] + band.quota[1];
    const destra = w - DESTRA;
    const X = (m) => xDi(m, w);
    const c0 = cellaDi(da), c1 = cellaDi(a);
    const perPixel = (a - da) / (destra - MARGINE) / CELLA;  // cells per pixel

    // Lanes of items.
    g.save();
    g.beginPath(); g.rect(MARGINE, 0, destra - MARGINE, h); g.clip();
    CORSIE.forEach((id, k) => {
      const y = yCorsie + k * corsia;
      if (k % 2 === 0) { g.fillStyle = "#f7f7f7"; g.fillRect(MARGINE, y, w, corsia); }
      if (!acceso[id]) { d[id] = 0; return; }
      const s = STRATI[k];
      let ultimo = -Infinity, fineTratto = -Infinity, n = 0;
      const voci = inVista(oggetti[id], da, a);
      const xs = new Float64Array(voci.length);
      for (let i = 0; i < voci.length; i++) xs[i] = X(voci[i].da);
      // Stretches as a light band in the lane's lower half, overlapping ones merged so that
      // they do not darken into a bar; points as marks at least 4 pixels apart.
      g.fillStyle = s.colore;
      for (let i = 0; i < voci.length; i++) {
        const o = voci[i], x = xs[i], x2 = X(o.a);
        if (x2 - x >= 2) {
          const xa = Math.max(x, fineTratto);
          if (x2 > xa) { g.globalAlpha = 0.35; g.fillRect(xa, y + corsia / 2, x2 - xa, corsia / 2 - 2); g.globalAlpha = 1; }
          fineTratto = Math.max(fineTratto, x2);
          if (x - ultimo < 4) continue;
          g.fillRect(x - 1, y + 2, 2, corsia - 4);
        } else if (x - ultimo < 4) {
          continue;
        } else {
          g.fillRect(x - 1, y + 2, 2, corsia - 4);
        }
        ultimo = x; n++;
      }
      // A label only where it fits before the next item of its lane and inside the picture.
      g.fillStyle = s.testo;
      let dopo = -Infinity;
      for (let i = 0; i < voci.length; i++) {
        const xt = Math.max(xs[i], MARGINE) + 4;
        if (xt <= dopo + 4 || xt >= destra) continue;
        const o = voci[i];
        const testo = id === "cartelli" ? o.righe.join(" / ") : o.t;
        const tw = larghezza(g, testo);
        let prossimo = destra;
        for (let j = i + 1; j < voci.length; j++) if (xs[j] > xs[i] + 1) { prossimo = Math.min(prossimo, xs[j]); break; }
        if (xt + tw < prossimo - 2) {
          g.fillText(testo, xt, y + corsia - 4);
          d.etichette.push([xt, xt + tw]);
          dopo = xt + tw;
        }
      }
      d[id] = n;
    });
    g.restore();
    g.fillStyle = "#424242";
    g.textAlign = "right";
    CORSIE.forEach((id, k) => g.fillText(nomeCorsia(k), MARGINE - 4, yCorsie + k * corsia + corsia - 4));
    g.textAlign = "left";

    // Past the data: the cells there are shaded and named, never drawn as values.
    const xFine = X(inizioCella(ultimaDati + 1));
    if (xFine < destra) {
      const xa = Math.max(MARGINE, xFine);
      g.fillStyle = "#eeeeee";
      g.fillRect(xa, band.velocita[0], destra - xa, yAsse - band.velocita[0]);
      if (destra - xa > 50) {
        g.fillStyle = "#616161";
        g.fillText("no data", xa + 4, band.pendenza[0] + 12);
      }
      d.senzaDati = [inizioCella(ultimaDati + 1), inizioCella(N)];
    }

    // One profile band: a value per cell, as steps where a cell is more than a pixel wide;
    // where many cells share a pixel, a filled column from their low to their high.
    function profilo(nome, y0, hb, t, colore, unita, continuo, daZero) {
      const u0 = Math.min(c0, ultimaDati), u1 = Math.min(c1, ultimaDati);
      let lo = daZero ? 0 : Infinity, hi = -Infinity;
      if (c0 <= ultimaDati) {
        minMax(t, u0, continuo ? u1 + 1 : u1);
        lo = Math.min(lo, fuori[0]); hi = fuori[1];
      }
      if (!isFinite(lo) || !isFinite(hi)) { lo = 0; hi = 1; }
      if (hi - lo < 1) { hi += 0.5; lo -= 0.5; }
      const st = passo((hi - lo) / 3);
      lo = Math.floor(lo / st) * st; hi = Math.ceil(hi / st) * st;
      d[nome + "_scala"] = [lo, hi];
      const Y = (v) => y0 + hb - 4 - (v - lo) / (hi - lo) * (hb - 10);
      g.strokeStyle = "#e0e0e0"; g.lineWidth = 1; g.fillStyle = "#616161"; g.textAlign = "right";
      g.beginPath();
      for (let v = lo; v <= hi + st / 2; v += st) {
        const y = Math.round(Y(v)) + 0.5;
        g.moveTo(MARGINE, y); g.lineTo(destra, y);
        g.fillText(String(Math.round(v * 10) / 10), MARGINE - 4, y + 4);
      }
      g.stroke();
      g.textAlign = "left";
      g.fillStyle = colore; g.fillText(nome + " (" + unita + ")", MARGINE + 4, y0 + 12);
      g.save(); g.beginPath(); g.rect(MARGINE, y0, destra - MARGINE, hb); g.clip();
      let n = 0;
      const v = t.v;
      if (c0 > ultimaDati) {
        // Nothing to draw.
      } else if (perPixel <= 1) {
        g.strokeStyle = colore; g.lineWidth = 1.5; g.beginPath();
        for (let c = u0; c <= u1; c++) {
          const xa = X(inizioCella(c)), xb = X(inizioCella(c + 1));
          if (continuo) {
            if (c === u0) g.moveTo(xa, Y(v[c]));
            g.lineTo(xb, Y(v[c + 1]));
          } else {
            if (c === u0) g.moveTo(xa, Y(v[c])); else g.lineTo(xa, Y(v[c]));
            g.lineTo(xb, Y(v[c]));
          }
          n++;
        }
        g.stroke();
      } else {
        const xa = Math.max(MARGINE, Math.floor(X(inizioCella(0)))), xb = Math.min(destra, Math.ceil(xFine));
        if (colonneBasse.length < w + 2) { colonneBasse = new Float64Array(w + 2); colonneAlte = new Float64Array(w + 2); }
        let k = 0;
        for (let x = xa; x < xb; x++, k++) {
          const ca = Math.min(ultimaDati, cellaDi(mDi(x, w)));
          const cb = Math.max(ca, Math.min(ultimaDati, cellaDi(mDi(x + 1, w)) - 1));
          minMax(t, ca, continuo ? cb + 1 : cb);
          colonneAlte[k] = Y(fuori[1]) - 0.75; colonneBasse[k] = Y(fuori[0]) + 0.75;
        }
        g.fillStyle = colore;
        for (let i = 0; i < k; i++) g.fillRect(xa + i, colonneAlte[i], 1, colonneBasse[i] - colonneAlte[i]);
        n = k;
      }
      g.restore();
      d[nome] = n;
      return Y;
    }
    const Yv = profilo("speed", band.velocita[0], band.velocita[1], profili.speed, "#1565c0", "km/h", false, true);
    // Slowdowns over the speed profile: the slowdown's speed as a line over its stretch, so
    // that the speed in force beneath it stays in sight.
    if (acceso.rallentamenti) {
      g.save(); g.beginPath(); g.rect(MARGINE, band.velocita[0], destra - MARGINE, band.velocita[1]); g.clip();
      g.strokeStyle = STRATO.rallentamenti.colore; g.lineWidth = 2; g.setLineDash([5, 2]);
      g.beginPath();
      let n = 0;
      for (const o of inVista(oggetti.rallentamenti, da, a)) {
        if (o.k) continue;
        const x = X(o.da), x2 = Math.max(X(o.a), x + 2), y = Math.round(Yv(o.v)) + 0.5;
        g.moveTo(x, y); g.lineTo(x2, y);
        n++;
      }
      g.stroke(); g.setLineDash([]);
      g.restore();
      d.rallentamentiSopraVelocita = n;
    }
    profilo("gradient", band.pendenza[0], band.pendenza[1], profili.gradient, "#6d4c41", "\u2030");
    profilo("elevation", band.quota[0], band.quota[1], profili.elevation, "#2e7d32", "m, from the start", true);

    // Stations across every band.
    if (acceso.stazioni) {
      g.strokeStyle = "#9e9e9e"; g.setLineDash([4, 3]); g.lineWidth = 1;
      g.beginPath();
      for (const o of inVista(oggetti.stazioni, da, a)) {
        const x = Math.round(X(o.p)) + 0.5;
        g.moveTo(x, band.velocita[0]); g.lineTo(x, yAsse);
      }
      g.stroke();
      g.setLineDash([]);
    }

    // The kilometre axis: ticks at a round step, labelled as the railway writes positions;
    // "km" in the margin, and no label reaches into it.
    g.strokeStyle = "#212121"; g.fillStyle = "#212121"; g.lineWidth = 1;
    g.beginPath(); g.moveTo(MARGINE, yAsse + 0.5); g.lineTo(destra, yAsse + 0.5); g.stroke();
    const st = passo((a - da) / (destra - MARGINE) * 90);
    g.textAlign = "right";
    g.fillText("km", MARGINE - 4, yAsse + 18);
    g.textAlign = "left";
    let tacche = 0;
    g.beginPath();
    for (let m = Math.ceil(Math.max(da, inizioCella(0)) / st) * st; m <= a; m += st) {
      const x = Math.round(X(m)) + 0.5;
      g.moveTo(x, yAsse); g.lineTo(x, yAsse + 6);
      const testo = st >= 1000 ? String(m / 1000) : km(m);
      const tw = larghezza(g, testo);
      const xt = Math.max(MARGINE, Math.min(w - tw - 1, x - tw / 2));
      if (Math.abs(xt + tw / 2 - x) < tw / 2) g.fillText(testo, xt, yAsse + 18);
      tacche++;
    }
    g.stroke();
    d.tacche = tacche;
    // Progressives: the stretches of the route with their own kilometre count.
    (D.progressive || []).forEach((p, k) => {
      const x = X(p[0]), x2 = X(p[1]);
      g.fillStyle = "#90a4ae"; g.fillRect(Math.max(x, MARGINE), yAsse + 22 + k * 4, Math.max(1, Math.min(x2, destra) - Math.max(x, MARGINE)), 3);
    });
    // Scale bar of the axis.
    const metri = passo((a - da) / (destra - MARGINE) * 100);
    const px = metri / (a - da) * (destra - MARGINE);
    g.fillStyle = "#212121";
    g.fillRect(destra - px, yAsse + 32, px, 4);
    g.textAlign = "right";
    g.fillText(lunghezza(metri), destra - px - 6, yAsse + 38);
    g.textAlign = "left";
    g.fillText("in view " + km(Math.max(da, 0)) + " \u2013 " + km(Math.min(a, inizioCella(N))), MARGINE, yAsse + 42);
    d.scala = metri;
    geometria = { yAsse, yCorsie };
  }

  // ---- above the pictures: the cell pointed at or kept, and the keyboard's cursor -----------
  // Small elements laid over the canvases: moving one redraws only the few pixels it covers.
  let cursore = false;  // the keyboard's cursor shows while the pictures have the focus from keys
  const cellaCursore = () => cellaDi((da + a) / 2);
  const segno = {
    anelloCella: document.getElementById("anello-cella"), anelloCursore: document.getElementById("anello-cursore"),
    bandaCella: document.getElementById("banda-cella"), bandaCursore: document.getElementById("banda-cursore"),
  };
  function posa(el, x, y, w, h) {
    if (x === null) { el.hidden = true; return; }
    el.hidden = false;
    el.style.transform = "translate(" + x + "px," + y + "px)";
    if (w !== undefined) { el.style.width = w + "px"; el.style.height = h + "px"; }
  }
  // The ring of metre m on the map (centred there), or none.
  function anello(el, m, r) {
    if (!trasforma || m === null || !puntoDi(m)) { posa(el, null); return; }
    posa(el, trasforma.ox + PX * trasforma.s - r, trasforma.oy + PY * trasforma.s - r);
  }
  // The band of cell c on the profiles, within the plotting area, or none.
  function banda(el, c, minimo) {
    const w = tela.profili.clientWidth;
    if (c < 0 || !geometria) { posa(el, null); return; }
    let xa = xDi(inizioCella(c), w), xb = Math.max(xDi(inizioCella(c + 1), w), xa + minimo);
    xa = Math.max(MARGINE, xa); xb = Math.min(w - DESTRA, xb);
    if (xb <= xa) { posa(el, null); return; }
    posa(el, xa, geometria.yCorsie, xb - xa, geometria.yAsse - geometria.yCorsie);
  }
  function disegnaSopra() {
    const c = puntata >= 0 ? puntata : scelta;
    anello(segno.anelloCella, c >= 0 ? inizioCella(c) + CELLA / 2 : null, 11);
    anello(segno.anelloCursore, cursore ? (da + a) / 2 : null, 15);
    banda(segno.bandaCella, c, 1);
    banda(segno.bandaCursore, cursore ? cellaCursore() : -1, 3);
  }

  // ---- the cell panel ---------------------------------------------------------------------
  const pannello = document.getElementById("cella");
  const vuoto = pannello.innerHTML;
  const orarioDi = (s) => s === null || s === undefined ? "" :
    String(Math.floor(s / 3600)).padStart(2, "0") + ":" + String(Math.floor(s / 60) % 60).padStart(2, "0") +
    (s % 60 ? ":" + String(s % 60).padStart(2, "0") : "");
  function mostraCella() {
    const c = puntata >= 0 ? puntata : scelta;
    if (c < 0) return;
    const v = {};
    for (const f of CAMPI) v[f] = col[f][c];
    const sig = [];
    const k = D.codici[v.codice];
    if (k && k.significato) sig.push(k.significato);
    if (v.codice === CODICE.cartello) {
      const b = oggetti.cartelli.find((o) => o.c === c);
      if (b) sig.push(b.righe.join("\n"));
    }
    if (v.codice === CODICE.fine_stazione) {
      const s = oggetti.stazioni.find((o) => o.voce === v.valore_1);
      if (s) sig.push(s.t);
    }
    if ([CODICE.segnale, CODICE.velocita_max, CODICE.inizio_rallentamento, CODICE.avviso].includes(v.codice)) {
      const o = [...oggetti.segnali, ...oggetti.velocita, ...oggetti.rallentamenti].find((x) => x.c === c);
      if (o) sig.push(o.t);
    }
    sig.push("speed " + v.velocita * 5 + " km/h, gradient " + (v.pendenza - 100) + " \u2030");
    // The panel's elements are made once and their texts changed: a move of the pointer
    // then costs the browser little.
    if (!pannello.querySelector("#cella-json")) {
      pannello.innerHTML = '<h2></h2><p class="significato"></p><table>' +
        CAMPI.map((f) => "<tr><td>" + f + "</td><td></td></tr>").join("") + '</table><pre id="cella-json"></pre>';
    }
    pannello.querySelector("h2").textContent = "Cell " + c + " ";
    const piccolo = document.createElement("small");
    piccolo.textContent = km(inizioCella(c)) + " \u2013 " + km(inizioCella(c + 1));
    pannello.querySelector("h2").appendChild(piccolo);
    const valori = pannello.querySelectorAll("td:last-child");
    CAMPI.forEach((f, i) => { valori[i].textContent = v[f]; });
    pannello.querySelector(".significato").textContent = sig.join("\n");
    pannello.dataset.cella = c;
    // The cell exactly as dump writes it.
    pannello.querySelector("#cella-json").textContent = JSON.stringify(v);
  }
  // The panel shows the cell pointed at, else the one kept, else the hint; a cell past the
  // data says so.
  function aggiornaPannello() {
    const c = puntata >= 0 ? puntata : scelta;
    if (c < 0) {
      pannello.innerHTML = vuoto;
      delete pannello.dataset.cella;
      return;
    }
    mostraCella();
    if (c > ultimaDati) pannello.querySelector(".significato").textContent = "past the end of the data: no values";
  }

  // ---- timetable, search, layers ----------------------------------------------------------
  const corpo = document.querySelector("#orario tbody");
  let nomi = [];
  const lista = document.getElementById("nomi");
  const campo = document.getElementById("strati");
  const caselle = {};
  for (const s of STRATI) {
    const l = document.createElement("label");
    l.innerHTML = '<input type="checkbox" checked><span class="campione"></span><span class="nome"></span>';
    l.querySelector(".campione").style.background = s.colore;
    const box = l.querySelector("input");
    box.dataset.strato = s.id;
    box.addEventListener("change", () => { acceso[s.id] = box.checked; chiedi(); });
    caselle[s.id] = l;
    campo.appendChild(l);
  }
  // What the lists of the page show of the data: rebuilt with new data.
  function riempiElenchi() {
    corpo.textContent = "";
    for (const s of oggetti.stazioni) {
      const tr = document.createElement("tr");
      for (const t of [s.t, km(s.p), orarioDi(s.arrivo ?? s.transito), orarioDi(s.partenza), s.campi.sosta ? s.campi.sosta + " s" : ""]) {
        const td = document.createElement("td"); td.textContent = t; tr.appendChild(td);
      }
      if (s.transito !== null && s.transito !== undefined) tr.title = "passing time";
      // Reached with Tab, chosen with Enter or Space as with a click.
      tr.tabIndex = 0;
      tr.addEventListener("click", () => vaiA(s));
      tr.addEventListener("keydown", (e) => {
        if (e.key === "Enter" || e.key === " ") { e.preventDefault(); e.stopPropagation(); vaiA(s); }
      });
      corpo.appendChild(tr);
    }
    // Found by the search: stations and boards (offered as you type), and every other named
    // item (a signal as "S 12+250", a speed board, a slowdown...).
    nomi = [];
    for (const s of oggetti.stazioni) nomi.push({ nome: s.t, o: s });
    for (const b of oggetti.cartelli) nomi.push({ nome: b.righe.join(" "), o: b });
    lista.textContent = "";
    for (const x of nomi) { const o = document.createElement("option"); o.value = x.nome; lista.appendChild(o); }
    for (const id of ["segnali", "velocita", "rallentamenti", "marche", "montagne"]) for (const o of oggetti[id]) nomi.push({ nome: o.t, o });
    for (const s of STRATI) caselle[s.id].querySelector(".nome").textContent = s.nome + " (" + oggetti[s.id].length + ")";
    const nota = document.getElementById("nota-mappa");
    document.getElementById("mappa-tela").hidden = !D.tracciato;
    nota.hidden = !!D.tracciato;
    nota.textContent = D.tracciato ? "" : D.nota_tracciato || "No track plan.";
  }
  riempiElenchi();
  function vaiA(o) {
    const p = o.p !== undefined ? o.p : o.da;
    vai(Math.min(o.da, p) - 600, Math.max(o.a, p) + 600);
    scelta = cellaDi(p);
    aggiornaPannello();
    chiediSopra();
  }
  // A place written as "km 22.6", "22.6 km" or "22+600": metres, or null.
  function metriDi(q) {
    let r = /^(?:km\s*)?(-?\d+(?:[.,]\d+)?)\s*(?:km)?$/.exec(q);
    if (r && (/km/.test(q))) return Number(r[1].replace(",", ".")) * 1000;
    r = /^(?:km\s*)?(-?\d+)\+(\d{1,3})$/.exec(q);
    if (r) return Number(r[1]) * 1000 + (r[1].startsWith("-") ? -1 : 1) * Number(r[2]);
    return null;
  }
  const ricerca = { testo: "", indice: -1 };
  document.getElementById("cerca").addEventListener("submit", (e) => {
    e.preventDefault();
    const q = document.getElementById("testo-cerca").value.trim().toLowerCase().replace(/\s+/g, " ");
    const esito = document.getElementById("esito-cerca");
    const m = metriDi(q);
    if (m !== null) {
      if (m < inizioCella(0) || m > inizioCella(N)) { esito.textContent = "not on the route"; return; }
      esito.textContent = km(m);
      vaiA({ p: m, da: m, a: m });
      return;
    }
    const trovati = q ? nomi.filter((x) => x.nome.toLowerCase().replace(/\s+/g, " ").includes(q)) : [];
    if (trovati.length === 0) { esito.textContent = q ? "not found" : ""; return; }
    ricerca.indice = ricerca.testo === q ? (ricerca.indice + 1) % trovati.length : 0;
    ricerca.testo = q;
    const x = trovati[ricerca.indice];
    esito.textContent = (ricerca.indice + 1) + " of " + trovati.length + ": " + x.nome;
    vaiA(x.o);
  });
  // In a narrow window the side panel folds away behind a button.
  const piega = document.getElementById("piega");
  piega.addEventListener("click", () => {
    const aperto = document.body.classList.toggle("pannello-aperto");
    piega.setAttribute("aria-expanded", aperto ? "true" : "false");
    chiedi();
  });

  // ---- pointer and keys -------------------------------------------------------------------
  function cellaSullaMappa(x, y) {
    if (!trasforma) return -1;
    const { s, ox, oy } = trasforma;
    let meglio = 400, m = NaN;  // squared pixels: within 20 px
    const ind = livelloPer(s).ind;
    const k0 = Math.max(0, primoDopo(ind, da) - 1), k1 = Math.min(ind.length - 1, primoDopo(ind, a));
    for (let k = k0; k < k1; k++) {
      const i = ind[k], j = ind[k + 1];
      if (isNaN(TX[i]) || isNaN(TX[j])) continue;
      const ax = ox + TX[i] * s, ay = oy + TY[i] * s, bx = ox + TX[j] * s, by = oy + TY[j] * s;
      const dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
      const f = l2 > 0 ? Math.max(0, Math.min(1, ((x - ax) * dx + (y - ay) * dy) / l2)) : 0;
      const ex = ax + f * dx - x, ey = ay + f * dy - y, d2 = ex * ex + ey * ey;
      if (d2 < meglio) { meglio = d2; m = TM[i] + f * (TM[j] - TM[i]); }
    }
    return isNaN(m) ? -1 : cellaDi(m);
  }
  let trascina = null;
  const punta = (nuova) => {
    if (nuova === puntata) return;
    puntata = nuova;
    aggiornaPannello();
    chiediSopra();
  };
  for (const c of [tela.mappa, tela.profili]) {
    const sulProfilo = c === tela.profili;
    c.addEventListener("wheel", (e) => {
      e.preventDefault();
      const r = c.getBoundingClientRect();
      const centro = sulProfilo ? mDi(e.clientX - r.left, r.width) : (puntata >= 0 ? inizioCella(puntata) : (da + a) / 2);
      ingrandisci(Math.exp(Math.max(-3, Math.min(3, e.deltaY * (e.deltaMode ? 0.05 : 0.002)))), centro);
    }, { passive: false });
    c.addEventListener("mousedown", (e) => {
      trascina = { x: e.clientX, da, a, w: tela.profili.getBoundingClientRect().width, mosso: false };
      cursore = false;
      grafici.focus({ preventScroll: true });
    });
    c.addEventListener("mousemove", (e) => {
      if (trascina && trascina.mosso) return;
      const r = c.getBoundingClientRect();
      const x = e.clientX - r.left, y = e.clientY - r.top;
      if (sulProfilo) punta(x >= MARGINE && x <= r.width - DESTRA && geometria && y <= geometria.yAsse ? cellaDi(mDi(x, r.width)) : -1);
      else punta(cellaSullaMappa(x, y));
    });
    c.addEventListener("mouseleave", () => punta(-1));
    c.addEventListener("click", () => {
      if (trascina && trascina.mosso) return;
      if (puntata >= 0) { scelta = puntata; aggiornaPannello(); chiediSopra(); }
    });
  }
  window.addEventListener("mousemove", (e) => {
    if (!trascina || !(e.buttons & 1)) return;
    const dx = e.clientX - trascina.x;
    if (Math.abs(dx) > 2) trascina.mosso = true;
    const dm = dx / (trascina.w - MARGINE - DESTRA) * (trascina.a - trascina.da);
    vai(trascina.da - dm, trascina.a - dm);
  });
  window.addEventListener("mouseup", () => { setTimeout(() => { trascina = null; }, 0); });
  grafici.addEventListener("focus", () => { if (grafici.matches(":focus-visible")) { cursore = true; chiediSopra(); } });
  grafici.addEventListener("blur", () => { if (cursore) { cursore = false; chiediSopra(); } });
  document.addEventListener("keydown", (e) => {
    if (e.target instanceof HTMLInputElement && e.target.type !== "checkbox") return;
    if (e.target instanceof HTMLButtonElement && (e.key === "Enter" || e.key === " ")) return;
    const w = a - da, centro = (da + a) / 2;
    const nelGrafico = e.target === grafici;
    switch (e.key) {
      case "ArrowLeft": vai(da - w * (e.shiftKey ? 1 : 0.2), a - w * (e.shiftKey ? 1 : 0.2)); break;
      case "ArrowRight": vai(da + w * (e.shiftKey ? 1 : 0.2), a + w * (e.shiftKey ? 1 : 0.2)); break;
      case "+": case "=": ingrandisci(0.5, scelta >= 0 && inizioCella(scelta) >= da && inizioCella(scelta) <= a ? inizioCella(scelta) + CELLA / 2 : centro); break;
      case "-": case "_": ingrandisci(2, centro); break;
      case "Home": case "0": vai(TUTTO[0], TUTTO[1]); break;
      case "Escape": scelta = -1; puntata = -1; aggiornaPannello(); chiediSopra(); break;
      // The cell under the cursor (the middle of the view) is kept, as with a click.
      case "Enter": case " ":
        if (!nelGrafico) return;
        scelta = cellaCursore(); aggiornaPannello(); chiediSopra();
        break;
      default: return;
    }
    if (nelGrafico && !cursore) { cursore = true; chiediSopra(); }
    e.preventDefault();
  });
  window.addEventListener("resize", () => chiedi());

  // ---- the address keeps the place ----------------------------------------------------------
  // Written once the view settles, at most a few times a second, and checked afterwards: a
  // browser may refuse to change the address too often, and then it is written again later.
  let scritto = "";
  function frammento() {
    const p = ["da=" + Math.round(da), "a=" + Math.round(a)];
    if (scelta >= 0) p.push("cella=" + scelta);
    const spenti = STRATI.filter((s) => !acceso[s.id]).map((s) => s.id);
    if (spenti.length) p.push("senza=" + spenti.join(","));
    return "#" + p.join("&");
  }
  const INTERVALLO = 350;
  let ultimaScrittura = -Infinity, attesaIndirizzo = 0;
  function scriviIndirizzo() {
    attesaIndirizzo = 0;
    const f = frammento();
    if (f === location.hash) { scritto = f; return; }
    ultimaScrittura = performance.now();
    scritto = f;
    try { history.replaceState(null, "", f); } catch (e) { /* a page opened where the address cannot change */ }
    // Refused or throttled: try again a little later.
    if (location.hash !== f) attesaIndirizzo = setTimeout(scriviIndirizzo, 1000);
  }
  function indirizzoPiuTardi() {
    if (attesaIndirizzo) return;
    const prima = ultimaScrittura + INTERVALLO - performance.now();
    attesaIndirizzo = setTimeout(scriviIndirizzo, Math.max(60, prima));
  }
  window.addEventListener("pagehide", () => { if (frammento() !== location.hash) scriviIndirizzo(); });
  function leggiFrammento() {
    const h = location.hash.replace(/^#/, "");
    if (!h || "#" + h === scritto) return false;
    const q = new URLSearchParams(h);
    const n = (k) => (q.has(k) && isFinite(Number(q.get(k))) ? Number(q.get(k)) : null);
    const c = n("cella");
    if (c !== null && c >= 0 && c < N) scelta = Math.floor(c);
    if (n("da") !== null && n("a") !== null && n("a") > n("da")) vai(n("da"), n("a"));
    else if (c !== null && scelta >= 0) vai(inizioCella(scelta) - 2 * CELLA, inizioCella(scelta) + 3 * CELLA);
    // The layers the address names are off, every other one on.
    const spenti = (q.get("senza") || "").split(",");
    for (const box of campo.querySelectorAll("input")) {
      box.checked = !spenti.includes(box.dataset.strato);
      acceso[box.dataset.strato] = box.checked;
    }
    aggiornaPannello();
    chiedi();
    return true;
  }
  window.addEventListener("hashchange", leggiFrammento);

  // ---- drawing ------------------------------------------------------------------------------
  // A change of the view draws everything at the next frame; a move of the pointer only the
  // layer above.
  let chiesto = false, fondo = false;
  function chiedi() {
    fondo = true;
    chiediSopra();
  }
  function chiediSopra() {
    if (chiesto) return;
    chiesto = true;
    requestAnimationFrame(disegna);
  }
  function disegna() {
    chiesto = false;
    const t0 = performance.now();
    if (fondo) {
      fondo = false;
      disegnati = {};
      if (D.tracciato) disegnaMappa();
      disegnati.ms_mappa = performance.now() - t0;
      disegnaProfili();
    }
    disegnaSopra();
    indirizzoPiuTardi();
    disegnati.ms = performance.now() - t0;
    document.documentElement.dataset.pronto = "1";
  }

  // New data for the page (a newer compile of the same scenario): the view keeps its place,
  // zoom, layers and kept cell where they still lie on the route.
  window.compattatoreAggiorna = function (dati) {
    carica(typeof dati === "string" ? JSON.parse(dati) : dati);
    riempiElenchi();
    if (scelta >= N) scelta = -1;
    puntata = -1;
    const prima = [da, a];
    da = NaN;  // so that vai() takes the stretch again, within the new route, and draws
    vai(prima[0], prima[1]);
    aggiornaPannello();
    chiedi();
  };

  // What the page drew last and where it is, for a test or a curious author.
  window.vista = {
    stato: () => ({ da, a, scelta, puntata, strati: { ...acceso }, disegnati, celle: N, ultimaDati }),
    vai: (p, q) => { vai(p, q); },
    // Where metre m lies across the window, on the profiles.
    xDi: (m) => tela.profili.getBoundingClientRect().left + xDi(m, tela.profili.getBoundingClientRect().width),
    // Where metre m lies on the map's canvas, or null.
    suMappa: (m) => (trasforma && puntoDi(m) ? [trasforma.ox + PX * trasforma.s, trasforma.oy + PY * trasforma.s] : null),
    // Draws everything at once and gives the time it took, in milliseconds.
    disegna: () => { fondo = true; disegna(); return disegnati.ms; },
    cella: (c) => { scelta = c; vai(inizioCella(c) - 2 * CELLA, inizioCella(c) + 3 * CELLA); aggiornaPannello(); chiediSopra(); },
    // The colours text is written in on the canvases, with the background beneath.
    coloriTesto: () => [
      ...STRATI.map((s) => [s.testo, "#fafafa"]), ...STRATI.map((s) => [s.testo, "#f7f7f7"]),
      ["#424242", "#ffffff"], ["#616161", "#ffffff"], ["#616161", "#eeeeee"], ["#212121", "#ffffff"],
      ["#1565c0", "#ffffff"], ["#6d4c41", "#ffffff"], ["#2e7d32", "#ffffff"],
    ],
  };
  leggiFrammento();
  chiedi();
})();
