#!/usr/bin/env python3
"""The web page in headless Chromium or Firefox: every way of input, the settings,
the address, the downloads and the messages, checked against the batch program's output for
the same input. A screenshot of a result is kept in the artefacts folder.

    page_test.py --site SITE --batch DURNIX-BATCH --chromium CHROMIUM
                 --chromedriver CHROMEDRIVER --fixtures FIXTURES --artefacts FOLDER
    page_test.py --site SITE --batch DURNIX-BATCH --firefox firefox-esr
                 --fixtures FIXTURES --artefacts FOLDER

Firefox is driven through its own remote protocol, Marionette (marionette.py), with the same
calls as Selenium's; it needs no driver program.
"""
import argparse
import functools
import gzip
import http.server
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest
from pathlib import Path

from selenium import webdriver
from selenium.common.exceptions import WebDriverException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

import marionette

ARGS = None
# Every wait ends on its event; the ceiling is generous for a busy machine.
CEILING = 120


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def batch(files, *options, format="jsonl"):
    """The batch program's output for the files {name: bytes}, read by their names."""
    with tempfile.TemporaryDirectory() as folder:
        for name, data in files.items():
            Path(folder, name).write_bytes(data)
        result = subprocess.run(
            [ARGS.batch, "--format", format, "--quiet", *options, *files.keys()],
            cwd=folder, capture_output=True)
        return result.stdout


def fixture(name):
    return Path(ARGS.fixtures, name).read_bytes()


def start_chromium(downloads, profile):
    options = webdriver.ChromeOptions()
    options.binary_location = ARGS.chromium
    for argument in ["--headless", "--disable-gpu", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", "--user-data-dir=" + profile,
                     "--window-size=1280,1000"]:
        options.add_argument(argument)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.add_experimental_option("prefs", {
        "download.default_directory": str(downloads),
        "download.prompt_for_download": False})
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    driver = webdriver.Chrome(service=Service(ARGS.chromedriver), options=options)
    driver.execute_cdp_cmd("Page.setDownloadBehavior",
                           {"behavior": "allow", "downloadPath": str(downloads)})
    return driver


class Browser(unittest.TestCase):
    """A headless browser (Chromium through Selenium, or Firefox through Marionette, with the
    same interface) and the site served on a free loopback port."""

    @classmethod
    def setUpClass(cls):
        handler = functools.partial(QuietHandler, directory=ARGS.site)
        cls.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()
        cls.base = f"http://127.0.0.1:{cls.server.server_address[1]}/index.html"
        cls.downloads = Path(ARGS.artefacts, "downloads")
        shutil.rmtree(cls.downloads, ignore_errors=True)
        cls.downloads.mkdir(parents=True)
        cls.profile = None
        if ARGS.firefox:
            # A fresh profile a run, removed when the browser quits.
            cls.driver = marionette.Firefox(ARGS.firefox, cls.downloads, ceiling=CEILING)
        else:
            cls.profile = tempfile.mkdtemp(prefix="durnix-chromium-")
            cls.driver = start_chromium(cls.downloads, cls.profile)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.server.shutdown()
        if cls.profile:
            shutil.rmtree(cls.profile, ignore_errors=True)

    def tearDown(self):
        # Nothing the page does may leave an error in the console.
        self.assertEqual(self.console_errors(), [])

    def console_errors(self):
        if ARGS.firefox:
            return self.driver.console_errors()
        return [e for e in self.driver.get_log("browser") if e["level"] == "SEVERE"]

    # ---- helpers ----

    def find(self, id):
        return self.driver.find_element(By.ID, id)

    def wait(self, condition, what):
        try:
            return WebDriverWait(self.driver, CEILING).until(lambda d: condition())
        except WebDriverException as error:
            self.fail(f"waiting for {what}: {error}")

    def open(self, address=""):
        # A fresh page each time: from the same page a new address would only change its
        # fragment, and the page in hand would stay.
        self.driver.get("about:blank")
        self.driver.get(self.base + address)
        self.wait(lambda: self.find("status").text != "Loading the analysis…"
                  and self.driver.execute_script("return document.body.dataset.ready"),
                  "the page to be ready")

    def shown(self):
        return int(self.driver.execute_script("return document.body.dataset.shown || '0'"))

    def until_shown(self, before):
        self.wait(lambda: self.shown() > before, "a result")

    def type_into(self, id, text):
        field = self.find(id)
        field.clear()
        field.send_keys(text)

    def type_cell(self, values, centring):
        for id, value in zip(["a", "b", "c", "alpha", "beta", "gamma"], values):
            self.type_into(id, value)
        self.choose("centring", centring)

    def choose(self, id, value):
        # As a reader picks an option: a click on it, which changes the selection.
        self.driver.find_element(By.CSS_SELECTOR, f"#{id} option[value='{value}']").click()

    def paste(self, text):
        # The text box gets the whole text at once, as a paste does.
        self.driver.execute_script(
            "const box = document.getElementById('text'); box.value = arguments[0];"
            "box.dispatchEvent(new Event('input', {bubbles: true}));", text)

    def download(self, button, name):
        target = self.downloads / name
        if target.exists():
            target.unlink()
        self.find(button).click()
        # Chromium and Firefox write a download under another name until it is whole.
        self.wait(lambda: target.exists() and not any(self.downloads.glob("*.crdownload"))
                  and not any(self.downloads.glob("*.part")),
                  "the download of " + name)
        data = target.read_bytes()
        target.unlink()
        return data

    def jsonl(self):
        return self.download("download-jsonl", "durnix.jsonl")

    def csv(self):
        return self.download("download-csv", "durnix.csv")

    def message(self, id):
        return self.find(id + "-message").text


class Page(Browser):
    """Every way of input, the settings, the address, the downloads and the messages."""

    def test_typed_cell_shows_and_downloads_what_the_batch_program_writes(self):
        self.open()
        before = self.shown()
        self.type_cell(["5.0", "5.0", "5.0", "90", "90", "90"], "F")
        self.find("analyse-cell").click()
        self.until_shown(before)
        # The address holds the cell.
        self.assertIn("#cell=5.0,5.0,5.0,90,90,90&centring=F&criterion=1.0&error=0.1",
                      self.driver.current_url)
        expected = batch({"cell": b"5.0 5.0 5.0 90 90 90 F\n"})
        self.assertEqual(self.jsonl(), expected)
        record = json.loads(expected)
        details = self.find("details").text
        result = record["results"][0]
        self.assertIn(f"Level 1: {result['bravais']} {result['system']}, metrically", details)
        # The digits are the batch program's text output's digits.
        text = batch({"cell": b"5.0 5.0 5.0 90 90 90 F\n"}, format="text").decode()
        reduced = next(line for line in text.splitlines() if line.startswith("Reduced Cell"))
        self.assertIn(" ".join(reduced.split()[3:]), " ".join(details.split()))
        # The chart marks the error and the criterion and draws a bar an axis in use.
        chart = self.driver.find_element(By.CSS_SELECTOR, "#details svg.chart")
        self.assertEqual(len(chart.find_elements(By.TAG_NAME, "rect")),
                         len(self.driver.find_elements(By.CSS_SELECTOR, "#details table.axes tbody tr")))
        self.assertIn("error 0.10", chart.text)
        self.assertIn("criterion 1.00", chart.text)
        # Every label lies within the picture's own box (a label cut at its edge is lost).
        overflow = self.driver.execute_script(
            "const svg = document.querySelector('#details svg.chart');"
            "const box = svg.viewBox.baseVal;"
            "return [...svg.querySelectorAll('text')].map((t) => t.getBBox())"
            ".filter((b) => b.x < box.x || b.x + b.width > box.x + box.width).length;")
        self.assertEqual(overflow, 0)
        self.driver.save_screenshot(str(Path(ARGS.artefacts, "web_page.png")))

    def test_pasted_texts_are_read_as_the_batch_program_reads_them(self):
        cases = [
            ("a CIF", fixture("small.cif")),
            ("PDB CRYST1 lines", fixture("entries.pdb")),
            ("a table", fixture("cells.csv")),
        ]
        self.open()
        for label, data in cases:
            with self.subTest(label):
                before = self.shown()
                self.paste(data.decode())
                self.find("analyse-text").click()
                self.until_shown(before)
                self.assertEqual(self.jsonl(), batch({"pasted": data}))
                self.assertEqual(self.csv(), batch({"pasted": data}, format="csv"))

    def test_dropped_and_chosen_files_keep_their_names(self):
        self.open()
        before = self.shown()
        # A drop of a file made in the page, as a file manager would give it.
        self.driver.execute_script(
            "const transfer = new DataTransfer();"
            "transfer.items.add(new File([arguments[0]], 'entries.pdb'));"
            "document.getElementById('drop').dispatchEvent("
            "  new DragEvent('drop', {dataTransfer: transfer, bubbles: true, cancelable: true}));",
            fixture("entries.pdb").decode())
        self.until_shown(before)
        self.assertEqual(self.jsonl(), batch({"entries.pdb": fixture("entries.pdb")}))
        # Files chosen at once, one of them gzip-compressed: one table of many cells, sortable,
        # rows opening to details.
        before = self.shown()
        compressed = Path(ARGS.artefacts, "small.cif.gz")
        compressed.write_bytes(gzip.compress(fixture("small.cif")))
        chosen = [str(Path(ARGS.fixtures, "cells.csv")), str(compressed)]
        self.find("files").send_keys("\n".join(chosen))
        self.until_shown(before)
        files = {"cells.csv": fixture("cells.csv"), "small.cif.gz": compressed.read_bytes()}
        expected = batch(files)
        self.assertEqual(self.jsonl(), expected)
        records = [json.loads(line) for line in expected.splitlines()]
        rows = self.driver.find_elements(By.CSS_SELECTOR, "table.cells tbody tr[data-n]")
        self.assertEqual(len(rows), len(records))
        # Sorted by the figure of merit: the records with a result in the order of their
        # figures of merit, the others after them.
        self.driver.find_element(By.CSS_SELECTOR, "table.cells th button[data-key=fom]").click()
        names = [r.find_elements(By.TAG_NAME, "td")[1].text for r in
                 self.driver.find_elements(By.CSS_SELECTOR, "table.cells tbody tr[data-n]")]
        with_result = sorted((r for r in records if r["results"]), key=lambda r: r["results"][0]["fom"])
        self.assertEqual(names[:len(with_result)], [r["id"] for r in with_result])
        # A row opens to its details by the keyboard; the reason of a cell without result.
        impossible = next(r for r in records if r["id"] == "impossible")
        row = next(r for r in self.driver.find_elements(By.CSS_SELECTOR, "table.cells tbody tr[data-n]")
                   if r.find_elements(By.TAG_NAME, "td")[1].text == "impossible")
        row.send_keys(Keys.ENTER)
        detail = self.wait(lambda: self.driver.find_elements(By.CSS_SELECTOR, "tr.open-details"),
                           "the details of a row")[0]
        self.assertIn("No result: " + impossible["error"], detail.text)
        self.driver.save_screenshot(str(Path(ARGS.artefacts, "web_page_table.png")))

    def test_a_changed_criterion_runs_the_input_again(self):
        self.open()
        data = fixture("cells.csv")
        self.paste(data.decode())
        before = self.shown()
        self.find("analyse-text").click()
        self.until_shown(before)
        before = self.shown()
        self.type_into("criterion", "3")
        self.find("criterion").send_keys(Keys.TAB)
        self.until_shown(before)
        self.assertEqual(self.jsonl(), batch({"pasted": data}, "--criterion", "3"))
        before = self.shown()
        self.choose("levels", "first")
        self.until_shown(before)
        self.assertEqual(self.jsonl(), batch({"pasted": data}, "--criterion", "3", "--levels", "first"))
        before = self.shown()
        self.choose("loop", "1")
        self.until_shown(before)
        self.assertEqual(self.jsonl(), batch({"pasted": data}, "--criterion", "3", "--levels", "first",
                                             "--super", "4"))

    def test_a_shared_link_shows_its_result_and_the_back_button_returns(self):
        first = "#cell=8.5,8.5,12.1,90,90,120&centring=P&criterion=2&error=0.05"
        self.open(first)
        self.wait(lambda: self.shown() > 0, "the result of the link")
        self.assertEqual(self.find("criterion").get_attribute("value"), "2")
        cell = fixture("cell.dat")
        self.assertEqual(self.jsonl(), batch({"cell": cell}, "--criterion", "2", "--error", "0.05"))
        # A changed setting of a typed cell goes into the address.
        before = self.shown()
        self.type_into("error", "0.001")
        self.find("error").send_keys(Keys.TAB)
        self.until_shown(before)
        self.assertIn("&criterion=2&error=0.001", self.driver.current_url)
        with_error = batch({"cell": cell}, "--criterion", "2", "--error", "0.001")
        self.assertEqual(self.jsonl(), with_error)
        before = self.shown()
        self.type_cell(["5", "6", "7", "90", "90", "90"], "I")
        self.find("analyse-cell").click()
        self.until_shown(before)
        self.assertIn("oI", self.find("details").text)
        before = self.shown()
        self.driver.back()
        self.until_shown(before)
        self.assertEqual(self.find("a").get_attribute("value"), "8.5")
        self.assertEqual(self.jsonl(), with_error)
        before = self.shown()
        self.driver.back()
        self.until_shown(before)
        self.assertEqual(self.find("error").get_attribute("value"), "0.05")
        self.assertEqual(self.jsonl(), batch({"cell": cell}, "--criterion", "2", "--error", "0.05"))

    def test_bad_input_shows_its_message_beside_its_field(self):
        self.open()
        self.type_cell(["abc", "5", "5", "90", "90", "90"], "P")
        self.find("analyse-cell").click()
        self.wait(lambda: self.message("a"), "the message of a")
        self.assertEqual(self.message("a"), 'a: "abc" is not a number')
        self.assertEqual(self.find("a").get_attribute("aria-invalid"), "true")
        # The settings have the batch program's limits and messages (the fields are named as
        # its options are).
        cases = [("criterion", "7", "7 is out of range (0.01 to 5 degrees)"),
                 ("criterion", "0", "0 is out of range (0.01 to 5 degrees)"),
                 ("error", "1.5", "1.5 is out of range (0 or more, at most 1 degree)"),
                 ("error", "x", '"x" is not a number of degrees'),
                 ("su-k", "101", "101 is out of range (0 to 100)"),
                 ("su-k", "k", '"k" is not a number'),
                 ("su-floor", "2", "2 is out of range (0 or more, at most 1 degree)"),
                 ("stability-samples", "2.5", '"2.5" is not a whole number'),
                 ("stability-samples", "100001", "100001 is out of range (0 to 100000)"),
                 ("assume-su", "0.001,0.001",
                  '"0.001,0.001" is not six uncertainties a,b,c,alpha,beta,gamma (0 or more)'),
                 ("assume-su", "0.001,0.001,0.001,0.01,-0.01,0.01",
                  '"0.001,0.001,0.001,0.01,-0.01,0.01" is not six uncertainties '
                  'a,b,c,alpha,beta,gamma (0 or more)')]
        good = {"criterion": "1", "error": "0.1", "su-k": "3", "su-floor": "0.01",
                "stability-samples": "0", "assume-su": ""}
        for field, text, expected in cases:
            with self.subTest(field=field, text=text):
                self.type_into(field, text)
                self.find(field).send_keys(Keys.TAB)
                self.wait(lambda: self.message(field), "the message of " + field)
                self.assertEqual(self.message(field), expected)
                result = subprocess.run([ARGS.batch, "--" + field, text, "-"], input=b"",
                                        capture_output=True)
                self.assertIn(expected, result.stderr.decode())
                self.type_into(field, good[field])
                self.find(field).send_keys(Keys.TAB)
                self.wait(lambda: not self.message(field), "the message of " + field + " to go")
        # A singular user matrix: its message beside the matrix, as the batch program's.
        self.type_into("a", "5")
        self.type_into("m22", "0")
        self.find("analyse-cell").click()
        self.wait(lambda: self.message("matrix"), "the message of the matrix")
        result = subprocess.run([ARGS.batch, "--matrix", "1,0,0,0,0,0,0,0,1", "-"], input=b"",
                                capture_output=True)
        self.assertEqual(self.message("matrix"),
                         '"1,0,0,0,0,0,0,0,1" is singular (determinant below 0.001)')
        self.assertIn(self.message("matrix"), result.stderr.decode())
        self.type_into("m22", "1")
        # A text in no format the programs read: its reason, as the batch program gives it.
        self.paste("hello, world\n")
        before = self.shown()
        self.find("analyse-text").click()
        self.until_shown(before)
        expected = json.loads(batch({"pasted": b"hello, world\n"}))
        self.assertIn("No result: " + expected["error"], self.find("details").text)
        self.paste("")
        self.find("analyse-text").click()
        self.wait(lambda: self.message("text"), "the message of the text box")
        self.assertEqual(self.message("text"), "Paste a text first.")


class Screening(Browser):
    """The screening's settings and what the details show of it: the reported group, the
    lattices compared and the flag, the axes' deviations with their uncertainties, the margins
    and the warnings, against the batch program's records with the same options."""

    OPTIONS = {"su-k": "2", "su-floor": "0.02",
               "assume-su": "0.001,0.001,0.001,0.01,0.01,0.01", "stability-samples": "20"}

    def row_details(self, name):
        row = next(r for r in self.driver.find_elements(By.CSS_SELECTOR, "table.cells tbody tr[data-n]")
                   if r.find_elements(By.TAG_NAME, "td")[1].text == name)
        # A click on the row's name (Firefox clicks no table row as a whole).
        row.find_elements(By.TAG_NAME, "td")[1].click()
        return self.wait(lambda: [d for d in self.driver.find_elements(By.CSS_SELECTOR, "tr.open-details")
                                  if name in d.text], "the details of " + name)[0]

    def test_the_details_show_the_comparison_as_the_batch_program_makes_it(self):
        self.open()
        data = fixture("screening.cif")
        self.paste(data.decode())
        before = self.shown()
        self.find("analyse-text").click()
        self.until_shown(before)
        expected = batch({"pasted": data})
        self.assertEqual(self.jsonl(), expected)
        self.assertEqual(self.csv(), batch({"pasted": data}, format="csv"))
        records = {r["id"]: r for r in map(json.loads, expected.splitlines())}
        # The table's flag column: each record's flag.
        flags = {r.find_elements(By.TAG_NAME, "td")[1].text: r.find_elements(By.TAG_NAME, "td")[-2].text
                 for r in self.driver.find_elements(By.CSS_SELECTOR, "table.cells tbody tr[data-n]")}
        self.assertEqual(flags, {name: r["comparison"]["flag"] for name, r in records.items()})
        self.assertEqual(set(flags.values()), {"inconsistent", "higher", "pseudo_higher"})
        for name, record in records.items():
            with self.subTest(name):
                detail = self.row_details(name)
                text = detail.text
                c, reported = record["comparison"], record["reported"]
                self.assertIn(f"Reported space group: {reported['symbol']} ({reported['lattice']}, "
                              f"{reported['system']}), from {reported['source']}", text)
                self.assertIn("Flag: " + c["flag"], text)
                lattices = [td.text for td in detail.find_elements(
                    By.CSS_SELECTOR, "table.comparison tbody td")]
                self.assertEqual(lattices, [c[k] or "–" for k in ["reported", "criterion", "error", "su"]])
                first = record["results"][0]
                self.assertIn(f"Lattice {first['lattice']};", text)
                # The axes of the first result: the deviation recomputed in double precision,
                # its uncertainty and their ratio, by the direct row of each axis.
                by_row = {" ".join(map(str, a["direct"])): a for a in record["axes"]}
                table = detail.find_elements(By.CSS_SELECTOR, "section.result table.axes")[0]
                heads = [th.text for th in table.find_elements(By.CSS_SELECTOR, ":scope > thead th")]
                rows = table.find_elements(By.CSS_SELECTOR, ":scope > tbody > tr")
                self.assertTrue(rows)
                for tr in rows:
                    cells = [tr.find_elements(By.TAG_NAME, "th")[0].text] + \
                        [td.text for td in tr.find_elements(By.TAG_NAME, "td")]
                    axis = by_row[cells[heads.index("Direct")].strip("[]")]
                    self.assertEqual(cells[heads.index("δ (°)")], f"{axis['delta']:.4f}")
                    self.assertEqual(cells[heads.index("δ/σ")],
                                     f"{axis['z']:.1f}" if axis["z"] is not None else "–")
                self.assertEqual("far_setting" in record["warnings"], "Warning far_setting" in text)
                # The margins of the decisions, with s.u.s only.
                s = record["stability"]
                margins = [td.text for td in detail.find_elements(By.CSS_SELECTOR, "table.stability tbody td")]
                if s is None:
                    self.assertEqual(margins, [])
                    self.assertIn("No s.u.s: no margins", text)
                    continue
                self.assertEqual(margins, [f"{s[k]:.1f}" for k in
                                           ["criterion_margin", "verdict_margin", "reduction_margin"]])
                for flag in s["flags"]:
                    self.assertIn(flag, text)
        self.assertIn("far_setting", records["far_setting"]["warnings"])
        self.driver.save_screenshot(str(Path(ARGS.artefacts, "web_page_screening.png")))

    def test_the_screening_settings_reach_the_downloads(self):
        self.open()
        data = fixture("screening.cif")
        for id, value in self.OPTIONS.items():
            self.type_into(id, value)
        options = [item for id, value in self.OPTIONS.items() for item in ("--" + id, value)]
        self.paste(data.decode())
        before = self.shown()
        self.find("analyse-text").click()
        self.until_shown(before)
        expected = batch({"pasted": data}, *options)
        self.assertEqual(self.jsonl(), expected)
        records = {r["id"]: r for r in map(json.loads, expected.splitlines())}
        samples = records["far_setting"]["stability"]["samples"]
        self.assertIn(f"Of 20 copies perturbed within the s.u.s: the same lattice "
                      f"{samples['same_lattice']:.3f}, the same verdict {samples['same_verdict']:.3f}",
                      self.row_details("far_setting").text)
        # The reduction in double precision first: the far setting's warning goes.
        before = self.shown()
        self.find("prereduce").click()
        self.until_shown(before)
        expected = batch({"pasted": data}, *options, "--prereduce")
        self.assertEqual(self.jsonl(), expected)
        self.assertEqual(self.csv(), batch({"pasted": data}, *options, "--prereduce", format="csv"))
        self.assertNotIn("Warning far_setting", self.row_details("far_setting").text)

    def test_the_address_holds_the_screening_settings(self):
        cell = b"8.512 12.304 15.118 90 90.30(2) 90 P\n"
        self.open("#cell=8.512,12.304,15.118,90,90.30(2),90&centring=P&su_k=50&su_floor=0.5"
                  "&stability_samples=10&prereduce=1")
        self.wait(lambda: self.shown() > 0, "the result of the link")
        self.assertEqual(self.find("su-k").get_attribute("value"), "50")
        self.assertTrue(self.find("prereduce").get_attribute("checked"))
        linked = batch({"cell": cell}, "--su-k", "50", "--su-floor", "0.5", "--stability-samples", "10",
                       "--prereduce")
        self.assertEqual(self.jsonl(), linked)
        record = json.loads(linked)
        self.assertIn("Flag: " + record["comparison"]["flag"], self.find("details").text)
        # A changed screening setting of a typed cell goes into the address; the defaults stay
        # out of it.
        before = self.shown()
        self.type_into("su-k", "3")
        self.find("su-k").send_keys(Keys.TAB)
        self.until_shown(before)
        self.assertNotIn("su_k", self.driver.current_url)
        self.assertIn("&su_floor=0.5&stability_samples=10&prereduce=1", self.driver.current_url)
        self.assertEqual(self.jsonl(), batch({"cell": cell}, "--su-floor", "0.5",
                                             "--stability-samples", "10", "--prereduce"))
        before = self.shown()
        self.driver.back()
        self.until_shown(before)
        self.assertEqual(self.find("su-k").get_attribute("value"), "50")
        self.assertEqual(self.jsonl(), linked)


class Console(Browser):
    """The check every test ends with sees what a page leaves in the console."""

    def test_an_uncaught_error_and_a_console_error_are_seen(self):
        self.open()
        self.driver.execute_script(
            "console.error('a console error of the page');"
            "setTimeout(() => { throw new Error('an uncaught error of the page'); }, 0);")
        seen = []
        def both():
            seen.extend(map(str, self.console_errors()))
            return (any("a console error of the page" in e for e in seen)
                    and any("an uncaught error of the page" in e for e in seen))
        self.wait(both, "the errors in the console")


class Standalone(Browser):
    """The page without the shared server: opened from a folder, and offline once loaded."""

    def test_opened_from_a_folder_the_page_analyses_in_itself(self):
        self.driver.get(Path(ARGS.site, "index.html").as_uri() + "#cell=7.0,7.03,9.5,90,90,90")
        self.wait(lambda: self.shown() > 0, "the result of the cell")
        expected = json.loads(batch({"cell": b"7.0 7.03 9.5 90 90 90 P\n"}))
        details = self.find("details").text
        for result in expected["results"]:
            self.assertIn(f"{result['bravais']} {result['system']}", details)
        self.assertEqual(self.jsonl(), batch({"cell": b"7.0 7.03 9.5 90 90 90 P\n"}))

    def test_once_loaded_the_page_works_offline(self):
        handler = functools.partial(QuietHandler, directory=ARGS.site)
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        base = f"http://127.0.0.1:{server.server_address[1]}/index.html"
        self.driver.get(base)
        self.wait(lambda: self.driver.execute_script(
            "return navigator.serviceWorker && navigator.serviceWorker.controller !== null"
            " || (navigator.serviceWorker.ready.then(() => location.reload()), false)"),
            "the page to be kept for offline use")
        self.wait(lambda: self.driver.execute_script("return document.body.dataset.ready"),
                  "the page to be ready")
        server.shutdown()
        server.server_close()
        # A new load of the page, not only a new fragment of the page in hand.
        self.driver.get("about:blank")
        self.driver.get(base + "#cell=5,5,5,90,90,90&centring=I")
        self.wait(lambda: self.shown() > 0, "the result offline")
        self.assertIn("cI cubic, metrically", self.find("details").text)


class Layout(Browser):
    """A narrow screen and the controls."""

    def test_a_narrow_screen_scrolls_no_page_sideways(self):
        self.driver.set_window_size(375, 800)
        try:
            self.open("#cell=11.432,6.603,10.259,90,111.88,90&centring=C")
            self.wait(lambda: self.shown() > 0, "the result")
            # Wide tables scroll in their own boxes; the page itself never sideways.
            overflow = self.driver.execute_script(
                "const page = document.documentElement; return page.scrollWidth - page.clientWidth")
            self.assertLessEqual(overflow, 0)
            self.driver.save_screenshot(str(Path(ARGS.artefacts, "web_page_narrow.png")))
        finally:
            self.driver.set_window_size(1280, 1000)

    def test_every_control_has_a_label_and_is_reached_by_the_keyboard(self):
        self.open("#cell=5,5,5,90,90,90&centring=F")
        self.wait(lambda: self.shown() > 0, "the result")
        unlabelled = self.driver.execute_script("""
            return [...document.querySelectorAll('input, select, textarea, button')].filter((c) =>
              !(c.labels && c.labels.length) && !c.getAttribute('aria-label') &&
              !(c.tagName === 'BUTTON' && c.textContent.trim()) || c.tabIndex < 0
            ).map((c) => c.outerHTML.slice(0, 80));""")
        self.assertEqual(unlabelled, [])


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    for option in ["--site", "--batch", "--fixtures", "--artefacts"]:
        parser.add_argument(option, required=True)
    # Chromium through chromedriver, or Firefox (given by name or path) through Marionette.
    parser.add_argument("--chromium")
    parser.add_argument("--chromedriver")
    parser.add_argument("--firefox")
    ARGS, rest = parser.parse_known_args()
    if ARGS.firefox:
        found = shutil.which(ARGS.firefox)
        if not found:
            # The exit status ctest takes for a skipped test.
            print(f"page_test.py: skipped: {ARGS.firefox} is not installed "
                  "(tools/install-deps.sh installs firefox-esr)")
            sys.exit(77)
        ARGS.firefox = found
    elif not (ARGS.chromium and ARGS.chromedriver):
        parser.error("give --chromium and --chromedriver, or --firefox")
    for name in ["site", "batch", "fixtures", "artefacts"]:
        setattr(ARGS, name, os.path.abspath(getattr(ARGS, name)))
    Path(ARGS.artefacts).mkdir(parents=True, exist_ok=True)
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()
