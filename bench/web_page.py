#!/usr/bin/env python3
"""The web page's figures in headless Chromium or Firefox, served from loopback: the sizes of
the WebAssembly and its loader, the time from opening the page to its engine being ready, and
the time to analyse and show 10,000 pasted table rows.

    bench/web_page.py [--site build/dev/web] [--rows 10000] [--runs 5] [--cpu N]
                      [--browser chromium|firefox]

Prints each run and the median, with the core count and the load of the machine. --cpu pins
the browser (and everything it starts) to one core with taskset. Firefox is driven through
Marionette by tests/web/marionette.py, with its caches off.
"""
import argparse
import functools
import http.server
import os
import random
import shutil
import statistics
import subprocess
import tempfile
import sys
import threading
from pathlib import Path

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.support.ui import WebDriverWait


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def table(rows):
    """A table of `rows` cells of every system and some pseudo-symmetric ones, fixed seed."""
    random.seed(19)
    shapes = [
        (5.0, 5.0, 5.0, 90, 90, 90, "F"), (7.0, 7.0, 9.5, 90, 90, 90, "P"),
        (3.2, 3.2, 5.2, 90, 90, 120, "P"), (11.432, 6.603, 10.259, 90, 111.88, 90, "C"),
        (5.1047, 11.972, 5.4631, 90, 111.74, 90, "P"), (8.1, 9.3, 10.7, 81.2, 77.5, 69.9, "P"),
        (4.7589, 4.7589, 12.991, 90, 90, 120, "R"), (6.0, 7.0, 8.0, 90, 90, 90, "I"),
    ]
    lines = ["id,a,b,c,alpha,beta,gamma,centring"]
    for n in range(rows):
        a, b, c, alpha, beta, gamma, centring = random.choice(shapes)
        noise = lambda v, s: v + random.uniform(-s, s)
        lines.append(f"row{n},{noise(a, 0.01):.4f},{noise(b, 0.01):.4f},{noise(c, 0.01):.4f},"
                     f"{noise(alpha, 0.05):.3f},{noise(beta, 0.05):.3f},{noise(gamma, 0.05):.3f},"
                     f"{centring}")
    return "\n".join(lines) + "\n"


def start_chromium(profile, pin):
    chromium = "/usr/bin/chromium"
    if pin:
        # A wrapper that pins the browser and its children to one core.
        wrapper = Path(profile, "chromium")
        wrapper.write_text("#!/bin/sh\nexec " + " ".join(pin) + f" {chromium} \"$@\"\n")
        wrapper.chmod(0o755)
        chromium = str(wrapper)
    options = webdriver.ChromeOptions()
    options.binary_location = chromium
    for argument in ["--headless", "--disable-gpu", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", "--user-data-dir=" + str(Path(profile, "profile")),
                     "--window-size=1280,1000"]:
        options.add_argument(argument)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


def main():
    parser = argparse.ArgumentParser()
    root = Path(__file__).resolve().parent.parent
    parser.add_argument("--site", default=str(root / "build/dev/web"))
    parser.add_argument("--rows", type=int, default=10000)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--cpu", type=int)
    parser.add_argument("--browser", choices=["chromium", "firefox"], default="chromium")
    args = parser.parse_args()

    sizes = {name: Path(args.site, name).stat().st_size
             for name in ["durnix-web.js", "durnix-web.wasm", "durnix-web-inline.js"]}
    print(f"durnix-web.js (the loader) {sizes['durnix-web.js']} bytes + durnix-web.wasm "
          f"{sizes['durnix-web.wasm']} bytes = {sizes['durnix-web.js'] + sizes['durnix-web.wasm']} "
          f"bytes; durnix-web-inline.js (both in one, for a page opened from a folder) "
          f"{sizes['durnix-web-inline.js']} bytes")
    print(f"{args.browser}; nproc {os.cpu_count()}; uptime:{subprocess.run(['uptime'], capture_output=True, text=True).stdout.rstrip()}")

    handler = functools.partial(QuietHandler, directory=args.site)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    base = f"http://127.0.0.1:{server.server_address[1]}/index.html"

    profile = tempfile.mkdtemp(prefix="durnix-bench-")
    pin = ["taskset", "-c", str(args.cpu)] if args.cpu is not None else []
    if args.browser == "firefox":
        sys.path.insert(0, str(root / "tests/web"))
        import marionette
        driver = marionette.Firefox(
            shutil.which("firefox-esr") or "firefox", Path(profile), wrapper=pin, ceiling=300,
            preferences={"browser.cache.disk.enable": False, "browser.cache.memory.enable": False})
    else:
        driver = start_chromium(profile, pin)
    wait = WebDriverWait(driver, 300)
    try:
        loads = []
        for run in range(args.runs):
            # A fresh load each time: no kept copy of the site (the service worker and the
            # HTTP cache are cleared).
            if args.browser == "chromium":
                driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": True})
            driver.get(base + "?run=" + str(run))
            ready = wait.until(lambda d: d.execute_script("return document.body.dataset.ready"))
            loads.append(float(ready))
            print(f"load {run + 1}: engine ready {float(ready) * 1000:.0f} ms after navigation start")
        print(f"load median: {statistics.median(loads) * 1000:.0f} ms")

        text = table(args.rows)
        times = []
        for run in range(args.runs):
            before = int(driver.execute_script("return document.body.dataset.shown || '0'"))
            clicked = driver.execute_script(
                "document.getElementById('text').value = arguments[0];"
                "const clicked = performance.now() / 1000;"
                "document.getElementById('analyse-text').click(); return clicked;", text)
            wait.until(lambda d: int(d.execute_script("return document.body.dataset.shown || '0'")) > before)
            seconds = float(driver.execute_script("return document.body.dataset.seconds"))
            shown_at = float(driver.execute_script("return document.body.dataset.shownAt"))
            rows = driver.execute_script(
                "return document.querySelectorAll('table.cells tbody tr[data-n]').length")
            status = driver.execute_script("return document.getElementById('status').textContent")
            times.append(shown_at - clicked)
            print(f"{args.rows} rows {run + 1}: {shown_at - clicked:.3f} s from the click to the "
                  f"table shown ({seconds:.3f} s of analysis and drawing); {status!r}, "
                  f"{rows} rows on the table's first page")
        print(f"{args.rows} rows median: {statistics.median(times):.3f} s from the click")
    finally:
        driver.quit()
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)


if __name__ == "__main__":
    main()
