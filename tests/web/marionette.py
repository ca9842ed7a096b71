"""A small client of Firefox's Marionette protocol, with the standard library only: the part of
Selenium's WebDriver interface that the page's tests use, so that the same test code drives
Chromium (through Selenium and chromedriver) and Firefox (through this, with no driver program).

Marionette is a TCP socket speaking JSON packets, each prefixed by its length in bytes and a
colon: a command is [0, id, name, parameters], its answer [1, id, error, result].

    firefox = Firefox("/usr/bin/firefox-esr", downloads=FOLDER)
    firefox.get(URL); firefox.find_element("id", "status").text; firefox.quit()
"""
import base64
import json
import os
import re
import shutil
import socket
import subprocess
import tempfile
import time
from pathlib import Path

# An element in WebDriver's JSON.
ELEMENT = "element-6066-11e4-a52e-4f735466cecf"

# A quiet browser for tests: no first-run pages, no updates, no studies, no remote settings,
# nothing fetched but what the test asks for; downloads saved in the given folder without
# asking; the pages' console messages on standard output, where the test reads them.
PREFERENCES = {
    "app.normandy.enabled": False,
    "app.shield.optoutstudies.enabled": False,
    "app.update.disabledForTesting": True,
    "browser.aboutwelcome.enabled": False,
    "browser.download.alwaysOpenPanel": False,
    "browser.download.always_ask_before_handling_new_types": False,
    "browser.download.folderList": 2,
    "browser.download.manager.showWhenStarting": False,
    "browser.download.start_downloads_in_tmp_dir": False,
    "browser.download.useDownloadDir": True,
    "browser.helperApps.neverAsk.saveToDisk": "application/jsonl,text/csv,application/octet-stream",
    "browser.newtabpage.enabled": False,
    "browser.safebrowsing.downloads.enabled": False,
    "browser.safebrowsing.malware.enabled": False,
    "browser.safebrowsing.phishing.enabled": False,
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage": "about:blank",
    "browser.startup.homepage_override.mstone": "ignore",
    "browser.startup.page": 0,
    "datareporting.healthreport.uploadEnabled": False,
    "datareporting.policy.dataSubmissionEnabled": False,
    "devtools.console.stdout.chrome": False,
    "devtools.console.stdout.content": True,
    "extensions.update.enabled": False,
    "messaging-system.rsexperimentloader.enabled": False,
    "network.captive-portal-service.enabled": False,
    "network.connectivity-service.enabled": False,
    "services.settings.server": "data:,#remote-settings-dummy/v1",
    "toolkit.telemetry.enabled": False,
    "toolkit.telemetry.server": "data:,",
}


class MarionetteError(Exception):
    """An error answer: WebDriver's error code and message."""

    def __init__(self, error):
        super().__init__(f"{error.get('error')}: {error.get('message')}")
        self.error = error.get("error")


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def console_blocks(log):
    """The console messages in Firefox's output: a line "console.LEVEL: ..." and the lines of
    the same message after it (up to a blank line or the next message)."""
    blocks, block = [], None
    for line in log.splitlines():
        starts = re.match(r"console\.\w+: |JavaScript (error|warning): |\d{10,} ", line)
        if starts or not line.strip():
            if block is not None:
                blocks.append("\n".join(block))
            block = [line] if starts and line.startswith("console.") else None
        elif block is not None:
            block.append(line)
    if block is not None:
        blocks.append("\n".join(block))
    return blocks


def browsers_own(block):
    """A message of the browser's own code (its sources are resource: and chrome: URLs, a
    page's are http:, file: or blob: ones), such as its failing to reach its settings server,
    which a test's browser must not reach."""
    return (re.search(r"\b(resource|chrome)://", block) is not None
            and re.search(r"\b(https?|file|blob):", block) is None)


class Element:
    def __init__(self, browser, id):
        self.browser = browser
        self.id = id

    def _call(self, command, **parameters):
        return self.browser.command(command, {"id": self.id, **parameters})

    @property
    def text(self):
        return self._call("WebDriver:GetElementText")["value"]

    @property
    def tag_name(self):
        return self._call("WebDriver:GetElementTagName")["value"]

    def get_attribute(self, name):
        # Selenium's get_attribute gives the property where there is one (an input's value).
        value = self._call("WebDriver:GetElementProperty", name=name)["value"]
        if value is None:
            value = self._call("WebDriver:GetElementAttribute", name=name)["value"]
        return value

    def click(self):
        self._call("WebDriver:ElementClick")

    def clear(self):
        self._call("WebDriver:ElementClear")

    def send_keys(self, text):
        # Several paths for a file input, one a line, as Selenium takes them.
        self._call("WebDriver:ElementSendKeys", text=text)

    def find_element(self, using, value):
        return self.browser._element(self.browser.command(
            "WebDriver:FindElement", {"using": using, "value": value, "element": self.id})["value"])

    def find_elements(self, using, value):
        return [self.browser._element(found) for found in self.browser.command(
            "WebDriver:FindElements", {"using": using, "value": value, "element": self.id})]


class Firefox:
    """A headless Firefox with a fresh profile, removed on quit, driven through Marionette."""

    def __init__(self, binary, downloads, width=1280, height=1000, ceiling=120, wrapper=(),
                 preferences=None):
        """`wrapper` is a command that starts Firefox (taskset -c N), `preferences` more of
        the profile's preferences."""
        self.profile = tempfile.mkdtemp(prefix="durnix-firefox-")
        self.port = free_port()
        preferences = {**PREFERENCES, **(preferences or {})}
        preferences["marionette.port"] = self.port
        preferences["browser.download.dir"] = str(downloads)
        with open(Path(self.profile, "user.js"), "w") as prefs:
            for name, value in preferences.items():
                prefs.write(f"user_pref({json.dumps(name)}, {json.dumps(value)});\n")
        # Firefox runs as root as it is (Chromium needs --no-sandbox there).
        environment = dict(os.environ, MOZ_HEADLESS="1", MOZ_CRASHREPORTER_DISABLE="1",
                           MOZ_HEADLESS_WIDTH=str(width), MOZ_HEADLESS_HEIGHT=str(height))
        self.output = tempfile.TemporaryFile()
        # -remote-allow-system-access lets the test read the browser's console service (the
        # pages' and workers' errors), which only the browser's own context can.
        self.process = subprocess.Popen(
            [*wrapper, binary, "--headless", "--marionette", "-remote-allow-system-access",
             "--no-remote", "--profile", self.profile],
            stdout=self.output, stderr=subprocess.STDOUT, env=environment)
        self.next_id = 0
        self.socket = None
        self.log_seen = 0
        try:
            self._connect(ceiling)
            self.command("WebDriver:NewSession",
                         {"capabilities": {"alwaysMatch": {"pageLoadStrategy": "normal"}}})
            self.command("WebDriver:SetTimeouts", {"script": ceiling * 1000})
        except BaseException:
            self.quit()
            raise

    def _connect(self, ceiling):
        deadline = time.monotonic() + ceiling
        while True:
            if self.process.poll() is not None:
                raise RuntimeError("Firefox ended at start:\n" + self.log())
            try:
                self.socket = socket.create_connection(("127.0.0.1", self.port), timeout=ceiling)
                break
            except OSError:
                if time.monotonic() > deadline:
                    raise RuntimeError("Marionette did not listen:\n" + self.log())
                time.sleep(0.1)
        self.buffer = b""
        hello = self._receive()
        if hello.get("marionetteProtocol") != 3:
            raise RuntimeError(f"unknown Marionette protocol {hello}")

    def _receive(self):
        while b":" not in self.buffer:
            self._read()
        length, self.buffer = self.buffer.split(b":", 1)
        length = int(length)
        while len(self.buffer) < length:
            self._read()
        packet, self.buffer = self.buffer[:length], self.buffer[length:]
        return json.loads(packet)

    def _read(self):
        data = self.socket.recv(1 << 16)
        if not data:
            raise RuntimeError("Marionette closed the connection:\n" + self.log())
        self.buffer += data

    def command(self, name, parameters=None):
        self.next_id += 1
        packet = json.dumps([0, self.next_id, name, parameters or {}]).encode()
        self.socket.sendall(str(len(packet)).encode() + b":" + packet)
        while True:
            kind, id, error, result = self._receive()
            if kind == 1 and id == self.next_id:
                break
        if error:
            raise MarionetteError(error)
        return result

    def log(self):
        """What Firefox has written on its standard output and error so far."""
        self.output.seek(0)
        return self.output.read().decode(errors="replace")

    # ---- as Selenium's WebDriver ----

    def _element(self, value):
        return Element(self, value[ELEMENT])

    def _arguments(self, args):
        return [{ELEMENT: a.id} if isinstance(a, Element) else a for a in args]

    def _result(self, value):
        if isinstance(value, dict) and ELEMENT in value:
            return self._element(value)
        if isinstance(value, list):
            return [self._result(v) for v in value]
        return value

    def get(self, url):
        self.command("WebDriver:Navigate", {"url": url})

    def back(self):
        self.command("WebDriver:Back")

    @property
    def current_url(self):
        return self.command("WebDriver:GetCurrentURL")["value"]

    def execute_script(self, script, *args):
        return self._result(self.command(
            "WebDriver:ExecuteScript", {"script": script, "args": self._arguments(args)})["value"])

    def find_element(self, using, value):
        return self._element(self.command("WebDriver:FindElement",
                                          {"using": using, "value": value})["value"])

    def find_elements(self, using, value):
        return [self._element(found) for found in self.command(
            "WebDriver:FindElements", {"using": using, "value": value})]

    def save_screenshot(self, path):
        data = self.command("WebDriver:TakeScreenshot", {"full": False})["value"]
        Path(path).write_bytes(base64.b64decode(data))
        return True

    def set_window_size(self, width, height):
        self.command("WebDriver:SetWindowRect", {"width": width, "height": height})

    def console_errors(self):
        """The errors of the pages and their workers since the last call: the uncaught
        exceptions and failed loads the console service holds (the messages of the browser's
        own parts left out) and the pages' console.error lines on standard output."""
        self.command("Marionette:SetContext", {"value": "chrome"})
        try:
            errors = self.execute_script("""
                const errors = Services.console.getMessageArray()
                  .filter((m) => m instanceof Ci.nsIScriptError && m.logLevel === m.error &&
                                 /^(https?|file|blob):/.test(m.sourceName || ""))
                  .map((m) => m.sourceName + ": " + m.errorMessage);
                Services.console.reset();
                return errors;""")
        finally:
            self.command("Marionette:SetContext", {"value": "content"})
        log = self.log()
        errors += [block for block in console_blocks(log[self.log_seen:])
                   if block.startswith("console.error:") and not browsers_own(block)]
        self.log_seen = len(log)
        return errors

    def quit(self):
        if self.socket is not None:
            try:
                self.command("Marionette:Quit")
            except (OSError, RuntimeError, MarionetteError):
                pass
            self.socket.close()
            self.socket = None
        try:
            self.process.wait(timeout=60)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self.profile, ignore_errors=True)
