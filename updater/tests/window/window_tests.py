#!/usr/bin/python3
"""DrossmoorUpdater.exe's window under Wine and Xvfb, used from outside as a person would.

Starts its own Xvfb, its own Wine prefix (so the DPI and window settings stay here) and the
local HTTPS test servers; publishes small signed releases; runs the real updater from a game
folder of its own; and watches and clicks it with window_driver.exe. A fixed loopback port,
built into the test copy of the updater, is forwarded to the update server's port.
"""

import argparse
import contextlib
import hashlib
import json
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.dont_write_bytecode = True  # the imported helpers live in the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "harness"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "tools"))
import release_tool  # noqa: E402
import servers  # noqa: E402

ARGS = None
ENV = {}
FORWARDER = None

UP_TO_DATE = "The game is up to date."
UPDATED = "The game has been updated."
WARNING = ("Don't use the old Updater.exe in this folder. It's for another server, "
           "so please delete it.")
NOT_SIGNED = "The release list isn't signed by Drossmoor, so nothing was changed."

# Rectangles at 96 dpi in client coordinates, in creation order.
LAYOUT = [
    ("Static", 0, [16, 14, 464, 66]),
    ("msctls_progress32", 0, [16, 70, 464, 88]),
    ("Static", 0, [16, 98, 464, 134]),
    ("Button", 102, [16, 144, 146, 174]),
    ("Button", 101, [334, 144, 464, 174]),
]
SS_NOPREFIX, WS_TABSTOP, BS_DEFPUSHBUTTON = 0x80, 0x10000, 0x1


windows_path = servers.windows_path


def wine(*command, timeout=60, check=True):
    """Runs a Windows program; returns its exit code and its output."""
    # Output goes through a file: processes that Wine starts on the side may keep a pipe open.
    with tempfile.TemporaryFile() as output:
        code = subprocess.run([ARGS.wine, *command], env=ENV, stdout=output,
                              stderr=subprocess.STDOUT, timeout=timeout).returncode
        output.seek(0)
        text = output.read().decode("utf-8", "replace")
    if check and code != 0:
        raise AssertionError(f"{command} failed ({code}): {text}")
    return code, text


def read_text(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def json_lines(text):
    return [json.loads(line) for line in text.splitlines() if line.startswith("{")]


def drive(*command, timeout=120):
    """Runs the driver and returns its JSON lines; the last is usually the window's state."""
    code, text = wine(ARGS.driver, *command, timeout=timeout, check=False)
    return code, json_lines(text)


def wait_for(predicate, timeout, what):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if predicate():
            return
        time.sleep(0.05)
    raise AssertionError("timed out waiting for " + what)


# Fixtures -------------------------------------------------------------------------------------

class Xvfb:
    def __enter__(self):
        read, write = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
             "-noreset"], pass_fds=[write], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as f:
            self.display = ":" + f.readline().strip()
        return self.display

    def __exit__(self, *exc):
        self.process.terminate()
        self.process.wait(10)


class Forwarder:
    """Relays the updater's fixed port to the update server of this run, loopback only."""

    def __init__(self, port, target):
        self.target = target
        self.rate = None  # bytes per second towards the updater; None for no limit
        self.listener = None
        deadline = time.monotonic() + 60
        while not self.listener:
            try:
                self.listener = socket.create_server(("127.0.0.1", port))
            except OSError:
                # Another build tree's tests may hold the port for a moment.
                if time.monotonic() > deadline:
                    raise
                time.sleep(1)
        self.listener.settimeout(0.2)
        self.stopping = threading.Event()
        self.thread = threading.Thread(target=self._serve, daemon=True)

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.stopping.set()
        self.thread.join(5)
        self.listener.close()

    def _serve(self):
        while not self.stopping.is_set():
            try:
                client, _ = self.listener.accept()
            except socket.timeout:
                continue
            except OSError:
                return
            threading.Thread(target=self._relay, args=(client, self.rate), daemon=True).start()

    def _relay(self, client, rate):
        with client, socket.create_connection(("127.0.0.1", self.target)) as server:
            upstream = threading.Thread(target=self._pump, args=(client, server, None))
            upstream.start()
            self._pump(server, client, rate)
            upstream.join()

    @staticmethod
    def _pump(source, sink, rate):
        # A slow line makes the steps of a run last long enough to be seen and interrupted.
        with contextlib.suppress(OSError):
            while data := source.recv(16384 if rate else 262144):
                sink.sendall(data)
                if rate:
                    time.sleep(len(data) / rate)
        with contextlib.suppress(OSError):
            sink.shutdown(socket.SHUT_WR)


def prepare_prefix():
    """Our own prefix: the test CA trusted, Wine drawing its own caption, 96 dpi."""
    settings = [
        ("HKCU\\Software\\Wine\\X11 Driver", "Decorated", "REG_SZ", "N"),
        ("HKCU\\Software\\Wine\\X11 Driver", "Managed", "REG_SZ", "N"),
    ]
    for key, name, kind, value in settings:
        wine("reg", "add", key, "/v", name, "/t", kind, "/d", value, "/f")
    set_dpi(96)
    wine(ARGS.ca_installer, windows_path(os.path.join(ARGS.certs, "ca.der")), timeout=120)


def set_dpi(dpi):
    wine("reg", "add", "HKCU\\Control Panel\\Desktop", "/v", "LogPixels", "/t", "REG_DWORD",
         "/d", str(dpi), "/f")


# Releases and game folders --------------------------------------------------------------------

class Release:
    def __init__(self, files, rules=(), number="1", key=None):
        self.files, self.rules, self.number = files, list(rules), number
        self.key = key

    def publish(self):
        source = os.path.join(ARGS.work, "release-source")
        client = os.path.join(ENV["UPDATE_SERVER_ROOT"], "client")
        shutil.rmtree(source, ignore_errors=True)
        shutil.rmtree(client, ignore_errors=True)
        os.makedirs(client)
        for path, data in self.files.items():
            full = os.path.join(source, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "wb") as f:
                f.write(data)
            digest = hashlib.sha256(data).hexdigest()
            with open(os.path.join(client, f"file-{digest}.bin"), "wb") as f:
                f.write(data)
        body = release_tool.release_body(source, self.number, release_tool.parse_rules(self.rules))
        key = self.key or release_tool.load_private_key(ARGS.key)
        with open(os.path.join(client, "release.txt"), "wb") as f:
            f.write(release_tool.sign_body(key, body))


def x_window_names():
    """The names of the X display's windows: Wine gives each top-level window its title."""
    tree = subprocess.run(["xwininfo", "-root", "-tree"], env=ENV, capture_output=True,
                          text=True, timeout=30).stdout
    return re.findall(r'^\s+0x[0-9a-f]+ "([^"]*)":', tree, re.M)


def digest_of(data):
    return hashlib.sha256(data).hexdigest()


SMALL = {"readme.txt": b"Welcome to Drossmoor.\r\n", "data/map.dat": bytes(range(256)) * 40,
         "data/items.cfg": b"sword=1\r\n"}


class Updater:
    """One game folder with a copy of the test updater, and the updater running in it."""

    def __init__(self, name, game=True, extra=(), game_program=None):
        self.folder = os.path.join(ARGS.work, "games", name)
        shutil.rmtree(self.folder, ignore_errors=True)
        os.makedirs(self.folder)
        shutil.copy(ARGS.updater, os.path.join(self.folder, "DrossmoorUpdater.exe"))
        if game:
            shutil.copy(game_program or ARGS.fake_game, os.path.join(self.folder, "Drossmoor.exe"))
        for name in extra:
            with open(os.path.join(self.folder, name), "wb") as f:
                f.write(b"not the updater's\r\n")
        self.process = None

    def path(self, *parts):
        return os.path.join(self.folder, *parts)

    def start(self, *options):
        self.process = subprocess.Popen(
            [ARGS.wine, self.path("DrossmoorUpdater.exe"), *options], env=ENV,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return self

    def exit_code(self, timeout=30):
        return self.process.wait(timeout)

    def log(self):
        with open(self.path("DrossmoorUpdater.log"), encoding="utf-8") as f:
            return [line.split("  ", 1)[1] for line in f.read().splitlines()]

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait(10)


def watch(timeout=120):
    code, lines = drive("watch", str(timeout * 1000), timeout=timeout + 30)
    if code != 0:
        raise AssertionError(f"the run did not end in the window: {lines[-1:]}")
    return [line for line in lines if "sample" in line], lines[-1]


def controls(state):
    return state["controls"]


def control(state, id_or_index):
    """By id for the buttons (101, 102), by creation index for the others."""
    if id_or_index >= 100:
        return next(c for c in controls(state) if c["id"] == id_or_index)
    return controls(state)[id_or_index]


def status(state):
    return control(state, 0)["text"]


def focused(state):
    return [c["id"] for c in controls(state) if c["focus"]]


def screenshot(state, path):
    # The window's frame on the root window; Wine draws the caption itself (Decorated=N).
    left, top, right, bottom = state["frame"]
    subprocess.run(["import", "-display", ENV["DISPLAY"], "-window", "root", "-crop",
                    f"{right - left}x{bottom - top}+{left}+{top}", "+repage", path],
                   check=True, timeout=30)


# Tests ----------------------------------------------------------------------------------------

@contextlib.contextmanager
def slow_line(rate):
    FORWARDER.rate = rate
    try:
        yield
    finally:
        FORWARDER.rate = None


class WindowTest(unittest.TestCase):
    def tearDown(self):
        for updater in getattr(self, "updaters", []):
            updater.stop()

    def updater(self, *args, **kwargs):
        updater = Updater(*args, **kwargs)
        self.updaters = getattr(self, "updaters", []) + [updater]
        return updater

    def assertIdleAfterSuccess(self, state, text, play_enabled=True):
        self.assertEqual(status(state), text)
        self.assertEqual(control(state, 1)["position"], 1000)
        self.assertEqual(control(state, 102)["text"], "Check all files")
        self.assertTrue(control(state, 102)["enabled"])
        self.assertEqual(control(state, 101)["enabled"], play_enabled)
        self.assertEqual(focused(state), [101 if play_enabled else 102])

    def assertLayout(self, state, dpi):
        def scaled(v):
            return (v * dpi + 48) // 96  # MulDiv's rounding for positive values

        self.assertEqual(state["title"], "Drossmoor Updater")
        self.assertEqual(state["client"], [0, 0, scaled(480), scaled(190)])
        # Centred on the 1280 by 1024 screen of our Xvfb.
        left, top, right, bottom = state["frame"]
        self.assertEqual([left, top], [(1280 - (right - left)) // 2, (1024 - (bottom - top)) // 2])
        self.assertEqual(len(controls(state)), len(LAYOUT))
        for c, (cls, id, rect) in zip(controls(state), LAYOUT):
            self.assertEqual((c["class"].lower(), c["id"], c["rect"]),
                             (cls.lower(), id, [scaled(v) for v in rect]))
            self.assertTrue(c["visible"])

    def test_first_run_shows_progress_then_success_and_play_starts_the_game(self):
        big = os.urandom(4 << 20)
        Release({"big.bin": big, **SMALL}, ["data/*.cfg=changed"]).publish()
        with slow_line(2 << 20):
            updater = self.updater("success").start()
            samples, state = watch()
        texts = [s["sample"] for s in samples]
        # The run starts without a click, and the status line and the bar follow its steps.
        checking = [i for i, t in enumerate(texts) if t.startswith("Checking")]
        downloading = [s for s in samples if s["sample"].startswith("Downloading big.bin  (")]
        self.assertTrue(checking, texts)
        self.assertGreaterEqual(len({s["position"] for s in downloading}), 3, samples)
        self.assertLess(checking[0], texts.index(downloading[0]["sample"]))
        positions = [s["position"] for s in downloading]
        self.assertEqual(positions, sorted(positions))
        self.assertTrue(0 < positions[-1] < 1000, positions)
        self.assertIn("Downloading big.bin  (3 of 4 MB)", texts)
        self.assertIdleAfterSuccess(state, UPDATED)
        self.assertLayout(state, 96)
        self.assertEqual(control(state, 1)["range"], [0, 1000])
        self.assertEqual(control(state, 2)["text"], "")
        self.assertTrue(control(state, 0)["style"] & SS_NOPREFIX)
        self.assertTrue(control(state, 102)["style"] & WS_TABSTOP)
        self.assertTrue(control(state, 101)["style"] & WS_TABSTOP)
        self.assertTrue(control(state, 101)["style"] & BS_DEFPUSHBUTTON)
        screenshot(state, ARGS.screenshot)

        # "Check all files" runs again; nothing has changed since.
        drive("click", "check")
        _, state = watch()
        self.assertIdleAfterSuccess(state, UP_TO_DATE)
        self.assertEqual(updater.log()[-1], "Finished")

        drive("click", "play")
        self.assertEqual(updater.exit_code(), 0)
        wait_for(lambda: os.path.exists(updater.path("played.txt")), 20, "the game to start")
        with open(updater.path("played.txt"), encoding="utf-8") as f:
            played = dict(line.split("=", 1) for line in f.read().splitlines())
        self.assertEqual(played["program"].lower(),
                         windows_path(updater.path("Drossmoor.exe")).lower())
        self.assertEqual(played["current"].lower().rstrip("\\"),
                         windows_path(updater.folder).lower())
        self.assertEqual(played["commandline"], '"' + windows_path(updater.path("Drossmoor.exe")) + '"')
        self.assertEqual(played["argc"], "1")

    def test_play_starts_the_real_client_whose_window_bears_its_title(self):
        Release(SMALL).publish()
        updater = self.updater("real-client", game_program=ARGS.client).start()
        _, state = watch()
        self.assertIdleAfterSuccess(state, UPDATED)
        drive("click", "play")
        self.assertEqual(updater.exit_code(), 0)
        try:
            wait_for(lambda: "Drossmoor" in x_window_names(), 60, "the client's window")
        finally:
            subprocess.run([ARGS.wine, "taskkill", "/f", "/im", "Drossmoor.exe"], env=ENV,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)

    def test_without_the_game_play_stays_disabled_and_the_warning_shows(self):
        Release(SMALL).publish()
        updater = self.updater("no-game", game=False, extra=["Updater.exe"])
        updater.start("--install")
        _, state = watch()
        self.assertIdleAfterSuccess(state, UPDATED, play_enabled=False)
        self.assertEqual(control(state, 2)["text"], WARNING)
        drive("close")
        self.assertEqual(updater.exit_code(), 0)

    def test_failure_shows_the_message_and_try_again_runs_again(self):
        Release(SMALL, key=release_tool.ec.generate_private_key(release_tool.ec.SECP256R1())).publish()
        updater = self.updater("failure").start()
        _, state = watch()
        self.assertEqual(status(state), NOT_SIGNED)
        self.assertEqual(control(state, 1)["position"], 0)
        self.assertEqual(control(state, 102)["text"], "Try again")
        self.assertEqual(focused(state), [102])
        # Nothing was installed, so the game may still be played.
        self.assertTrue(control(state, 101)["enabled"])
        self.assertEqual(updater.log()[-1], "Stopped: " + NOT_SIGNED)

        Release(SMALL).publish()
        drive("click", "check")
        _, state = watch()
        self.assertIdleAfterSuccess(state, UPDATED)
        drive("close")
        self.assertEqual(updater.exit_code(), 0)

    def test_close_while_installing_only_beeps_and_a_failed_install_disables_play(self):
        big = os.urandom(3 << 20)
        Release({"big.bin": big, **SMALL}).publish()
        updater = self.updater("installing")
        output_path = os.path.join(ARGS.work, "installing-driver.txt")
        with open(output_path, "wb") as output:
            driver = subprocess.Popen(
                [ARGS.wine, ARGS.driver, "close-while-installing", windows_path(updater.folder),
                 digest_of(big), str(len(big)), "90000"], env=ENV, stdout=output)
        try:
            wait_for(lambda: "holding" in read_text(output_path), 30,
                     "the driver to hold the game")
            updater.start()
            self.assertEqual(driver.wait(120), 0, read_text(output_path))
        finally:
            if driver.poll() is None:
                driver.kill()
        lines = json_lines(read_text(output_path))[1:]
        self.assertEqual(lines[0], {"closedWhileInstalling": True, "windowStayed": True})
        state = lines[-1]
        self.assertTrue(status(state).startswith(
            "Can't replace " + windows_path(updater.path("big.bin"))), status(state))
        self.assertEqual(control(state, 1)["position"], 0)
        self.assertEqual(control(state, 102)["text"], "Try again")
        self.assertTrue(control(state, 102)["enabled"])
        self.assertFalse(control(state, 101)["enabled"])
        self.assertIsNone(updater.process.poll())
        # With the outcome in, closing works again.
        drive("close")
        self.assertEqual(updater.exit_code(), 0)

    def test_close_while_downloading_ends_at_once_and_the_next_start_resumes(self):
        big = os.urandom(8 << 20)
        Release({"big.bin": big, **SMALL}).publish()
        with slow_line(2 << 20):
            updater = self.updater("downloading").start()
            code, lines = drive("close-when", "Downloading big.bin  (2 of", "60000")
            self.assertEqual(code, 0, lines)
            self.assertEqual(updater.exit_code(10), 0)
        part = updater.path(".drossmoor-update", digest_of(big) + ".part")
        kept = os.path.getsize(part)
        self.assertGreater(kept, 0)
        self.assertLess(kept, len(big))
        self.assertFalse(os.path.exists(updater.path("big.bin")))

        access_log = os.path.join(ARGS.work, "servers", "nginx-access.log")
        before = os.path.getsize(access_log)
        updater.start()
        _, state = watch()
        self.assertIdleAfterSuccess(state, UPDATED)
        with open(updater.path("big.bin"), "rb") as f:
            self.assertTrue(f.read() == big, "big.bin differs from the release")
        with open(access_log) as f:
            f.seek(before)
            requests = [line for line in f if f"file-{digest_of(big)}.bin" in line]
        # One request, answered with the rest of the file only.
        self.assertEqual(len(requests), 1, requests)
        match = re.search(r'" (\d{3}) (\d+) ', requests[0])
        self.assertEqual(match.group(1), "206")
        self.assertEqual(int(match.group(2)), len(big) - kept)
        drive("close")
        self.assertEqual(updater.exit_code(), 0)

    def test_install_question_no_leaves_only_the_log_and_yes_installs(self):
        Release(SMALL).publish()
        updater = self.updater("question", game=False, extra=["notes.txt"]).start()
        code, lines = drive("question", "30000")
        self.assertEqual(code, 0, lines)
        self.assertEqual(lines[0]["question"], (
            "Drossmoor isn't in this folder:\n\n" + windows_path(updater.folder) +
            "\n\nInstall it here? To update a game you already have, choose No and move "
            "DrossmoorUpdater.exe to the folder with Drossmoor.exe."))
        drive("answer", "no")
        self.assertEqual(updater.exit_code(), 0)
        self.assertEqual(sorted(os.listdir(updater.folder)),
                         ["DrossmoorUpdater.exe", "DrossmoorUpdater.log", "notes.txt"])

        updater.start()
        drive("question", "30000")
        drive("answer", "yes")
        _, state = watch()
        self.assertIdleAfterSuccess(state, UPDATED, play_enabled=False)
        self.assertTrue(os.path.exists(updater.path("data", "map.dat")))
        drive("close")
        self.assertEqual(updater.exit_code(), 0)

    def test_after_replacing_itself_the_updater_restarts_into_its_new_copy(self):
        with open(ARGS.updater, "rb") as f:
            new_updater = f.read() + b"\0" * 64  # still the same program, another digest
        Release({"DrossmoorUpdater.exe": new_updater, **SMALL}).publish()
        updater = self.updater("self-update").start()
        code, lines = drive("watch", "60000")
        self.assertEqual((code, lines[-1]), (2, {"window": False}))
        self.assertEqual(updater.exit_code(), 0)
        _, state = watch()
        self.assertIdleAfterSuccess(state, UPDATED)
        with open(updater.path("DrossmoorUpdater.exe"), "rb") as f:
            self.assertEqual(f.read(), new_updater)
        log = updater.log()
        self.assertEqual(log.count("Started version 2"), 2)
        self.assertLess(log.index("Updating the Updater"), log.index("Finished"))
        drive("close")
        wait_for(lambda: drive("state")[1] == [{"window": False}], 30, "the new copy to close")

    def test_a_new_updater_that_cannot_start_is_told_and_buttons_stay_disabled(self):
        Release({"DrossmoorUpdater.exe": b"not a program\r\n", **SMALL}).publish()
        updater = self.updater("self-update-broken").start()
        state = {}

        def restart_failed():
            nonlocal state
            state = drive("state")[1][-1]
            return state["window"] and status(state).startswith("The Updater was updated")

        wait_for(restart_failed, 60, "the restart to fail")
        self.assertEqual(status(state), "The Updater was updated. Please start it again.")
        self.assertFalse(control(state, 101)["enabled"])
        self.assertFalse(control(state, 102)["enabled"])
        drive("close")
        self.assertEqual(updater.exit_code(), 0)

    def test_layout_scales_with_the_screen_dpi(self):
        Release(SMALL).publish()
        try:
            set_dpi(144)
            updater = self.updater("dpi-144").start()
            _, state = watch()
            self.assertEqual(state["client"], [0, 0, 720, 285])
            self.assertLayout(state, 144)
            drive("close")
            self.assertEqual(updater.exit_code(), 0)
        finally:
            set_dpi(96)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    for name in ("updater", "key", "driver", "fake-game", "client", "ca-installer", "certs", "wine",
                 "work", "screenshot"):
        parser.add_argument("--" + name, required=True)
    parser.add_argument("--port", type=int, required=True)
    ARGS, rest = parser.parse_known_args()
    shutil.rmtree(ARGS.work, ignore_errors=True)
    os.makedirs(ARGS.work)
    servers.make_certs(ARGS.certs)
    ENV.update(os.environ)
    ENV["WINEPREFIX"] = os.path.join(os.path.dirname(ARGS.work), "wineprefix")
    with Xvfb() as display, servers.TestServers(os.path.join(ARGS.work, "servers"),
                                                os.path.join(ARGS.work, "root"),
                                                ARGS.certs) as env:
        ENV.update(env)
        ENV["DISPLAY"] = display
        try:
            prepare_prefix()
            global FORWARDER
            with Forwarder(ARGS.port, int(env["UPDATE_SERVER_PORT"])) as FORWARDER:
                program = unittest.main(argv=[sys.argv[0], *rest], exit=False, verbosity=2)
        finally:
            subprocess.run(["wineserver", "-k"], env=ENV, timeout=60)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
