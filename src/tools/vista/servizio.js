"use strict";
// The page as `serve` gives it: it listens to the server's news of each compile. A build
// redraws the view in place (window.compattatoreAggiorna keeps the stretch in view, the
// layers and the kept cell); a compile that failed leaves the last good drawing, dimmed,
// under the list of its messages, until the sources compile again.
(function () {
  const stile = document.createElement("style");
  stile.textContent =
    "#messaggi { position: fixed; left: 12px; bottom: 12px; max-width: min(760px, calc(100% - 360px)); max-height: 40%;" +
    " overflow: auto; background: #fff; border: 1px solid #bdbdbd; box-shadow: 0 2px 8px rgba(0,0,0,.25); padding: 6px 10px; z-index: 10; }" +
    "#messaggi[hidden] { display: none; }" +
    "#messaggi h2 { display: flex; justify-content: space-between; }" +
    "#messaggi ul { margin: 0; padding: 0; list-style: none; font-family: monospace; font-size: 12px; }" +
    "#messaggi li { padding: 2px 0; border-bottom: 1px solid #eee; white-space: pre-wrap; }" +
    "#messaggi li.error .livello { color: #b71c1c; font-weight: bold; }" +
    "#messaggi li.warning .livello { color: #e65100; font-weight: bold; }" +
    "#messaggi li.va { cursor: pointer; }" +
    "#messaggi li.va:hover, #messaggi li.va:focus { background: #fff3e0; outline: none; }" +
    "body.superata #grafici { opacity: 0.35; filter: grayscale(0.6); }" +
    "#stato-servizio { font-size: 12px; color: #616161; }" +
    "#stato-servizio.errore { color: #b71c1c; font-weight: bold; }";
  document.head.appendChild(stile);

  const stato = document.createElement("span");
  stato.id = "stato-servizio";
  stato.textContent = "connecting\u2026";
  document.querySelector("header").appendChild(stato);

  const riquadro = document.createElement("section");
  riquadro.id = "messaggi";
  riquadro.hidden = true;
  riquadro.setAttribute("role", "status");
  riquadro.innerHTML = "<h2><span>Messages</span><span class=\"conta\"></span></h2><ul></ul>";
  document.body.appendChild(riquadro);
  const lista = riquadro.querySelector("ul");

  function mostra(n) {
    document.body.classList.toggle("superata", !n.riuscita);
    stato.classList.toggle("errore", !n.riuscita);
    stato.textContent = n.riuscita
      ? "built" + (n.avvisi ? ", " + n.avvisi + (n.avvisi === 1 ? " warning" : " warnings") : "")
      : "not built: the sources have errors (status " + n.stato + ")";
    lista.replaceChildren();
    for (const d of n.diagnostica) {
      const li = document.createElement("li");
      if (d.livello) li.className = d.livello;
      if (d.file) {
        const posto = document.createElement("span");
        posto.className = "posto";
        posto.textContent = d.file + ":" + d.riga + ":" + d.colonna + ": ";
        li.appendChild(posto);
      }
      if (d.livello) {
        const l = document.createElement("span");
        l.className = "livello";
        l.textContent = d.livello + (d.codice ? " " + d.codice : "") + ": ";
        li.appendChild(l);
      }
      li.appendChild(document.createTextNode(d.testo));
      if (d.metri >= 0) {
        // A message with a place on the route: a click (or Enter) goes there and keeps its
        // cell, marked on the map and on the lanes.
        li.classList.add("va");
        li.tabIndex = 0;
        li.title = "km " + (d.metri / 1000).toFixed(3) + ": show it on the route";
        const va = () => window.vista.cella(Math.floor(d.metri / 50) + 1);
        li.addEventListener("click", va);
        li.addEventListener("keydown", (e) => { if (e.key === "Enter") va(); });
      }
      lista.appendChild(li);
    }
    riquadro.querySelector(".conta").textContent =
      n.errori + (n.errori === 1 ? " error, " : " errors, ") + n.avvisi + (n.avvisi === 1 ? " warning" : " warnings");
    riquadro.hidden = n.diagnostica.length === 0;
    document.documentElement.dataset.versione = n.versione;
  }

  const fonte = new EventSource("eventi" + location.search);
  fonte.onmessage = (e) => {
    const n = JSON.parse(e.data);
    if (n.dati) window.compattatoreAggiorna(n.dati);
    mostra(n);
    // When the page had drawn each result: on the clock of the system, for a benchmark.
    const ora = () => performance.timeOrigin + performance.now();
    const v = n.versione;
    window.servizio = { versione: v, disegnato: ora(), dipinto: null };
    requestAnimationFrame(() => setTimeout(() => {
      if (window.servizio.versione === v) window.servizio.dipinto = ora();
    }, 0));
  };
  fonte.onerror = () => {
    stato.classList.add("errore");
    stato.textContent = "the server has ended: this page no longer follows the sources";
  };
})();
