#!/usr/bin/python3
"""qz-printer-app's web pages in a real browser: Debian's Chromium, headless, through Selenium.

    web_test.py --app qz-printer-app-capture --filter QZACMMCFilter --source TOP
                [--screenshots DIR]

Starts the capture build of the application on a free port of 127.0.0.1 with a PAM service of
its own and an administrator group, both made for the run, and two throwaway system accounts:
one in that group, one not. The browser logs in with HTTP Basic (an Authorization header set
through the DevTools protocol, as a login dialog would send it) and works the pages as a user
does; jobs go in over IPP with ipptool and their streams are read from the capture file.

Checked: the pages need a login for administration and none for status; a wrong password and
a user outside the group are refused and change nothing; a form posted without the session
token is refused; the printer's "Driver settings" page takes the shortest PIN, the storage and
the device key, never shows the key, refuses a key that is not four letters, and the next job
follows the new settings; the buttons of the printer's status page are administration too;
"Add Printer" is administration and offers our models. Under a sanitizer build the server must
end without a report. The application gets a private message bus (for avahi, which is not on
it), as a machine has a system bus.

With --screenshots (or QZ_SCREENSHOT_DIR) the home page, "Add Printer", the printer's page and
its "Driver settings" page (as first shown, after a refused key, after a saved change) are saved
there as printerapp-*.png.

Accounts, group and PAM service are removed at the end, also when a check fails. Exit 0 on
success, 77 (skipped) when not root or a part is missing, 1 on a failure.
"""

import argparse
import base64
import importlib.util
import os
import plistlib
import re
import secrets
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.parse
import urllib.request

SKIP = 77
CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
PRINTER = "c30"
DRIVER = "qz-office-c30"
BUDGET = 240  # seconds for the whole run (ctest gives it 300)
PAM_COMMON = ("/etc/pam.d/common-auth", "/etc/pam.d/common-account")


class Failure(Exception):
    pass


def skip(reason):
    print(f"web_test: skipped: {reason}")
    sys.exit(SKIP)


def check(condition, what):
    if not condition:
        raise Failure(what)
    print(f"ok: {what}", flush=True)


def run(args, **kwargs):
    return subprocess.run(args, check=True, timeout=60, capture_output=True, text=True, **kwargs)


# ---- throwaway accounts --------------------------------------------------------------------


class Accounts:
    """An administrator group, a member of it, a user outside it and a PAM service, all with
    random names and removed by close(). Passwords go to chpasswd on its standard input."""

    def __init__(self):
        tag = secrets.token_hex(4)
        self.group = f"qzwg{tag}"
        self.service = f"qz-printer-app-test-{tag}"
        self.admin = (f"qzwa{tag}", secrets.token_urlsafe(12))
        self.user = (f"qzwu{tag}", secrets.token_urlsafe(12))
        self._made = []

    def open(self):
        run(["groupadd", self.group])
        self._made.append(("group", self.group))
        for (name, password), groups in ((self.admin, [self.group]), (self.user, [])):
            run(["useradd", "--no-create-home", "--no-user-group", "--shell",
                 "/usr/sbin/nologin"] + (["--groups", ",".join(groups)] if groups else []) +
                [name])
            self._made.append(("user", name))
            run(["chpasswd"], input=f"{name}:{password}\n")
        path = f"/etc/pam.d/{self.service}"
        with open(path, "x") as f:
            f.write("# qz-printer-app web test; removed when the test ends\n"
                    "@include common-auth\n@include common-account\n")
        self._made.append(("pam", path))

    def close(self):
        for kind, name in reversed(self._made):
            try:
                if kind == "pam":
                    os.unlink(name)
                elif kind == "user":
                    run(["userdel", name])
                else:
                    run(["groupdel", name])
            except (OSError, subprocess.SubprocessError) as e:
                print(f"web_test: could not remove {kind} {name}: {e}", file=sys.stderr)
        self._made.clear()


# ---- the application -----------------------------------------------------------------------


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class App:
    """The capture build serving on 127.0.0.1 with its spool, state, log and captures in
    `folder`, our shipped PPDs as its drivers."""

    def __init__(self, program, filter_program, source, folder, options, bus):
        self.program = program
        self.folder = folder
        self.options = options
        self.port = 0
        self.process = None
        self.env = dict(os.environ, SNAP_COMMON=folder, TMPDIR=folder,
                        QZ_PPD_DIR=os.path.join(source, "resources/ppd"),
                        QZ_FILTER=filter_program,
                        QZ_DRIVER_CONF=os.path.join(folder, "qzdriver.conf"),
                        DBUS_SYSTEM_BUS_ADDRESS=bus)
        # The filter's keys: fresh for the run (nothing built in), owner-only as installed.
        with open(self.env["QZ_DRIVER_CONF"], "w", opener=lambda p, f: os.open(p, f, 0o600)) as f:
            f.write(f"seed1 = {secrets.token_hex(32)}\nseed2 = {secrets.token_hex(32)}\n"
                    f"seed3 = {secrets.token_hex(16)}\nxspkey = ABCD\n")

    def base(self):
        return f"http://127.0.0.1:{self.port}"

    def uri(self, printer=PRINTER):
        return f"ipp://127.0.0.1:{self.port}/ipp/print/{printer}"

    def capture(self, printer=PRINTER):
        return os.path.join(self.folder, f"out-{printer}.prn")

    def captured(self, printer=PRINTER):
        try:
            with open(self.capture(printer), "rb") as f:
                return f.read()
        except FileNotFoundError:
            return b""

    def log(self):
        try:
            with open(os.path.join(self.folder, "log"), errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def output(self):
        """What the server wrote to its standard output and error (sanitizer reports)."""
        try:
            with open(os.path.join(self.folder, "server.out"), errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def start(self):
        # Another program may take the free port first: then again on another one.
        for _ in range(3):
            if self._start_once():
                return
        raise Failure("the application did not start: " + self.log()[-2000:])

    def _start_once(self):
        self.stop()
        self.port = free_port()
        args = [self.program, "server", "-o", f"server-port={self.port}",
                "-o", "listen-hostname=127.0.0.1",
                "-o", "spool-directory=" + os.path.join(self.folder, "spool"),
                "-o", "log-file=" + os.path.join(self.folder, "log"),
                "-o", "log-level=info", "-o", "server-options=no-tls"]
        for o in self.options:
            args += ["-o", o]
        env = self.env
        if "ASAN_OPTIONS" in env:
            # Whole stacks of allocations, so that lsan.supp can name PAPPL's frames.
            env = dict(env, ASAN_OPTIONS=env["ASAN_OPTIONS"] + ":fast_unwind_on_malloc=0")
        with open(os.path.join(self.folder, "server.out"), "ab") as out:
            self.process = subprocess.Popen(args, env=env, stdout=out, stderr=out,
                                            start_new_session=True)
        # Listening once its local socket is there (PAPPL makes it after the TCP listener).
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline and self.process.poll() is None:
            if any(n.endswith(".sock") for n in os.listdir(self.folder)):
                if "Unable to create listener socket" in self.log():
                    return False
                try:
                    socket.create_connection(("127.0.0.1", self.port), timeout=2).close()
                    return True
                except OSError:
                    pass
            time.sleep(0.05)
        return False

    def stop(self):
        if self.process is None:
            return
        self.process.terminate()
        try:
            self.process.wait(20)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.process = None
        for name in os.listdir(self.folder):
            if name.endswith(".sock"):
                os.unlink(os.path.join(self.folder, name))

    def kill(self):
        if self.process is not None:
            self.process.kill()
            self.process.wait()
            self.process = None

    def client(self, *words):
        """A sub-command of the program against this server (over its local socket)."""
        # PAPPL's client code does not free its parsed options before it exits: no leak check.
        asan = os.environ.get("ASAN_OPTIONS")
        env = dict(self.env, ASAN_OPTIONS=(asan + ":" if asan else "") + "detect_leaks=0")
        return subprocess.run([self.program, *words], env=env, timeout=60,
                              capture_output=True, text=True)

    def add_printer(self, printer=PRINTER, driver=DRIVER):
        r = self.client("add", "-d", printer, "-v", "qzcapture://" + self.capture(printer),
                        "-m", driver)
        if r.returncode != 0:
            raise Failure(f"add {printer}: {r.stderr}")

    def print_job(self, document, password=None, printer=PRINTER):
        """Prints `document` with Print-Job (and `password` as job-password, written into the
        request file, never on a command line). ("refused", status) when the request failed,
        else the job's final state and message."""
        password_attr = ""
        if password is not None:
            password_attr = (f"  ATTR octetString job-password {password}\n"
                             "  ATTR keyword job-password-encryption none\n")
        common = ("  GROUP operation-attributes-tag\n"
                  "  ATTR charset attributes-charset utf-8\n"
                  "  ATTR naturalLanguage attributes-natural-language en\n"
                  "  ATTR uri printer-uri $uri\n"
                  "  ATTR name requesting-user-name alice\n")
        test = ("{\n  NAME \"print\"\n  OPERATION Print-Job\n" + common +
                "  ATTR mimeMediaType document-format application/pdf\n" + password_attr +
                "  FILE $filename\n}\n"
                "{\n  NAME \"wait\"\n  SKIP-IF-NOT-DEFINED job-id\n"
                "  OPERATION Get-Job-Attributes\n" + common +
                "  ATTR integer job-id $job-id\n  STATUS successful-ok\n"
                "  EXPECT job-state WITH-VALUE >6 REPEAT-NO-MATCH REPEAT-LIMIT 600\n}\n")
        path = os.path.join(self.folder, "job.test")
        report = os.path.join(self.folder, "job.plist")
        with open(path, "w", opener=lambda p, f: os.open(p, f, 0o600)) as f:
            f.write(test)
        try:
            subprocess.run(["ipptool", "-P", report, "-T", "30", "-f", document, self.uri(printer),
                            path], timeout=120, capture_output=True)
            with open(report, "rb") as f:
                results = plistlib.load(f)["Tests"]
        finally:
            for name in (path, report):
                if os.path.exists(name):
                    os.unlink(name)
        status = results[0].get("StatusCode", "")
        if not status.startswith("successful-ok"):
            return "refused", status
        last = results[-1]["ResponseAttributes"]
        job = {}
        for group in last:
            job.update(group)
        state = job.get("job-state")
        names = {7: "canceled", 8: "aborted", 9: "completed"}
        return names.get(state, str(state)), str(job.get("job-state-message", ""))


class Bus:
    """A private message bus for the application. PAPPL 1.3.1 aborts when it lists network
    printers (the Add Printer page) and there is no system bus at all, as in a container; a
    machine has one, and avahi then answers that it is not there."""

    def __init__(self, folder):
        path = os.path.join(folder, "bus")
        self.address = "unix:path=" + path
        self.process = subprocess.Popen(["dbus-daemon", "--session", "--nofork",
                                         "--address=" + self.address],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 10
        while not os.path.exists(path) and time.monotonic() < deadline:
            time.sleep(0.05)
        if not os.path.exists(path):
            self.close()
            raise Failure("the private message bus did not start")

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()


def write_pdf(path):
    """A one-page A4 PDF made here (its cross-reference offsets counted)."""
    content = b"BT /F1 24 Tf 72 720 Td (Printed from the web test) Tj ET"
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>",
               b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
               b"/Resources << /Font << /F1 5 0 R >> >> >>",
               b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream",
               b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"]
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (
        len(objects) + 1, xref)
    with open(path, "wb") as f:
        f.write(out)
    return path


# ---- the browser ---------------------------------------------------------------------------


class Browser:
    def __init__(self, folder):
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service

        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        for arg in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                    "--no-first-run", "--disable-extensions", "--lang=en-US",
                    "--force-device-scale-factor=1", "--window-size=1024,768",
                    "--user-data-dir=" + os.path.join(folder, "profile")):
            options.add_argument(arg)
        self.service = Service(CHROMEDRIVER, log_path=os.path.join(folder, "chromedriver.log"))
        self.driver = webdriver.Chrome(service=self.service, options=options)
        self.driver.set_page_load_timeout(30)
        self.driver.set_script_timeout(30)
        self.driver.execute_cdp_cmd("Network.enable", {})

    def close(self):
        try:
            self.driver.quit()
        except Exception:  # the driver is gone: its process is killed below
            pass
        process = getattr(self.service, "process", None)
        if process is not None and process.poll() is None:
            process.kill()
            process.wait()

    def login(self, account, language=None):
        """Every request from now on carries `account`'s Basic credentials (None: none), and
        asks for pages in `language` when given."""
        headers = {"Accept-Language": language} if language else {}
        if account is not None:
            token = base64.b64encode(f"{account[0]}:{account[1]}".encode()).decode()
            headers["Authorization"] = "Basic " + token
        self.driver.execute_cdp_cmd("Network.setExtraHTTPHeaders", {"headers": headers})

    def open(self, url):
        self.driver.get(url)
        return self.driver.page_source

    def request(self, url, form=None):
        """GET (or POST of `form`, a list of pairs) from the page, with the browser's headers.
        The status and the body."""
        return self.driver.execute_async_script(
            """
            const [url, form, done] = arguments;
            const init = {cache: 'no-store', redirect: 'manual'};
            if (form !== null) {
                init.method = 'POST';
                // As a form sends it (URLSearchParams would add a charset PAPPL refuses).
                init.headers = {'Content-Type': 'application/x-www-form-urlencoded'};
                init.body = new URLSearchParams(form).toString();
            }
            fetch(url, init).then(r => r.text().then(t => done([r.status, t])))
                            .catch(e => done([0, String(e)]));
            """, url, form)

    def banner(self):
        from selenium.webdriver.common.by import By
        found = self.driver.find_elements(By.CSS_SELECTOR, "div.banner")
        return found[0].text.strip() if found else None

    def form(self):
        """The page's posted form, if any."""
        from selenium.webdriver.common.by import By
        found = [f for f in self.driver.find_elements(By.TAG_NAME, "form")
                 if (f.get_attribute("method") or "").lower() == "post"]
        return found[-1] if found else None

    def set_field(self, form, name, value):
        """Sets a field of `form` as a user does: picks the choice, the radio button or types
        the text."""
        from selenium.webdriver.common.by import By
        from selenium.webdriver.support.ui import Select
        elements = form.find_elements(By.NAME, name)
        if not elements:
            raise Failure(f"the form has no field {name}")
        if elements[0].tag_name == "select":
            Select(elements[0]).select_by_value(value)
        elif elements[0].get_attribute("type") == "radio":
            next(e for e in elements if e.get_attribute("value") == value).click()
        else:
            elements[0].clear()
            elements[0].send_keys(value)

    def submit(self, form):
        from selenium.webdriver.common.by import By
        self.follow(form.find_element(By.CSS_SELECTOR, 'input[type="submit"], button'))

    def follow(self, element):
        """Clicks a link or button and waits for the page it leads to."""
        from selenium.webdriver.common.by import By
        from selenium.webdriver.support import expected_conditions
        from selenium.webdriver.support.ui import WebDriverWait
        # Out from under PAPPL's fixed footer, as a user scrolls to it.
        self.driver.execute_script("arguments[0].scrollIntoView({block: 'center'});", element)
        page = self.driver.find_element(By.TAG_NAME, "html")
        element.click()
        # The answer is a new page: wait until the old one is gone and the new one loaded.
        WebDriverWait(self.driver, 30).until(expected_conditions.staleness_of(page))
        WebDriverWait(self.driver, 30).until(
            lambda d: d.execute_script("return document.readyState") == "complete")

    def choices(self, name):
        from selenium.webdriver.common.by import By
        return [o.get_attribute("value") for o in
                self.driver.find_elements(By.CSS_SELECTOR, f'select[name="{name}"] option')]

    def form_fields(self, form):
        """The pairs a submit of `form` (a WebElement) would send, without its submit button."""
        return self.driver.execute_script(
            "return Array.from(new FormData(arguments[0]).entries());", form)

    def screenshot(self, path):
        # The whole page: the viewport made as tall as the document.
        height = self.driver.execute_script(
            "return Math.max(document.documentElement.scrollHeight, document.body.scrollHeight);")
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": 1024, "height": min(int(height), 4000), "deviceScaleFactor": 1,
            "mobile": False})
        try:
            self.driver.save_screenshot(path)
        finally:
            self.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
        print(f"screenshot: {path}")


# ---- the flows -----------------------------------------------------------------------------

BAD_KEY_MESSAGE = "The device key must be four letters (A-Z or a-z)."


def pappl_pages(app, browser, accounts, shots):
    """PAPPL's own pages: status for all, administration for the group only, forms only with
    their session token."""
    base = app.base()
    # PAPPL's pages of a printer are under its name.
    printer_page = f"{base}/{PRINTER}"
    defaults = f"{printer_page}/printing"

    browser.login(None)
    home = browser.open(base + "/")
    check(f'href="/{PRINTER}/"' in home, "the home page lists the printer without a login")
    status, _ = browser.request(printer_page)
    check(status == 200, "the printer's status page needs no login")
    # A browser holds a 401 to ask for a password: asked for without one.
    status, _ = plain_request(defaults)
    check(status == 401, "administration asks for a login (401)")
    status, _ = plain_request(defaults, (accounts.admin[0], accounts.admin[1] + "x"))
    check(status == 401, "a wrong password is refused (401)")

    browser.login(accounts.admin)
    if shots:
        browser.open(base + "/")
        browser.screenshot(os.path.join(shots, "printerapp-home.png"))
        browser.open(printer_page)
        browser.screenshot(os.path.join(shots, "printerapp-printer.png"))
    browser.open(defaults)
    form = browser.form()
    check(form is not None, "the administrator gets the printing defaults form")
    fields = browser.form_fields(form)
    before = printer_state(app)

    # A user outside the group: neither the page nor a post of its own form.
    browser.login(accounts.user)
    status, _ = browser.request(defaults)
    check(status == 403, "a user outside the administrator group gets 403 for the page")
    status, _ = browser.request(defaults, changed(fields, "print-quality", "high"))
    check(status == 403, "a user outside the administrator group gets 403 for a post")
    check(printer_state(app) == before, "the refused post changed nothing")

    # The administrator's post without the session token.
    browser.login(accounts.admin)
    status, body = browser.request(
        defaults, [(k, v) for k, v in changed(fields, "print-quality", "high") if k != "session"])
    check(status == 200 and "Invalid form submission." in body,
          "a post without the session token is refused with \"Invalid form submission.\"")
    check(printer_state(app) == before, "the post without the session token changed nothing")

    # The same change through the form as the administrator makes it.
    browser.open(defaults)
    browser.set_field(browser.form(), "print-quality", "high")
    browser.submit(browser.form())
    check(printer_state(app).get("print-quality-default") == 5,
          "the administrator's own submit of the form changes the default")


def driver_settings(app, browser, accounts, shots, document):
    """Our "Driver settings" page: what it offers, who may change it, what a change does."""
    from selenium.webdriver.common.by import By

    browser.login(accounts.admin)
    browser.open(f"{app.base()}/{PRINTER}")
    links = browser.driver.find_elements(By.LINK_TEXT, "Driver settings")
    check(bool(links), "the printer's page links to \"Driver settings\"")
    browser.follow(links[0])
    url = browser.driver.current_url
    check(url == f"{app.base()}/{PRINTER}/driver", f"the link leads to the page: {url}")
    if shots:
        browser.screenshot(os.path.join(shots, "printerapp-driver-settings.png"))

    def current():
        """The form's fields as the page shows them now (to the administrator)."""
        browser.login(accounts.admin)
        browser.open(url)
        return dict(browser.form_fields(browser.form()))

    form = browser.form()
    check(form is not None and form.get_attribute("method").lower() == "post",
          "the page has one form, posted")
    shown = current()
    check(shown.get("session"), "the form carries the session token")
    key = browser.driver.find_elements(By.CSS_SELECTOR, 'input[name="device-key"]')
    check(len(key) == 1 and key[0].get_attribute("type") == "password" and
          key[0].get_attribute("value") == "", "the device key is a password field, empty")
    check(browser.choices("QZMinDigitPasscode") == ["4Digits", "6Digits", "8Digits"],
          "the shortest PIN offers the PPD's choices")
    check({"HardDisk", "RAMDisk", "None"} <= set(browser.choices("QZHardDisk")),
          "the storage offers the PPD's choices")
    submit = browser.form().find_elements(By.CSS_SELECTOR, 'input[type="submit"], button')
    check([b.get_attribute("value") or b.text for b in submit] == ["Save Changes"],
          "the form is sent with \"Save Changes\"")
    check("The driver's key is used." in browser.driver.page_source,
          "the page tells that the driver's own key is used")
    start_pin = shown["QZMinDigitPasscode"]
    check(start_pin == "4Digits", "the shortest PIN starts at the PPD's default")

    # A device key that is not four letters: refused with its message, nothing kept.
    browser.set_field(browser.form(), "QZMinDigitPasscode", "8Digits")
    browser.set_field(browser.form(), "device-key", "AB1")
    browser.submit(browser.form())
    check(browser.banner() == BAD_KEY_MESSAGE,
          f"a device key \"AB1\" is refused: {browser.banner()}")
    if shots:
        browser.screenshot(os.path.join(shots, "printerapp-driver-settings-refused.png"))
    check("AB1" not in browser.driver.page_source, "the refused key is not shown back")
    check(current()["QZMinDigitPasscode"] == start_pin, "the refused form changed nothing")

    # A user outside the group: 403 for the page and for a post of the administrator's form.
    fields = list(current().items())
    browser.login(accounts.user)
    status, _ = browser.request(url)
    check(status == 403, "a user outside the group gets 403 for \"Driver settings\"")
    status, _ = browser.request(url, changed(fields, "QZMinDigitPasscode", "6Digits"))
    check(status == 403, "a user outside the group gets 403 for a post of the form")
    check(current()["QZMinDigitPasscode"] == start_pin, "the refused post changed nothing")

    # The administrator's post without the session token.
    status, body = browser.request(
        url, [(k, v) for k, v in changed(fields, "QZMinDigitPasscode", "6Digits")
              if k != "session"])
    check(status == 200 and "Invalid form submission." in body,
          "a post without the session token is refused with \"Invalid form submission.\"")
    check(current()["QZMinDigitPasscode"] == start_pin,
          "the post without the session token changed nothing")

    # The shortest PIN and the device key, as the administrator sets them.
    browser.set_field(browser.form(), "QZMinDigitPasscode", "6Digits")
    browser.set_field(browser.form(), "device-key", "QrSt")
    browser.submit(browser.form())
    check(browser.banner() == "Changes saved.", f"the change is saved: {browser.banner()}")
    if shots:
        browser.screenshot(os.path.join(shots, "printerapp-driver-settings-saved.png"))
    check("QrSt" not in browser.driver.page_source, "the new device key is not shown back")
    shown = current()
    check("Set for this printer." in browser.driver.page_source and
          "QrSt" not in browser.driver.page_source,
          "the page tells that the printer has its own key, not which")
    check(shown["QZMinDigitPasscode"] == "6Digits" and shown["device-key"] == "",
          "the page shows the new shortest PIN and an empty key field")
    # The page in Japanese, beside PAPPL's own Japanese pages.
    browser.login(accounts.admin, language="ja")
    browser.open(url)
    check("ドライバー設定" in browser.driver.page_source and
          "暗証番号の最小桁数" in browser.driver.page_source, "the page in Japanese")
    if shots:
        browser.screenshot(os.path.join(shots, "printerapp-driver-settings-ja.png"))
    browser.login(accounts.admin)
    browser.open(url)

    captured = len(app.captured())
    outcome = app.print_job(document, "4321")
    check(outcome[0] in ("refused", "aborted"), f"a 4-digit PIN is refused now: {outcome}")
    check(len(app.captured()) == captured, "nothing of it reached the printer")
    outcome = app.print_job(document, "246813")
    check(outcome[0] == "completed", f"a 6-digit PIN prints: {outcome}")
    check(b"<JobPassword>246813</JobPassword>" in app.captured()[captured:],
          "the job carries the 6-digit PIN")

    # No storage: a secure job cannot be kept.
    browser.set_field(browser.form(), "QZHardDisk", "None")
    browser.submit(browser.form())
    check(browser.banner() == "Changes saved.", "the storage change is saved")
    captured = len(app.captured())
    outcome = app.print_job(document, "246813")
    check(outcome[0] in ("refused", "aborted"), f"without storage a PIN job is refused: {outcome}")
    check(len(app.captured()) == captured, "nothing of it reached the printer")
    outcome = app.print_job(document)
    check(outcome[0] == "completed", f"a job without a PIN still prints: {outcome}")


def add_printer_page(app, browser, accounts, shots):
    """The home page's "Add Printer": administration, and it offers our models."""
    from selenium.webdriver.common.by import By

    browser.login(accounts.user)
    browser.open(app.base() + "/")
    status, _ = browser.request(app.base() + "/addprinter")
    check(status == 403, "a user outside the group gets 403 for \"Add Printer\"")
    browser.login(accounts.admin)
    browser.open(app.base() + "/")
    browser.follow(browser.driver.find_element(By.LINK_TEXT, "Add Printer"))
    if shots:
        browser.screenshot(os.path.join(shots, "printerapp-add-printer.png"))
    models = browser.choices("driver_name")
    check(DRIVER in models and "qz-office-c75f" in models, "the page offers our models")


def status_page_actions(app, accounts):
    """The printer's status page is for everyone; its buttons (pause, hold new jobs) are
    administration."""
    page = f"{app.base()}/{PRINTER}/"
    status, body = plain_request(page)
    token = re.search(r'name="session" value="([0-9a-f]+)"', body)
    check(status == 200 and token is not None, "the status page has its session token")

    def press(account, action):
        return plain_request(page, account, [("session", token.group(1)), ("action", action)])[0]

    before = printer_state(app)
    for account, who, refused in ((None, "no login", 401),
                                  (accounts.user, "a non-administrator", 403)):
        for action in ("pause-printer", "hold-new-jobs"):
            status = press(account, action)
            check(status == refused and printer_state(app) == before,
                  f"{action} by {who} is refused ({status}) and changes nothing")
    check(press(accounts.admin, "pause-printer") == 200 and
          printer_state(app)["printer-state"] == 5, "the administrator pauses the printer")
    check(press(accounts.admin, "resume-printer") == 200 and
          printer_state(app)["printer-state"] == 3, "and resumes it")


def plain_request(url, account=None, form=None):
    """The status and body of a GET (or POST of `form`) without the browser."""
    headers = {}
    if account is not None:
        token = base64.b64encode(f"{account[0]}:{account[1]}".encode()).decode()
        headers["Authorization"] = "Basic " + token
    data = urllib.parse.urlencode(form).encode() if form is not None else None
    try:
        with urllib.request.urlopen(urllib.request.Request(url, data, headers),
                                    timeout=30) as r:
            return r.status, r.read().decode(errors="replace")
    except urllib.error.HTTPError as e:
        return e.code, e.read().decode(errors="replace")


def changed(fields, name, value):
    """`fields` with `name` set to `value`."""
    return [(k, value if k == name else v) for k, v in fields]


def printer_state(app):
    """The printer's defaults and state as it reports them over IPP (no login needed)."""
    r = subprocess.run(["ipptool", "-X", "-T", "30", app.uri(), "get-printer-attributes.test"],
                       timeout=60, capture_output=True)
    attrs = {}
    for group in plistlib.loads(r.stdout)["Tests"][0]["ResponseAttributes"]:
        attrs.update(group)
    keep = ("printer-state", "printer-state-reasons", "printer-is-accepting-jobs")
    return {k: v for k, v in attrs.items() if k.endswith("-default") or k in keep}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--filter", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--screenshots", default=os.environ.get("QZ_SCREENSHOT_DIR"))
    args = parser.parse_args()

    if os.geteuid() != 0:
        skip("makes system accounts and a PAM service, so it needs root")
    for program in (CHROMIUM, CHROMEDRIVER):
        if not os.access(program, os.X_OK):
            skip(f"{program} is missing (chromium, chromium-driver)")
    for program in ("ipptool", "useradd", "userdel", "groupadd", "groupdel", "chpasswd",
                    "dbus-daemon"):
        if shutil.which(program) is None:
            skip(f"{program} is missing")
    if not all(os.path.exists(p) for p in PAM_COMMON):
        skip("no PAM configuration to include")
    if importlib.util.find_spec("selenium") is None:
        skip("python3-selenium is missing")

    # The accounts must go whatever happens: a stop by SIGTERM ends the run through `finally`,
    # and the run ends itself well before ctest would kill it.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))

    def too_long(*_):
        raise Failure(f"the run took longer than {BUDGET} s")

    signal.signal(signal.SIGALRM, too_long)
    signal.alarm(BUDGET)
    accounts = Accounts()
    folder = tempfile.mkdtemp(prefix="qz-web-test-")
    app = browser = bus = None
    try:
        accounts.open()
        bus = Bus(folder)
        app = App(args.app, args.filter, args.source, folder,
                  [f"auth-service={accounts.service}", f"admin-group={accounts.group}"],
                  bus.address)
        app.start()
        app.add_printer()
        browser = Browser(folder)
        if args.screenshots:
            os.makedirs(args.screenshots, exist_ok=True)
        pappl_pages(app, browser, accounts, args.screenshots)
        driver_settings(app, browser, accounts, args.screenshots,
                        write_pdf(os.path.join(folder, "doc.pdf")))
        status_page_actions(app, accounts)
        # A sanitizer build reports leaks and faults of the server when it ends.
        app.stop()
        report = app.output()
        check("Sanitizer" not in report and "runtime error" not in report,
              "the server ended without a sanitizer report")
        # "Add Printer" lists the network's printers through avahi. Without the daemon PAPPL
        # 1.3.1 keeps its DNS-SD lock after the listing, and the next printer added or the
        # server's end waits for it forever: the page is last, and the server is killed.
        app.start()
        add_printer_page(app, browser, accounts, args.screenshots)
        app.kill()
        print("web_test: passed")
        return 0
    except Exception as e:  # a check, the browser, the server gone: the same report
        print(f"web_test: FAIL: {type(e).__name__}: {e}", file=sys.stderr)
        if app is not None:
            print(app.log()[-3000:] + "\n" + app.output()[-6000:], file=sys.stderr)
        return 1
    finally:
        if browser is not None:
            browser.close()
        if app is not None:
            app.stop()
        if bus is not None:
            bus.close()
        accounts.close()
        # Chromium's last helpers may still write into its profile for a moment.
        for _ in range(10):
            shutil.rmtree(folder, ignore_errors=True)
            if not os.path.exists(folder):
                break
            time.sleep(0.5)


if __name__ == "__main__":
    sys.exit(main())
