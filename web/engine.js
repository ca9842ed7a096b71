// The analysis engine: drives the WebAssembly module (durnix-web.js) for the page. It runs in
// the page's worker (worker.js) or, where no worker can be started (a page opened from a
// folder), in the page itself, one slice of records at a time.
//
// Requests: {id, type: "check", field, text} (field: a cell parameter's id, "element" of the
// user matrix, or a setting's field id: criterion, error, su-k, su-floor, assume-su,
// stability-samples, matrix); {id, type: "run", inputs: [{name, bytes}], settings};
// {id, type: "details", run, index}; {id, type: "download", run, csv}. Answers:
// {id, type: "checked", message}; {id, type: "records", records, bytes, total}, then {id,
// type: "done", marks} or {id, type: "failed", field, message}; {id, type: "details", view};
// {id, type: "download", parts}. The records of the last run are kept in the module; details
// and downloads of an older run are refused (view and parts null).
"use strict";

/* exported DurnixEngine */
function DurnixEngine(module, post) {
  const api = {
    checkParameter: module.cwrap("durnix_check_parameter", "string", ["number", "string"]),
    checkSetting: module.cwrap("durnix_check_setting", "string", ["string", "string"]),
    checkElement: module.cwrap("durnix_check_element", "string", ["string"]),
    start: module.cwrap("durnix_start", "string", [
      "string", "string", "string", "number", "number", "number", "string",
      "string", "string", "string", "string", "number",
    ]),
    read: module.cwrap("durnix_read", null, ["string"]),
    next: module.cwrap("durnix_next", "string", ["number"]),
    details: module.cwrap("durnix_details", "string", ["number"]),
    records: module.cwrap("durnix_records", "string", ["number", "number", "number"]),
    csvHeader: module.cwrap("durnix_csv_header", "string", []),
    marks: module.cwrap("durnix_marks", "string", ["string", "string"]),
  };
  const parameters = ["a", "b", "c", "alpha", "beta", "gamma"];
  const folder = "/input";
  module.FS.mkdir(folder);
  module.FS.chdir(folder);
  // Records a slice: small enough for the progress to move, large enough to cost little.
  const slice = 250;
  let current = 0;  // the run in hand; a newer one ends it
  let kept = 0;  // the run whose records the module keeps
  let keptCount = 0;

  function check(field, text) {
    const k = parameters.indexOf(field);
    if (k >= 0) return api.checkParameter(k, text);
    if (field === "element") return api.checkElement(text);
    return api.checkSetting(field, text);
  }

  const pause = () => new Promise((resolve) => setTimeout(resolve, 0));

  async function run(id, inputs, settings) {
    current = id;
    const total = inputs.reduce((sum, input) => sum + input.bytes.length, 0);
    const failure = api.start(settings.format, settings.criterion, settings.error,
      settings.first ? 1 : 0, settings.loop, settings.determinant, settings.matrix,
      settings.suK, settings.suFloor, settings.assumeSu, settings.samples,
      settings.prereduce ? 1 : 0);
    kept = id;
    keptCount = 0;
    if (failure) {
      const tab = failure.indexOf("\t");
      post({id, type: "failed", field: failure.slice(0, tab), message: failure.slice(tab + 1)});
      return;
    }
    // Each run reads its files in a folder of its own, by their names (the places of the
    // records); a run given up leaves no file behind for the next.
    const own = folder + "/" + id;
    module.FS.mkdir(own);
    let before = 0;
    try {
      for (const input of inputs) {
        module.FS.writeFile(own + "/" + input.name, input.bytes);
        try {
          module.FS.chdir(own);
          api.read(input.name);
          for (;;) {
            const chunk = JSON.parse(api.next(slice));
            keptCount += chunk.records.length;
            post({id, type: "records", records: chunk.records, bytes: before + chunk.bytes, total});
            if (chunk.done) break;
            await pause();
            if (current !== id) return;
          }
        } finally {
          module.FS.unlink(own + "/" + input.name);
        }
        before += input.bytes.length;
      }
    } finally {
      if (module.FS.cwd() === own) module.FS.chdir(folder);
      module.FS.rmdir(own);
    }
    post({id, type: "done", marks: JSON.parse(api.marks(settings.criterion, settings.error))});
  }

  // The JSON Lines or CSV of the kept records, in parts of a few thousand records.
  function download(id, csv) {
    const parts = csv ? [api.csvHeader()] : [];
    const step = 2000;
    for (let first = 0; first < keptCount; first += step) {
      parts.push(api.records(csv ? 1 : 0, first, first + step));
    }
    post({id, type: "download", parts});
  }

  this.handle = function (request) {
    try {
      if (request.type === "check") {
        post({id: request.id, type: "checked", message: check(request.field, request.text)});
      } else if (request.type === "details") {
        const view = request.run === kept ? JSON.parse(api.details(request.index)) : null;
        post({id: request.id, type: "details", view});
      } else if (request.type === "download") {
        if (request.run === kept) download(request.id, request.csv);
        else post({id: request.id, type: "download", parts: null});
      } else if (request.type === "run") {
        run(request.id, request.inputs, request.settings).catch((error) => {
          post({id: request.id, type: "failed", field: "", message: String(error)});
        });
      }
    } catch (error) {
      post({id: request.id, type: "failed", field: "", message: String(error)});
    }
  };
}
