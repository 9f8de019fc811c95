#!/usr/bin/python3
"""The web console of the running sample plant, walked in headless Chromium as an operator would: log on, read the
node's status and journal, change the startup project, export and import the settings, and find the session gone
after its idle time. Every page is kept as a screenshot in the build's test-artefacts/webpanel folder.

usage: console_walk.py BUILD    exits with 77 (skipped) where no Chromium is found, except under CI=true"""
import os
import socket
import subprocess
import sys
import tempfile
import time
import unittest

ROOT = os.path.realpath(os.path.join(os.path.dirname(__file__), "..", "..", "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))
from browser import Browser, find_chromium  # noqa: E402

BUILD = os.path.realpath(sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(ROOT, "build"))
BIN = os.path.join(BUILD, "bin")
PAGES = os.path.join(BUILD, "etc", "wwwconf")
ARTEFACTS = os.path.join(BUILD, "test-artefacts", "webpanel")
PRESET = os.path.basename(BUILD).partition("-")[2] or "default"
FAKETIME = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"
PATIENCE = 120  # seconds; the machine may be loaded
USER, PASSWORD = "operator", "s3cret & \"more\""
IDLE = 600  # seconds after which an unused session ends
PROJECT, NODE = "Pumping station", "Station"


def wait_until(condition, what, seconds=PATIENCE):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            if condition():
                return
        except OSError:
            pass
        time.sleep(0.2)
    raise AssertionError("gave up waiting for " + what)


def free_port():
    with socket.socket() as sock:
        sock.bind(("127.0.0.1", 0))
        return sock.getsockname()[1]


def accepts(port):
    with socket.create_connection(("127.0.0.1", port), timeout=5):
        return True


def write(path, text, mode=0o644):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as file:
        file.write(text)
    os.chmod(path, mode)


class Console(unittest.TestCase):
    """One plant, one console and one browser, walked through in the order of the tests' names."""

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory(prefix="velmora-console-")
        cls.home = os.path.join(cls.folder.name, "home")
        cls.env = dict(os.environ, VELMORA_HOME=cls.home, VELMORA_DEMO_BUILD="0", VELMORA_PRESET=PRESET,
                       PATH=BIN + ":" + os.environ["PATH"])
        os.makedirs(ARTEFACTS, exist_ok=True)
        for old in os.listdir(ARTEFACTS):
            os.remove(os.path.join(ARTEFACTS, old))
        try:
            cls.demo("start")
            cls.start_console()
            cls.browser = Browser(ARTEFACTS)
        except BaseException:
            cls.tearDownClass()
            raise

    @classmethod
    def tearDownClass(cls):
        if getattr(cls, "browser", None):
            cls.browser.close()
        if getattr(cls, "console", None):
            cls.console.terminate()
            try:
                cls.console.wait(timeout=30)
            except subprocess.TimeoutExpired:
                cls.console.kill()
                cls.console.wait()
            cls.console_log.close()
        cls.demo("stop", check=False)
        cls.folder.cleanup()

    @classmethod
    def demo(cls, command, check=True):
        done = subprocess.run([os.path.join(ROOT, "scripts", "demo"), command], cwd=ROOT, env=cls.env,
                              capture_output=True, text=True, timeout=600)
        if check and done.returncode:
            raise AssertionError(f"scripts/demo {command}: {done.stdout}{done.stderr}")

    @classmethod
    def start_console(cls):
        """webpanel with a policy that admits one user, under a clock of its own that the tests move on."""
        etc = os.path.join(cls.home, "machine", "etc")
        cls.port = free_port()
        write(os.path.join(etc, "webpanel.cfg"), f"[Server]\nHost=127.0.0.1\nPort={cls.port}\n")
        check = os.path.join(etc, "check-password")
        write(check, f"#!/bin/sh\n[ \"$PAM_USER\" = {USER} ] && [ \"$(tr -d '\\000')\" = '{PASSWORD}' ]\n", 0o700)
        write(os.path.join(etc, "pam.d", "webpanel"),
              f"auth required pam_exec.so expose_authtok quiet {check}\naccount required pam_permit.so\n")
        cls.clock = os.path.join(cls.folder.name, "clock")
        cls.move_clock(0)
        env = dict(cls.env, LD_PRELOAD=FAKETIME, FAKETIME_TIMESTAMP_FILE=cls.clock, FAKETIME_NO_CACHE="1",
                   FAKETIME_DONT_FAKE_MONOTONIC="1",
                   ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0")
        cls.console_log = open(os.path.join(ARTEFACTS, "webpanel.log"), "wb")
        cls.console = subprocess.Popen([os.path.join(BIN, "webpanel"), "-d"], env=env, stdin=subprocess.DEVNULL,
                                       stdout=cls.console_log, stderr=subprocess.STDOUT)
        wait_until(lambda: accepts(cls.port), "the console's port")

    @classmethod
    def move_clock(cls, seconds):
        """The console's clock runs this many seconds ahead of the real one."""
        write(cls.clock + ".new", f"+{seconds}\n")
        os.replace(cls.clock + ".new", cls.clock)

    def url(self, page):
        return f"http://127.0.0.1:{self.port}/{page}"

    def page(self, name):
        return self.url(name + "?sid=" + Console.sid)

    def assertShows(self, *texts):
        shown = self.browser.text()
        for text in texts:
            self.assertIn(text, shown)

    def startup_list(self):
        for folder, _, files in os.walk(self.home):
            if "project.cfg" in files:
                with open(os.path.join(folder, "project.cfg"), encoding="cp1251") as file:
                    return file.read()
        raise AssertionError("no project.cfg")

    def test_1_a_wrong_password_is_refused_and_the_right_one_lets_in(self):
        browser = self.browser
        browser.open(self.url(""))
        self.assertTrue(browser.url().endswith("/logon.htm"))
        browser.screenshot("logon")
        browser.fill("input[name=szUser]", USER)
        browser.fill("input[name=szPassword]", "wrong")
        browser.submit("button[name=bSubmit]")
        self.assertShows("Неверное имя пользователя или пароль.")
        self.assertNotIn("127.0.0.1", browser.html())
        browser.screenshot("logon-refused")

        browser.open(self.url("logon.htm"))
        browser.fill("input[name=szUser]", USER)
        browser.fill("input[name=szPassword]", PASSWORD)
        browser.submit("button[name=bSubmit]")
        location = browser.url()
        self.assertIn("/index.htm?sid=", location)
        Console.sid = location.rpartition("=")[2]
        self.assertEqual(len(Console.sid), 32)

    def test_2_the_status_page_shows_the_running_node(self):
        self.browser.open(self.page("index.htm"))
        self.assertShows("RUN", PROJECT, NODE, "127.0.0.1")
        cycle = self.browser.text("table.facts")
        self.assertRegex(cycle, r"Рабочий цикл, мс\s+200")
        self.browser.screenshot("index")

    def test_3_the_journal_shows_the_node_and_escapes_its_text(self):
        marked = "<b>bold?</b> & \"quoted\""
        self.assertEqual(subprocess.run(["log", "-a", marked], env=self.env, timeout=60).returncode, 0)
        self.browser.open(self.page("log.htm"))
        self.assertShows("runtimeadmin", marked)
        self.assertIsNone(self.browser.evaluate("document.querySelector('main b')"))
        self.browser.screenshot("log")

    def test_4_every_page_is_served_in_the_session(self):
        pages = [name for name in os.listdir(PAGES) if name.endswith(".htm")]
        # ok.htm and okboot.htm answer posts; a plain visit goes back to the status page, and a row is no page.
        for name in sorted(set(pages) - {"ok.htm", "okboot.htm", "vcomrow.htm", "log.htm", "index.htm"}):
            with self.subTest(name):
                self.browser.open(self.page(name))
                self.assertIn("/" + name + "?sid=", self.browser.url())
                self.assertTrue(self.browser.evaluate("document.title").endswith("Velmora-4"))
                self.assertNotIn("%sz", self.browser.html())
                self.browser.screenshot(name.removesuffix(".htm"))

    def test_5_the_startup_project_changes(self):
        browser = self.browser
        browser.open(self.page("project.htm"))
        self.assertEqual(browser.evaluate("document.querySelector('input[name=szPrjName]').value"), PROJECT)
        browser.fill("input[name=szProjecthub]", "localhost")
        browser.fill("input[name=szNodeName]", "1")
        browser.submit("button[name=bApply]")
        self.assertShows("Рабочий проект изменен.")
        browser.screenshot("okboot")
        self.assertIn("ProjectServer=localhost", self.startup_list())
        self.assertIn("NodeName=" + NODE, self.startup_list())

        browser.open(self.page("project.htm"))
        browser.fill("input[name=szPrjName]", "No such project")
        browser.submit("button[name=bApply]")
        self.assertShows("Ошибка изменения рабочего проекта.")
        browser.screenshot("ok")
        self.assertIn("ProjectServer=localhost", self.startup_list())
        browser.submit("a.button")
        self.assertIn("/index.htm?sid=" + Console.sid, browser.url())

    def test_6_settings_are_exported_and_imported(self):
        browser = self.browser
        browser.open(self.page("settings.htm"))
        exported = browser.download("button[name=bSave]")
        with open(exported, "rb") as file:
            text = file.read().decode("cp1251")
        self.assertIn("FileType=wwwconf\r\n", text)
        self.assertIn("szProjecthub=localhost\r\n", text)
        self.assertIn("szPrjName=" + PROJECT, text)

        edited = os.path.join(self.folder.name, "settings.ini")
        with open(edited, "wb") as file:
            file.write(text.replace("szProjecthub=localhost", "szProjecthub=127.0.0.1")
                       .replace("\r\ncDecimal=.", "\r\ncDecimal=,").encode("cp1251"))
        browser.choose_file("input[name=eFile]", edited)
        browser.submit("button[name=bLoad]")
        self.assertShows("Настройки применены.")
        browser.screenshot("settings-imported")
        self.assertIn("ProjectServer=127.0.0.1", self.startup_list())
        browser.open(self.page("locale.htm"))
        self.assertEqual(browser.evaluate("document.querySelector('input[name=cDecimal]').value"), ",")

    def test_7_a_session_ends_after_its_idle_time(self):
        browser = self.browser
        # Used within its idle time, a session lives on however old it is.
        for ahead in (IDLE - 10, 2 * (IDLE - 10)):
            Console.move_clock(ahead)
            browser.open(self.page("index.htm"))
            self.assertIn("/index.htm?sid=", browser.url())
        Console.move_clock(3 * (IDLE - 10) + 20)
        browser.open(self.page("index.htm"))
        self.assertTrue(browser.url().endswith("/logon.htm"))
        browser.screenshot("expired")


if __name__ == "__main__":
    if not find_chromium():
        print("no Chromium found on PATH; VELMORA_CHROMIUM may name one")
        sys.exit(1 if os.environ.get("CI") else 77)
    unittest.main(verbosity=2)
