// The page's worker: the analysis away from the page, so that the page stays responsive.
"use strict";
/* global createDurnix, DurnixEngine */
importScripts("durnix-web.js", "engine.js");

const waiting = [];
let engine = null;
self.onmessage = (event) => {
  if (engine) engine.handle(event.data);
  else waiting.push(event.data);
};
createDurnix().then((module) => {
  engine = new DurnixEngine(module, (message) => self.postMessage(message));
  self.postMessage({type: "ready"});
  for (const request of waiting.splice(0)) engine.handle(request);
}, (error) => self.postMessage({type: "broken", message: String(error)}));
