// The page: input, settings, the address, and the results the engine sends. Every number the
// page shows is a text the engine made with the programs' number pictures; the page only
// places texts, sorts by the values it is given and draws the charts.
"use strict";
/* global DurnixEngine, createDurnix */

const parameters = ["a", "b", "c", "alpha", "beta", "gamma"];
const $ = (id) => document.getElementById(id);

// ---- the engine: in a worker, or in the page where no worker can be started ----

let post = null;
const pending = new Map();
let nextId = 1;

function receive(message) {
  if (message.type === "ready") return;
  if (message.type === "broken") return engineBroken(message.message);
  const handler = pending.get(message.id);
  if (handler) handler(message);
}

function engineBroken(reason) {
  showStatus("The analysis could not be loaded: " + reason, true);
}

function startInPage() {
  const script = document.createElement("script");
  // The loader that holds its WebAssembly: a page opened from a folder may fetch nothing.
  script.src = "durnix-web-inline.js";
  script.onload = () => createDurnix().then((module) => {
    const engine = new DurnixEngine(module, (message) => setTimeout(() => receive(message), 0));
    post = (request) => engine.handle(request);
    engineReady();
  }, (error) => engineBroken(String(error)));
  script.onerror = () => engineBroken("durnix-web-inline.js is missing");
  document.head.appendChild(script);
}

function startEngine() {
  let worker = null;
  try {
    worker = new Worker("worker.js");
  } catch (error) {
    return startInPage();
  }
  let ready = false;
  worker.onmessage = (event) => {
    if (!ready && event.data.type === "ready") {
      ready = true;
      post = (request) => worker.postMessage(request);
      engineReady();
      return;
    }
    receive(event.data);
  };
  // A worker that cannot load (a page opened from a folder): the engine runs in the page.
  worker.onerror = (event) => {
    event.preventDefault();
    if (!ready) {
      worker.terminate();
      startInPage();
    }
  };
}

function request(message, handler) {
  message.id = nextId++;
  pending.set(message.id, handler);
  post(message);
  return message.id;
}

function check(field, text) {
  return new Promise((resolve) => {
    request({type: "check", field, text}, (answer) => {
      pending.delete(answer.id);
      resolve(answer.message);
    });
  });
}

// ---- messages beside the fields ----

function showStatus(text, bad) {
  const status = $("status");
  status.textContent = text;
  status.classList.toggle("bad", Boolean(bad));
}

function setMessage(id, text) {
  const message = $(id + "-message");
  message.textContent = text;
  const field = $(id);
  if (field) field.setAttribute("aria-invalid", text ? "true" : "false");
}

async function checkField(id, field) {
  const message = await check(field || id, $(id).value);
  setMessage(id, message);
  return !message;
}

const matrixIds = [];
function buildMatrix() {
  const grid = $("matrix");
  const axes = ["a′", "b′", "c′"], old = ["a", "b", "c"];
  for (let i = 0; i < 3; ++i) {
    for (let j = 0; j < 3; ++j) {
      const id = "m" + (i + 1) + (j + 1);
      matrixIds.push(id);
      const label = document.createElement("label");
      label.htmlFor = id;
      label.className = "visually-hidden";
      label.textContent = "coefficient of " + old[j] + " in " + axes[i];
      const input = document.createElement("input");
      input.id = id;
      input.value = i === j ? "1" : "0";
      input.inputMode = "decimal";
      input.autocomplete = "off";
      input.setAttribute("aria-describedby", "matrix-message");
      grid.append(label, input);
    }
  }
}

async function checkMatrix() {
  const messages = await Promise.all(matrixIds.map((id) => check("element", $(id).value)));
  let shown = "";
  matrixIds.forEach((id, k) => {
    $(id).setAttribute("aria-invalid", messages[k] ? "true" : "false");
    if (messages[k] && !shown) shown = id + ": " + messages[k];
  });
  // Nine numbers: the matrix whole, which must not be singular.
  if (!shown) shown = await check("matrix", matrixText());
  $("matrix-message").textContent = shown;
  return !shown;
}

function matrixText() {
  return matrixIds.map((id) => $(id).value.trim()).join(",");
}

// The settings with a text field, and their values when the address leaves them out.
const settingFields = ["criterion", "error", "su-k", "su-floor", "assume-su", "stability-samples"];
const screeningDefaults = {"su-k": "3", "su-floor": "0.01", "assume-su": "", "stability-samples": "0"};

async function checkSettings() {
  const checks = await Promise.all([...settingFields.map((id) => checkField(id)), checkMatrix()]);
  return checks.every(Boolean);
}

function settings() {
  return {
    format: $("format").value,
    criterion: $("criterion").value.trim(),
    error: $("error").value.trim(),
    first: $("levels").value === "first",
    loop: Number($("loop").value),
    determinant: Number($("determinant").value),
    matrix: matrixText(),
    suK: $("su-k").value.trim(),
    suFloor: $("su-floor").value.trim(),
    assumeSu: $("assume-su").value.trim(),
    samples: $("stability-samples").value.trim(),
    prereduce: $("prereduce").checked,
  };
}

// ---- the address: #cell=a,b,c,alpha,beta,gamma&centring=F&criterion=1&error=0.1, and the
// screening's settings where they are not the defaults: &su_k=3&su_floor=0.01&
// assume_su=a,b,c,alpha,beta,gamma&stability_samples=200&prereduce=1 ----

// The address's names of the screening's fields, as the batch program's options name them.
const screeningKeys = {"su-k": "su_k", "su-floor": "su_floor", "assume-su": "assume_su",
  "stability-samples": "stability_samples"};

function addressOfCell() {
  const parts = ["cell=" + parameters.map((p) => encodeURIComponent($(p).value.trim())).join(",")];
  parts.push("centring=" + $("centring").value);
  parts.push("criterion=" + encodeURIComponent($("criterion").value.trim()));
  parts.push("error=" + encodeURIComponent($("error").value.trim()));
  if ($("levels").value === "first") parts.push("levels=first");
  if ($("loop").value !== "0") {
    parts.push(($("loop").value === "1" ? "super=" : "sub=") + $("determinant").value);
  }
  if ($("centring").value === "X") {
    parts.push("matrix=" + matrixIds.map((id) => encodeURIComponent($(id).value.trim())).join(","));
  }
  for (const [id, key] of Object.entries(screeningKeys)) {
    const value = $(id).value.trim();
    if (value !== screeningDefaults[id]) parts.push(key + "=" + encodeURIComponent(value));
  }
  if ($("prereduce").checked) parts.push("prereduce=1");
  return "#" + parts.join("&");
}

// Fills the fields from the address; true when it names a cell.
function fillFromAddress() {
  const hash = location.hash.replace(/^#/, "");
  if (!hash) return false;
  const values = new Map();
  for (const part of hash.split("&")) {
    const equals = part.indexOf("=");
    if (equals > 0) values.set(part.slice(0, equals), decodeURIComponent(part.slice(equals + 1)));
  }
  if (values.has("criterion")) $("criterion").value = values.get("criterion");
  if (values.has("error")) $("error").value = values.get("error");
  $("levels").value = values.get("levels") === "first" ? "first" : "all";
  $("loop").value = values.has("super") ? "1" : values.has("sub") ? "2" : "0";
  const determinant = values.get("super") || values.get("sub");
  if (determinant) $("determinant").value = determinant;
  if (values.has("centring")) {
    const letter = values.get("centring").toUpperCase();
    const known = [...$("centring").options].some((o) => o.value === letter);
    $("centring").value = known ? letter : "P";
    if (!known) showStatus("The address names no centring \"" + values.get("centring") + "\".", true);
  }
  for (const [id, key] of Object.entries(screeningKeys)) {
    $(id).value = values.has(key) ? values.get(key) : screeningDefaults[id];
  }
  $("prereduce").checked = ["1", "true", "yes"].includes(values.get("prereduce"));
  if (values.has("matrix")) {
    values.get("matrix").split(",").forEach((text, k) => {
      if (k < 9) $(matrixIds[k]).value = text;
    });
  }
  if (!values.has("cell")) return false;
  const cell = values.get("cell").split(",");
  parameters.forEach((p, k) => { $(p).value = cell[k] === undefined ? "" : cell[k]; });
  return true;
}

// ---- runs ----

let lastRun = null;
let lastRunOfCell = false;  // the last run was of the typed cell
let run = null;  // the run shown: {id, records (the rows of the table), marks, started}
let currentRun = 0;

async function analyseCell() {
  const [checks, good] = await Promise.all([Promise.all(parameters.map((p) => checkField(p))),
    checkSettings()]);
  if (!checks.every(Boolean) || !good) {
    showStatus("Please correct the fields marked.", true);
    return;
  }
  // The cell goes through the reader of Durnix data files, as one line of a file "cell".
  const line = parameters.map((p) => $(p).value.trim()).join(" ") + " " + $("centring").value + "\n";
  start([{name: "cell", bytes: new TextEncoder().encode(line)}]);
  lastRunOfCell = true;
}

async function analyseText() {
  const text = $("text").value;
  if (!text.trim()) {
    setMessage("text", "Paste a text first.");
    return;
  }
  setMessage("text", "");
  if (!(await checkSettings())) return showStatus("Please correct the fields marked.", true);
  start([{name: "pasted", bytes: new TextEncoder().encode(text)}]);
}

async function analyseFiles(fileList) {
  const files = [...fileList];
  if (files.length === 0) return;
  $("files-message").textContent = "";
  if (!(await checkSettings())) return showStatus("Please correct the fields marked.", true);
  const inputs = [];
  for (const file of files) {
    try {
      inputs.push({name: file.name || "file", bytes: await contentsOf(file)});
    } catch (error) {
      $("files-message").textContent = file.name + ": cannot be read (" + error + ")";
    }
  }
  if (inputs.length > 0) start(inputs);
}

// The bytes of a file; gzip data (by its magic bytes, whatever the name) decompressed by the
// browser, as the batch program reads it. The name stays, with its ".gz".
async function contentsOf(file) {
  const bytes = new Uint8Array(await file.arrayBuffer());
  if (bytes.length < 2 || bytes[0] !== 0x1f || bytes[1] !== 0x8b ||
      typeof DecompressionStream === "undefined") {
    return bytes;
  }
  const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream("gzip"));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

function start(inputs) {
  lastRun = inputs;
  lastRunOfCell = false;
  const box = $("progress-box");
  box.hidden = false;
  $("progress").value = 0;
  $("progress-text").textContent = "Analysing…";
  showStatus("Analysing…");
  const records = [];
  const started = performance.now();
  const id = request({type: "run", inputs, settings: settings()}, (message) => {
    if (message.id !== currentRun) return pending.delete(message.id);  // a run given up
    if (message.type === "records") {
      for (const record of message.records) records.push(record);
      $("progress").value = message.total > 0 ? message.bytes / message.total : 1;
      $("progress-text").textContent = records.length + (records.length === 1 ? " cell" : " cells");
    } else if (message.type === "done") {
      pending.delete(id);
      box.hidden = true;
      run = {id, records, marks: message.marks, started};
      show(run);
    } else if (message.type === "failed") {
      pending.delete(id);
      box.hidden = true;
      if (message.field && $(message.field + "-message")) setMessage(message.field, message.message);
      showStatus(message.message, true);
    }
  });
  currentRun = id;
}

// ---- showing the results ----

function escape(text) {
  return String(text).replace(/[&<>"']/g, (c) => ({
    "&": "&amp;", "<": "&lt;", ">": "&gt;", "\"": "&quot;", "'": "&#39;"}[c]));
}

// How many results have been shown, and how long the last run took from its start to the
// page showing it, for scripts that drive the page (tests, benchmarks).
let shownRuns = 0;

function show(shown) {
  const count = shown.records.length;
  const results = shown.records.filter((r) => r.bravais).length;
  showStatus(count + (count === 1 ? " cell, " : " cells, ") + results +
    (results === 1 ? " with a result." : " with results."));
  $("downloads").hidden = count === 0;
  $("details").innerHTML = "";
  $("table-box").innerHTML = "";
  const finish = () => {
    void document.body.offsetHeight;  // the layout of what is shown, within the time taken
    document.body.dataset.seconds = String((performance.now() - shown.started) / 1000);
    document.body.dataset.shownAt = String(performance.now() / 1000);
    document.body.dataset.shown = String(++shownRuns);
  };
  if (count === 1) {
    details(0, (view) => {
      $("details").innerHTML = view ? detailsHtml(view, shown.marks) : "";
      finish();
    });
    return;
  }
  if (count > 1) {
    sortKey = null;
    page = 0;
    order = shown.records.map((_, n) => n);
    renderTable();
  } else {
    showStatus("The input holds no cell.", true);
  }
  finish();
}

// The details of record n of the run shown, from the engine.
function details(n, then) {
  const shown = run;
  request({type: "details", run: shown.id, index: n}, (message) => {
    pending.delete(message.id);
    if (run === shown) then(message.view);
  });
}

const columns = [
  {key: "n", label: "#", value: (r, n) => n},
  {key: "name", label: "Name", text: (r) => r.name},
  {key: "latt", label: "Latt", text: (r) => r.centring || ""},
  ...parameters.map((p, k) => ({key: p, label: ["a", "b", "c", "α", "β", "γ"][k],
    numeric: true, value: (r) => (r.cellValues ? r.cellValues[k] : null),
    show: (r) => (r.cell ? r.cell[k] : "")})),
  {key: "bravais", label: "Bravais", text: (r) => r.bravais || ""},
  {key: "system", label: "System", text: (r) => r.system || ""},
  {key: "verdict", label: "Verdict", text: (r) => r.verdict || ""},
  {key: "fom", label: "FOM", numeric: true, value: (r) => (r.bravais ? r.fomValue : null),
    show: (r) => r.fom || ""},
  {key: "flag", label: "Flag", text: (r) => r.flag || ""},
  {key: "note", label: "Note", text: (r) => r.reason},
];

let sortKey = null, sortUp = true, order = [];

function sortBy(key) {
  if (sortKey === key) sortUp = !sortUp;
  else { sortKey = key; sortUp = true; }
  const column = columns.find((c) => c.key === key);
  const records = run.records;
  const keyOf = (n) => (column.value ? column.value(records[n], n) : column.text(records[n]));
  order = records.map((_, n) => n);
  order.sort((x, y) => {
    const p = keyOf(x), q = keyOf(y);
    // Records without the value go last either way.
    if (p === null || p === "") return q === null || q === "" ? x - y : 1;
    if (q === null || q === "") return -1;
    const d = typeof p === "number" ? p - q : String(p).localeCompare(String(q));
    return (sortUp ? d : -d) || x - y;
  });
  renderTable();
}

// The table shows a page of rows at a time: a browser lays out a table of ten thousand rows
// slowly, and nobody reads them at once. Sorting orders every row.
const pageSize = 500;
let page = 0;

function renderTable() {
  const head = columns.map((c) => {
    const sorted = sortKey === c.key ? (sortUp ? "ascending" : "descending") : "none";
    return "<th scope=\"col\" aria-sort=\"" + sorted + "\"><button type=\"button\" data-key=\"" +
      c.key + "\">" + escape(c.label) + "</button></th>";
  }).join("");
  const pages = Math.ceil(order.length / pageSize);
  page = Math.min(page, pages - 1);
  const first = page * pageSize, last = Math.min(first + pageSize, order.length);
  const rows = [];
  for (const n of order.slice(first, last)) {
    const record = run.records[n];
    const cells = columns.map((c) => {
      const text = c.key === "n" ? String(n + 1) : c.show ? c.show(record) : c.text(record);
      return "<td" + (c.numeric || c.key === "n" ? " class=\"number\"" : "") + ">" + escape(text) + "</td>";
    }).join("");
    rows.push("<tr tabindex=\"0\" data-n=\"" + n + "\" aria-expanded=\"false\">" + cells + "</tr>");
  }
  const pager = pages <= 1 ? "" : "<nav class=\"pager\" aria-label=\"Pages of the table\">" +
    "<button type=\"button\" data-page=\"-1\"" + (page === 0 ? " disabled" : "") + ">Previous</button> " +
    "<span>rows " + (first + 1) + "–" + last + " of " + order.length + "</span> " +
    "<button type=\"button\" data-page=\"1\"" + (page === pages - 1 ? " disabled" : "") + ">Next</button></nav>";
  $("table-box").innerHTML = pager + "<table class=\"cells\"><caption>Cells: choose a row for " +
    "its results; choose a heading to sort</caption><thead><tr>" + head + "</tr></thead><tbody>" +
    rows.join("") + "</tbody></table>";
}

function toggleRow(row) {
  const open = row.nextElementSibling && row.nextElementSibling.classList.contains("open-details");
  if (open) {
    row.nextElementSibling.remove();
    row.setAttribute("aria-expanded", "false");
    return;
  }
  const shown = run;
  details(Number(row.dataset.n), (view) => {
    if (!view || !row.isConnected || row.getAttribute("aria-expanded") === "true") return;
    const detail = document.createElement("tr");
    detail.className = "open-details";
    detail.innerHTML = "<td colspan=\"" + columns.length + "\">" + detailsHtml(view, shown.marks) + "</td>";
    row.after(detail);
    row.setAttribute("aria-expanded", "true");
  });
}

function cellRow(label, letters, cell, volume) {
  return "<tr><th scope=\"row\">" + escape(label) + "</th><td>" + escape(letters) + "</td>" +
    cell.map((v) => "<td class=\"number\">" + escape(v) + "</td>").join("") +
    "<td class=\"number\">" + escape(volume) + "</td></tr>";
}

function matrixHtml(caption, rows, columnsOf, rowsOf) {
  return "<table class=\"matrix-table\"><caption>" + caption + "</caption><tbody>" +
    rows.map((row, i) => "<tr><th scope=\"row\">" + rowsOf[i] + "</th>" +
      row.map((v) => "<td class=\"number\">" + escape(v) + "</td>").join("") + "</tr>").join("") +
    "</tbody><tfoot><tr><td></td>" + columnsOf.map((c) => "<td>" + c + "</td>").join("") +
    "</tr></tfoot></table>";
}

function axesHtml(axes) {
  if (axes.length === 0) return "";
  const angleHeads = axes.map((a) => "<th scope=\"col\">" + a.nr + "</th>").join("");
  // The deviation in double precision from the input cell, its s.u. and their ratio.
  const screened = axes[0].delta !== undefined;
  const screenHeads = screened ? "<th scope=\"col\">δ (°)</th><th scope=\"col\">σ(δ) (°)</th>" +
    "<th scope=\"col\">δ/σ</th>" : "";
  const screenCells = (a) => (screened ? ["delta", "sigma", "z"].map((k) =>
    "<td class=\"number\">" + escape(a[k] || "–") + "</td>").join("") : "");
  return "<table class=\"axes\"><caption>Two-fold axes in use</caption><thead><tr>" +
    "<th scope=\"col\">Nr</th><th scope=\"col\">D (Å)</th><th scope=\"col\">N</th>" +
    "<th scope=\"col\">Direct</th><th scope=\"col\">Reciprocal</th><th scope=\"col\">Dot</th>" +
    "<th scope=\"col\">Delta (°)</th>" + screenHeads + angleHeads + "</tr></thead><tbody>" +
    axes.map((a) => "<tr><th scope=\"row\">" + a.nr + "</th><td class=\"number\">" +
      escape(a.length) + "</td><td class=\"number\">" + escape(a.partners) + "</td><td>[" +
      escape(a.direct) + "]</td><td>(" + escape(a.reciprocal) + ")</td><td class=\"number\">" +
      escape(a.dot) + "</td><td class=\"number\">" + escape(a.deviation) + "</td>" + screenCells(a) +
      a.angles.map((x) => "<td class=\"number\">" + escape(x) + "</td>").join("") + "</tr>").join("") +
    "</tbody></table>";
}

// The deviation of every axis in use against the error and the criterion.
function chartSvg(axes, marks) {
  if (axes.length === 0 || !marks || !marks.criterion) return "";
  const width = 320, left = 84, right = 16, bar = 14, gap = 6, top = 8;
  const span = width - left - right;
  const scale = marks.criterion.value;
  const x = (v) => left + span * Math.min(v / scale, 1);
  const height = top + axes.length * (bar + gap) + 30;
  const parts = ["<svg class=\"chart\" viewBox=\"0 0 " + width + " " + height + "\" role=\"img\" " +
    "aria-label=\"Deviation of each two-fold axis against the experimental error " +
    escape(marks.error ? marks.error.picture : "") + " and the criterion " +
    escape(marks.criterion.picture) + " degrees\">"];
  axes.forEach((a, n) => {
    const y = top + n * (bar + gap);
    const within = marks.error && a.deviationValue <= marks.error.value;
    parts.push("<text x=\"" + (left - 6) + "\" y=\"" + (y + bar - 3) + "\" text-anchor=\"end\">[" +
      escape(a.direct) + "]</text>");
    parts.push("<rect x=\"" + left + "\" y=\"" + y + "\" width=\"" +
      Math.max(x(a.deviationValue) - left, 1) + "\" height=\"" + bar + "\" class=\"" +
      (within ? "within" : "beyond") + "\"><title>" + escape(a.deviation) + "°</title></rect>");
  });
  const base = top + axes.length * (bar + gap);
  // A label is centred on its line, except the criterion's: its line is the chart's right
  // end, so its label ends there and stays inside the picture.
  const mark = (value, label, cls, anchor) => {
    const at = x(value);
    parts.push("<line x1=\"" + at + "\" x2=\"" + at + "\" y1=\"" + (top - 4) + "\" y2=\"" + (base + 2) +
      "\" class=\"" + cls + "\"/><text x=\"" + at + "\" y=\"" + (base + 16) + "\" text-anchor=\"" + anchor +
      "\">" + escape(label) + "</text>");
  };
  if (marks.error) mark(marks.error.value, "error " + marks.error.picture, "error-mark", "middle");
  mark(scale, "criterion " + marks.criterion.picture, "criterion-mark", "end");
  parts.push("<line x1=\"" + left + "\" x2=\"" + left + "\" y1=\"" + (top - 4) + "\" y2=\"" + (base + 2) +
    "\" class=\"axis-line\"/>");
  parts.push("</svg>");
  return parts.join("");
}

function detailsHtml(view, marks) {
  const out = ["<article class=\"record\"><h2>" + escape(view.name) +
    (view.place && view.place !== view.name ? " <small>(" + escape(view.place) + ")</small>" : "") + "</h2>"];
  if (view.kind === "skipped") {
    out.push("<p class=\"reason\">Skipped: " + escape(view.message) + "</p></article>");
    return out.join("");
  }
  if (!view.stored) {
    if (view.cell) {
      out.push("<table class=\"cell-table\"><tbody>" + cellRow("Input", view.centring, view.cell, "") + "</tbody></table>");
    }
    out.push("<p class=\"reason\">No result: " + escape(view.message) + "</p></article>");
    return out.join("");
  }
  const head = "<thead><tr><th></th><th scope=\"col\">Latt</th><th scope=\"col\">a</th><th scope=\"col\">b</th>" +
    "<th scope=\"col\">c</th><th scope=\"col\">α</th><th scope=\"col\">β</th><th scope=\"col\">γ</th>" +
    "<th scope=\"col\">Volume</th></tr></thead>";
  for (const stored of view.stored) {
    out.push("<section class=\"stored\">");
    if (stored.position !== undefined) {
      out.push("<h3>Stored matrix " + stored.position + ", determinant class " + stored.determinant + "</h3>");
      out.push(matrixHtml("the stored matrix", stored.storedMatrix, ["a", "b", "c"], ["1", "2", "3"]));
    }
    const rows = [cellRow("Input", view.centring, stored.input, stored.inputVolume)];
    if (view.su) rows.push(cellRow("s.u.", "", view.su, ""));
    if (stored.reduced) rows.push(cellRow("Reduced", "P", stored.reduced, stored.reducedVolume));
    stored.results.forEach((r, level) => {
      rows.push(cellRow("Conventional " + (level + 1), r.bravais, r.cell, r.volume));
    });
    out.push("<table class=\"cell-table\"><caption>Cells (Å, °, Å³)</caption>" + head + "<tbody>" +
      rows.join("") + "</tbody></table>");
    if (stored.noAxes) out.push("<p class=\"reason\">No two-fold axes in the reduced cell.</p>");
    stored.results.forEach((r, level) => {
      out.push("<section class=\"result\"><h3>Level " + (level + 1) + ": <span class=\"bravais\">" +
        escape(r.bravais) + "</span> " + escape(r.system) + ", <span class=\"verdict " +
        (r.verdict === "metrically" ? "metric" : "pseudo") + "\">" + escape(r.verdict) +
        "</span>, FOM " + escape(r.fom) + "°</h3>");
      if (r.lattice !== undefined) out.push(resultScreeningHtml(r));
      out.push("<div class=\"matrices\">" +
        matrixHtml("New axes from the input axes", r.matrix, ["a", "b", "c"], ["a′", "b′", "c′"]) +
        matrixHtml("Coordinates from the input coordinates", r.coordinates, ["x", "y", "z"], ["x′", "y′", "z′"]) +
        "</div>");
      out.push("<div class=\"axes-box\">" + axesHtml(r.axes) + chartSvg(r.axes, marks) + "</div></section>");
    });
    if (stored.stop) {
      out.push("<p class=\"reason\">" + (stored.results.length ? "No further result: " : "No result: ") +
        escape(stored.stop) + "</p>");
    }
    if (stored.comparison) out.push(screeningHtml(view.reported, stored));
    out.push("</section>");
  }
  out.push("</article>");
  return out.join("");
}

// The setting-free lattice of a result, and whether it fits within the cell's s.u.s.
function resultScreeningHtml(r) {
  const within = r.metricSu === "yes" ? "every axis in use within its s.u.s" :
    r.metricSu === "no" ? "not every axis in use within its s.u.s" : "no s.u.s to judge by";
  return "<p class=\"result-screening\">Lattice <span class=\"bravais\">" + escape(r.lattice) +
    "</span>; " + within + (r.fomZ ? ", the largest δ/σ " + escape(r.fomZ) : "") + ".</p>";
}

// What each flag says, in plain words; a metric lattice higher than the reported one needs
// the intensities to decide: it is a candidate, not a verdict.
const flagWords = {
  inconsistent: "the cell breaks the metric constraints of its own reported crystal system",
  higher: "the metric lattice within the s.u.s (within the error without s.u.s) is higher than the " +
    "reported one: a candidate for missed symmetry or twinning, for the intensities to decide",
  pseudo_higher: "only the lattice within the criterion is higher than the reported one",
  consistent: "the metric lattice agrees with the reported one",
  unknown: "the record states no space group the tables know",
};

const warningWords = {
  far_setting: "the cell is given in a setting far from reduced, where the single-precision " +
    "reduction loses digits: choose “Reduce in double precision first”",
};

// The reported group, the metric lattices within the criterion, the error and the s.u.s,
// the flag, how close the first result's decisions are, and the warnings.
function screeningHtml(reported, stored) {
  const c = stored.comparison;
  const lattice = (v) => "<td class=\"bravais\">" + escape(v === null ? "–" : v) + "</td>";
  let group = "none stated";
  if (reported) {
    group = escape(reported.symbol) + " (" + (reported.lattice ? escape(reported.lattice) + ", " +
      escape(reported.system) : "unknown" + (reported.note ? ": " + escape(reported.note) : "")) +
      "), from " + escape(reported.source);
  }
  const out = ["<section class=\"screening\"><h3>Reported against metric</h3>",
    "<p>Reported space group: <span class=\"reported\">" + group + "</span></p>",
    "<table class=\"comparison\"><caption>Lattices</caption><thead><tr><th scope=\"col\">Reported</th>" +
    "<th scope=\"col\">Within the criterion</th><th scope=\"col\">Within the error</th>" +
    "<th scope=\"col\">Within the s.u.s</th></tr></thead><tbody><tr>" + lattice(c.reported) +
    lattice(c.criterion) + lattice(c.error) + lattice(c.su) + "</tr></tbody></table>",
    "<p>Flag: <span class=\"flag " + escape(c.flag) + "\">" + escape(c.flag) + "</span>: " +
    escape(flagWords[c.flag] || "") + ".</p>"];
  const s = stored.stability;
  if (s) {
    const margin = (v) => "<td class=\"number\">" + escape(v || "–") + "</td>";
    out.push("<table class=\"stability\"><caption>How close the first result's decisions are " +
      "(in σ)</caption><thead><tr><th scope=\"col\">Bravais type (criterion)</th>" +
      "<th scope=\"col\">Verdict (error)</th><th scope=\"col\">Setting (reduction)</th></tr></thead>" +
      "<tbody><tr>" + margin(s.criterionMargin) + margin(s.verdictMargin) + margin(s.reductionMargin) +
      "</tr></tbody></table>");
    out.push("<p class=\"stability-flags\">" + (s.flags.length ? "Unstable: " +
      s.flags.map((f) => "<span class=\"flag\">" + escape(f) + "</span>").join(", ") :
      "Every decision at least 3 σ from flipping.") + "</p>");
    if (s.samples) {
      out.push("<p class=\"samples\">Of " + s.samples.n + " copies perturbed within the s.u.s: " +
        "the same lattice " + escape(s.samples.sameLattice) + ", the same verdict " +
        escape(s.samples.sameVerdict) + ", an equivalent setting " + escape(s.samples.sameSetting) + ".</p>");
    }
  } else {
    out.push("<p class=\"stability-flags\">No s.u.s: no margins (give s.u.s for cells without).</p>");
  }
  for (const w of stored.warnings) {
    out.push("<p class=\"warning\">Warning <span class=\"flag\">" + escape(w) + "</span>: " +
      escape(warningWords[w] || "") + "</p>");
  }
  out.push("</section>");
  return out.join("");
}

// The JSON Lines or CSV of the run shown, from the engine, as a file to save.
function download(name, type, csv) {
  const shown = run;
  request({type: "download", run: shown.id, csv}, (message) => {
    pending.delete(message.id);
    if (!message.parts) return;
    const url = URL.createObjectURL(new Blob(message.parts, {type}));
    const link = document.createElement("a");
    link.href = url;
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  });
}

// ---- start ----

function engineReady() {
  showStatus("Ready.");
  document.body.dataset.ready = String(performance.now() / 1000);
  if (fillFromAddress()) analyseCell();
}

function bind() {
  buildMatrix();
  $("cell-form").addEventListener("submit", (event) => {
    event.preventDefault();
    if (!post) return;
    const address = addressOfCell();
    // A new address makes a history entry; its change runs the analysis.
    if (location.hash !== address) location.hash = address;
    else analyseCell();
  });
  $("text-form").addEventListener("submit", (event) => {
    event.preventDefault();
    if (post) analyseText();
  });
  $("settings-form").addEventListener("submit", (event) => event.preventDefault());
  $("files").addEventListener("change", () => { if (post) analyseFiles($("files").files); });
  const drop = $("drop");
  drop.addEventListener("dragover", (event) => { event.preventDefault(); drop.classList.add("over"); });
  drop.addEventListener("dragleave", () => drop.classList.remove("over"));
  drop.addEventListener("drop", (event) => {
    event.preventDefault();
    drop.classList.remove("over");
    if (post) analyseFiles(event.dataTransfer.files);
  });
  for (const p of parameters) $(p).addEventListener("change", () => { if (post) checkField(p); });
  // A changed setting runs the last input again.
  const rerun = async () => {
    if (!post || !lastRun) return;
    if (!(await checkSettings())) return;
    // A typed cell's settings are part of its address: the new address runs it again.
    const address = addressOfCell();
    if (lastRunOfCell && location.hash !== address) location.hash = address;
    else start(lastRun);
  };
  for (const id of settingFields) {
    $(id).addEventListener("change", async () => {
      if (!post) return;
      if (await checkField(id)) rerun();
    });
  }
  for (const id of ["levels", "loop", "determinant", "format", "prereduce"]) {
    $(id).addEventListener("change", rerun);
  }
  $("matrix").addEventListener("change", rerun);
  $("table-box").addEventListener("click", (event) => {
    const button = event.target.closest("th button");
    if (button) return sortBy(button.dataset.key);
    const turn = event.target.closest("button[data-page]");
    if (turn) {
      page += Number(turn.dataset.page);
      return renderTable();
    }
    const row = event.target.closest("tr[data-n]");
    if (row) toggleRow(row);
  });
  $("table-box").addEventListener("keydown", (event) => {
    const row = event.target.closest("tr[data-n]");
    if (row && (event.key === "Enter" || event.key === " ")) {
      event.preventDefault();
      toggleRow(row);
    }
  });
  $("download-jsonl").addEventListener("click", () => {
    if (run) download("durnix.jsonl", "application/jsonl", false);
  });
  $("download-csv").addEventListener("click", () => {
    if (run) download("durnix.csv", "text/csv", true);
  });
  window.addEventListener("hashchange", () => { if (post && fillFromAddress()) analyseCell(); });
  if ("serviceWorker" in navigator && location.protocol.startsWith("http")) {
    navigator.serviceWorker.register("sw.js").catch(() => {});
  }
}

window.addEventListener("error", (event) => {
  showStatus("Something went wrong: " + event.message, true);
});
bind();
startEngine();
