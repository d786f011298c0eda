"""What the end-to-end tests share: the update server on the updater's fixed test port, signed
release lists, game folders with the test updater in them, and ways to watch the updater from
the outside (its log, state file, exit code and which files it read).

Settings come from the environment, filled in by CMake (see CMakeLists.txt beside this file).
"""

import contextlib
import ctypes
import errno
import hashlib
import importlib.util
import os
import shutil
import ssl
import struct
import subprocess
import threading
import time
import http.server

UPDATER = os.environ["E2E_UPDATER"]
HELPER = os.environ["E2E_HELPER"]
CA_INSTALLER = os.environ["E2E_CA_INSTALLER"]
CERTS = os.environ["E2E_CERTS"]
WINE = os.environ["E2E_WINE"]
PORT = int(os.environ["E2E_PORT"])
KEY_PEM = os.environ["E2E_KEY_PEM"]
WORK = os.environ["E2E_WORK"]
REPO = os.environ["E2E_REPO"]

MiB = 1048576


def _load(name, path):
    spec = importlib.util.spec_from_file_location(name, path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


harness = _load("servers", os.path.join(REPO, "updater/tests/harness/servers.py"))
release_tool = _load("release_tool", os.path.join(REPO, "tools/release_tool.py"))

windows_path = harness.windows_path


def digest(data):
    return hashlib.sha256(data).hexdigest()


# Release lists ---------------------------------------------------------------------------------

def release_body(number, entries):
    """entries: (path, rule, data) in list order; the list is signed with the test key."""
    lines = ["Drossmoor release", "format=1", "number=%d" % number]
    lines += ["file|%s|%d|%s|%s" % (rule, len(data), digest(data), path)
              for path, rule, data in entries]
    body = ("\n".join(lines) + "\n").encode()
    return release_tool.sign_body(release_tool.load_private_key(KEY_PEM), body)


def raw_release(number, lines):
    """A signed list from rule lines written out by the test (sizes that no file has)."""
    body = ("\n".join(["Drossmoor release", "format=1", "number=%d" % number] + lines) + "\n")
    return release_tool.sign_body(release_tool.load_private_key(KEY_PEM), body.encode())


# The update server -----------------------------------------------------------------------------

class _Handler(harness.FaultHandler):
    """Serves the owner's files under /client/; the harness's handler gives the plain answers
    and the abrupt connection reset."""

    def do_GET(self):
        owner = self.server.owner
        if not self.path.startswith("/client/"):
            return self._plain(404)
        name = self.path[len("/client/"):]
        asked = self.headers.get("Range")
        fault = owner.take_fault(name, asked)
        data = owner.files.get(name)
        if fault and fault[0] == "status":
            return self._plain(fault[1])
        if data is None:
            return self._plain(404)
        start = 0
        if asked and asked.startswith("bytes=") and asked.endswith("-") and asked[6:-1].isdigit():
            start = int(asked[6:-1])
        if start > 0 and start >= len(data):
            return self._plain(416)
        if fault and fault[0] == "corrupt":
            data = bytes(b ^ 0x5A for b in data)
        end = len(data)
        if fault and fault[0] == "cut":
            end = max(start, min(end, start + fault[1]))
        self.send_response(206 if start else 200)
        if start:
            self.send_header("Content-Range", "bytes %d-%d/%d" % (start, len(data) - 1, len(data)))
        self.send_header("Content-Length", str(end - start))
        self.send_header("Content-Type", "application/octet-stream")
        self.end_headers()
        body = data[start:end]
        if fault and fault[0] == "drop":
            self.wfile.write(body[:fault[1]])
            self.wfile.flush()
            return self._reset()
        rate = fault[1] if fault and fault[0] == "slow" else None
        if rate is None:
            self.wfile.write(body)
            return
        chunk = max(1024, rate // 20)
        for offset in range(0, len(body), chunk):
            if owner.stopping.is_set():
                return self._reset()
            self.wfile.write(body[offset:offset + chunk])
            self.wfile.flush()
            owner.stopping.wait(chunk / rate)


class _Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def handle_error(self, request, client_address):
        pass  # connections that the updater drops or the tests kill are expected


class UpdateServer:
    """The update server on 127.0.0.1 at the port the test updater was built for.

    files: server name ("release.txt", "file-<digest>.bin") to bytes.
    faults: server name to a list of faults, one taken per request of that name:
      ("status", code), ("drop", n) sends n body bytes then resets, ("cut", n) announces and
      sends only n body bytes, ("corrupt",) same size, other bytes, ("slow", bytes per second).
    chaos: when set, a function(name) that may return a fault for any file request.
    requests: (server name, Range header or None) of every request, in order.
    """

    def __init__(self):
        self.files = {}
        self.faults = {}
        self.chaos = None
        self.requests = []
        self.lock = threading.Lock()
        self.stopping = threading.Event()
        self.server = None

    def __enter__(self):
        harness.make_certs(CERTS)
        try:
            self.server = _Server(("127.0.0.1", PORT), _Handler)
        except OSError as e:
            if e.errno == errno.EADDRINUSE:
                raise RuntimeError(
                    "port %d is taken; the test updater is built for https://localhost:%d/client/. "
                    "Free the port or configure with -DDROSSMOOR_TEST_SERVER_PORT=<another>"
                    % (PORT, PORT)) from e
            raise
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.minimum_version = ssl.TLSVersion.TLSv1_2
        context.load_cert_chain(f"{CERTS}/localhost.pem", f"{CERTS}/localhost.key")
        # The handshake happens in the request's thread, so a killed client blocks nobody.
        self.server.socket = context.wrap_socket(self.server.socket, server_side=True,
                                                 do_handshake_on_connect=False)
        self.server.owner = self
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        return self

    def __exit__(self, *exc):
        self.stopping.set()
        self.server.shutdown()
        self.server.server_close()
        return False

    def publish(self, number, entries):
        """Serves a release of (path, rule, data) entries and the files it names."""
        self.files = {"release.txt": release_body(number, entries)}
        for _, _, data in entries:
            self.files["file-%s.bin" % digest(data)] = data

    def fail(self, data, *faults):
        self.faults.setdefault("file-%s.bin" % digest(data), []).extend(faults)

    def take_fault(self, name, asked):
        with self.lock:
            self.requests.append((name, asked))
            queue = self.faults.get(name)
            if queue:
                return queue.pop(0)
            if self.chaos and name != "release.txt":
                return self.chaos(name)
        return None

    def requests_for(self, data):
        name = "file-%s.bin" % digest(data)
        return [asked for n, asked in self.requests if n == name]


# Wine ------------------------------------------------------------------------------------------

def wine_prefix():
    return os.environ.get("WINEPREFIX") or os.path.join(REPO, "build/windows/wineprefix")


_wine_ready = False


def prepare_wine():
    """Makes the prefix trust the test CA and keeps its wineserver up between runs."""
    global _wine_ready
    if _wine_ready:
        return
    harness.make_certs(CERTS)
    subprocess.run([WINE, CA_INSTALLER, windows_path(os.path.join(CERTS, "ca.der"))],
                   check=True, timeout=300, stdout=subprocess.DEVNULL)
    env = dict(os.environ, WINEPREFIX=wine_prefix())
    # Ends by itself 30 s after the last Windows process of the prefix.
    subprocess.run(["wineserver", "-p30"], env=env, check=False)
    _wine_ready = True


def start_windows(program, *args, **kwargs):
    return subprocess.Popen([WINE, program, *args], stdin=subprocess.DEVNULL, **kwargs)


# Game folders ----------------------------------------------------------------------------------

class GameFolder:
    """A fresh folder under the test's work folder with the test updater in it."""

    def __init__(self, name, updater_name="DrossmoorUpdater.exe", root=WORK):
        self.path = os.path.join(root, name)
        if os.path.lexists(self.path):
            shutil.rmtree(self.path)
        os.makedirs(self.path)
        self.updater = os.path.join(self.path, updater_name)
        shutil.copyfile(UPDATER, self.updater)

    def __truediv__(self, relative):
        return os.path.join(self.path, *relative.split("/"))

    def windows(self, relative=None):
        return windows_path(self / relative if relative else self.path)

    def start(self, *args, **kwargs):
        return start_windows(self.updater, *args, **kwargs)

    def short_path(self, relative):
        """The file's short (8.3) Windows path, as Windows reports it."""
        answer = self / "short-path.txt"
        subprocess.run([WINE, HELPER, "short", self.windows(relative), windows_path(answer)],
                       check=True, timeout=120, stdin=subprocess.DEVNULL)
        with open(answer, "rb") as f:
            text = f.read().decode()
        os.remove(answer)
        return text

    def run(self, *args, timeout=180):
        process = self.start(*args)
        try:
            return process.wait(timeout)
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()

    def write(self, relative, data):
        os.makedirs(os.path.dirname(self / relative), exist_ok=True)
        with open(self / relative, "wb") as f:
            f.write(data)

    def read(self, relative):
        with open(self / relative, "rb") as f:
            return f.read()

    def exists(self, relative):
        return os.path.lexists(self / relative)

    def log(self):
        """The log's texts without their time stamps; checks the line format on the way."""
        if not os.path.exists(self / "DrossmoorUpdater.log"):
            return []
        with open(self / "DrossmoorUpdater.log", "rb") as f:
            data = f.read()
        assert not data.startswith(b"\xef\xbb\xbf"), "the log has a byte-order mark"
        assert data.endswith(b"\r\n"), "the log's last line has no CR LF"
        texts = []
        for line in data.decode("utf-8").split("\r\n")[:-1]:
            stamp, text = line[:21], line[21:]
            assert time.strptime(stamp, "%Y-%m-%d %H:%M:%S  "), line
            texts.append(text)
        return texts

    def state_text(self):
        with open(self / "DrossmoorUpdater.state", "rb") as f:
            return f.read()

    def state(self):
        """number, installed {key: digest}, hashes {key: (size, lastWrite, digest)}."""
        number, installed, hashes = None, {}, {}
        for line in self.state_text().decode().split("\n")[:-1]:
            word, rest = line.split(" ", 1)
            if word == "number":
                number = int(rest)
            elif word == "installed":
                value, key = rest.split(" ", 1)
                installed[key] = value
            elif word == "hash":
                size, last_write, value, key = rest.split(" ", 3)
                hashes[key] = (int(size), int(last_write), value)
        return number, installed, hashes

    def part_files(self):
        work = self / ".drossmoor-update"
        return sorted(n for n in os.listdir(work) if n.endswith(".part")) if os.path.isdir(work) else []

    def files(self, skip_own=True):
        """Relative paths of every file below the folder."""
        found = []
        for root, dirs, names in os.walk(self.path):
            dirs[:] = [d for d in dirs if not (skip_own and d == ".drossmoor-update")]
            for name in names:
                relative = os.path.relpath(os.path.join(root, name), self.path).replace(os.sep, "/")
                if skip_own and relative.startswith("DrossmoorUpdater."):
                    continue
                found.append(relative)
        return sorted(found)


def hold_file(path, share="none", seconds=60):
    """Starts the helper holding path open under the same Wine; returns once it holds it."""
    ready = path + ".held-" + str(os.getpid())
    with contextlib.suppress(FileNotFoundError):
        os.remove(ready)
    process = start_windows(HELPER, "hold", windows_path(path), share, str(seconds),
                            windows_path(ready))
    deadline = time.monotonic() + 60
    while not os.path.exists(ready):
        if process.poll() is not None or time.monotonic() > deadline:
            process.kill()
            raise RuntimeError("the helper could not hold " + path)
        time.sleep(0.05)
    os.remove(ready)
    return process


@contextlib.contextmanager
def holding(path, share="none"):
    process = hold_file(path, share)
    try:
        yield process
    finally:
        process.kill()
        process.wait()


# Which files a run reads -----------------------------------------------------------------------

class ReadWatch:
    """Reports the files below a folder whose contents were read (inotify IN_ACCESS), not those
    whose status was only looked at."""

    IN_ACCESS = 0x1

    def __init__(self, folder):
        self.libc = ctypes.CDLL("libc.so.6", use_errno=True)
        self.fd = self.libc.inotify_init1(os.O_NONBLOCK | os.O_CLOEXEC)
        if self.fd < 0:
            raise OSError(ctypes.get_errno(), "inotify_init1")
        self.folders = {}
        for root, dirs, _ in os.walk(folder):
            wd = self.libc.inotify_add_watch(self.fd, root.encode(), self.IN_ACCESS)
            if wd < 0:
                raise OSError(ctypes.get_errno(), "inotify_add_watch " + root)
            self.folders[wd] = os.path.relpath(root, folder)

    def read_files(self):
        names = set()
        while True:
            try:
                data = os.read(self.fd, 65536)
            except BlockingIOError:
                break
            offset = 0
            while offset < len(data):
                wd, mask, _, length = struct.unpack_from("iIII", data, offset)
                name = data[offset + 16:offset + 16 + length].rstrip(b"\0").decode()
                offset += 16 + length
                if name:
                    folder = self.folders.get(wd, "?")
                    names.add(name if folder == "." else folder.replace(os.sep, "/") + "/" + name)
        return names

    def close(self):
        os.close(self.fd)
