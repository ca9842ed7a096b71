// The analysis engine: drives the WebAssembly module (durnix-web.js) for the page. It runs in
// the page's worker (worker.js) or, where no worker can be started (a page opened from a
// folder), in the page itself, one slice of records at a time.
//
// Requests: {id, type: "check", field, text}, {id, type: "run", inputs: [{name, bytes}],
// settings}. Answers: {id, type: "checked", message}, {id, type: "records", records, bytes,
// total}, {id, type: "done", csvHeader, marks}, {id, type: "failed", field, message}.
"use strict";

/* exported DurnixEngine */
function DurnixEngine(module, post) {
  const api = {
    checkParameter: module.cwrap("durnix_check_parameter", "string", ["number", "string"]),
    checkDegrees: module.cwrap("durnix_check_degrees", "string", ["number", "string"]),
    checkElement: module.cwrap("durnix_check_element", "string", ["string"]),
    begin: module.cwrap("durnix_begin", "string", [
      "string", "string", "string", "string", "number", "number", "number", "string",
    ]),
    next: module.cwrap("durnix_next", "string", ["number"]),
    csvHeader: module.cwrap("durnix_csv_header", "string", []),
    marks: module.cwrap("durnix_marks", "string", ["string", "string"]),
    end: module.cwrap("durnix_end", null, []),
  };
  const parameters = ["a", "b", "c", "alpha", "beta", "gamma"];
  const folder = "/input";
  module.FS.mkdir(folder);
  module.FS.chdir(folder);
  // Records a slice: small enough for the progress to move, large enough to cost little.
  const slice = 250;
  let current = 0;  // the run in hand; a newer one ends it

  function check(field, text) {
    const k = parameters.indexOf(field);
    if (k >= 0) return api.checkParameter(k, text);
    if (field === "criterion") return api.checkDegrees(0, text);
    if (field === "error") return api.checkDegrees(1, text);
    return api.checkElement(text);
  }

  const pause = () => new Promise((resolve) => setTimeout(resolve, 0));

  async function run(id, inputs, settings) {
    current = id;
    const total = inputs.reduce((sum, input) => sum + input.bytes.length, 0);
    let before = 0;
    for (const input of inputs) {
      module.FS.writeFile(input.name, input.bytes);
      try {
        const failure = api.begin(input.name, settings.format, settings.criterion,
          settings.error, settings.first ? 1 : 0, settings.loop, settings.determinant,
          settings.matrix);
        if (failure) {
          const tab = failure.indexOf("\t");
          post({id, type: "failed", field: failure.slice(0, tab), message: failure.slice(tab + 1)});
          return;
        }
        for (;;) {
          const chunk = JSON.parse(api.next(slice));
          post({id, type: "records", records: chunk.records, bytes: before + chunk.bytes, total});
          if (chunk.done) break;
          await pause();
          if (current !== id) {
            api.end();
            return;
          }
        }
      } finally {
        module.FS.unlink(input.name);
      }
      before += input.bytes.length;
    }
    post({id, type: "done", csvHeader: api.csvHeader(),
      marks: JSON.parse(api.marks(settings.criterion, settings.error))});
  }

  this.handle = function (request) {
    try {
      if (request.type === "check") {
        post({id: request.id, type: "checked", message: check(request.field, request.text)});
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
