#!/usr/bin/python3
"""Local HTTPS test servers for the updater, loopback only and bounded in time.

Starts, on free ports of 127.0.0.1:
  update server     Debian's nginx serving --root, with a "localhost" certificate issued by a
                    test CA (normal GETs, Range requests, 416)
  fault server      a scriptable server of our own; the first path segments choose its
                    behaviour: /<scenario>/<size>/<name>, see FaultHandler below
  untrusted server  the fault server's behaviour, certificate from a CA nobody trusts
  wrong-name server the fault server's behaviour, trusted CA, issued for another name
Test certificates are made with openssl into --certs (once; shared by concurrent runs).

The command run among them gets these environment variables (also in <state>/servers.env):
  UPDATE_SERVER_PORT FAULT_SERVER_PORT UNTRUSTED_SERVER_PORT WRONG_NAME_SERVER_PORT
  UPDATE_SERVER_ROOT   nginx's document root (Unix path)
  FAULT_SERVER_LOG     one line per fault-server request: "<path> range=<Range header or ->"
  TEST_CA_PEM          the test CA certificate
nginx logs each request to <state>/nginx-access.log as
  127.0.0.1 [time] "GET /path HTTP/1.1" <status> <body bytes> range="<Range or ->" <TLS version>

Interface:
  servers.py run --state DIR --root DIR [--certs DIR] [--wine WRAPPER --ca-installer EXE]
                 [--lifetime S] -- COMMAND...
      starts the servers, trusts the test CA in the Wine prefix (when --ca-installer is
      given: WRAPPER EXE Z:\\...\\ca.der), runs COMMAND with the variables above, stops the
      servers and exits with COMMAND's exit code.
  servers.py start --state DIR --root DIR [...]   starts them in the background (for ctest
      fixtures), prints servers.env; they stop by themselves after --lifetime seconds.
  servers.py stop --state DIR                     stops what start started.
  servers.py certs --certs DIR                    only makes the certificates.
From Python: `with TestServers(state, root, certs) as env: ...` (env is the dict above), then
trust_ca_in_wine(wrapper, installer, certs). From CMake (harness/CMakeLists.txt):
updater_with_test_servers(<test target> <state> <root>) runs that target's ctest through `run`.
"""

import argparse
import contextlib
import fcntl
import http.server
import os
import signal
import socket
import ssl
import subprocess
import sys
import threading
import time

LIFETIME = 900  # seconds; no server outlives this, whatever happens to its caller
STALL = 60  # seconds a stalled answer waits: longer than any client's receive timeout


# Certificates ---------------------------------------------------------------------------------

def _openssl(*args):
    subprocess.run(["openssl", *args], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.PIPE)


def _make_ca(folder, name, subject):
    _openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-sha256", "-days", "3650",
             "-keyout", f"{folder}/{name}.key", "-out", f"{folder}/{name}.pem",
             "-subj", f"/CN={subject}",
             "-addext", "basicConstraints=critical,CA:TRUE",
             "-addext", "keyUsage=critical,keyCertSign,cRLSign")


def _make_leaf(folder, name, ca, dns):
    ext = f"{folder}/{name}.ext"
    with open(ext, "w") as f:
        f.write("basicConstraints=critical,CA:FALSE\n"
                "keyUsage=critical,digitalSignature,keyEncipherment\n"
                "extendedKeyUsage=serverAuth\n"
                f"subjectAltName=DNS:{dns}\n")
    _openssl("req", "-new", "-newkey", "rsa:2048", "-nodes", "-sha256",
             "-keyout", f"{folder}/{name}.key", "-out", f"{folder}/{name}.csr",
             "-subj", f"/CN={dns}")
    _openssl("x509", "-req", "-sha256", "-days", "3650", "-in", f"{folder}/{name}.csr",
             "-CA", f"{folder}/{ca}.pem", "-CAkey", f"{folder}/{ca}.key", "-CAcreateserial",
             "-extfile", ext, "-out", f"{folder}/{name}.pem")


def make_certs(folder):
    """Test-only keys and certificates in folder; made once, safe to call concurrently."""
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, ".lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if os.path.exists(os.path.join(folder, "done")):
            return
        _make_ca(folder, "ca", "Drossmoor Updater Test CA")
        _make_ca(folder, "stranger-ca", "Untrusted Test CA")
        _make_leaf(folder, "localhost", "ca", "localhost")
        _make_leaf(folder, "wrong-name", "ca", "wrong-name.invalid")
        _make_leaf(folder, "untrusted", "stranger-ca", "localhost")
        _openssl("x509", "-in", f"{folder}/ca.pem", "-outform", "DER", "-out", f"{folder}/ca.der")
        open(os.path.join(folder, "done"), "w").close()


# Fault server ---------------------------------------------------------------------------------

def content(start, end):
    """Bytes start..end-1 of every fault-server file; tests build the same bytes."""
    return bytes(i % 251 for i in range(start, end))


class FaultHandler(http.server.BaseHTTPRequestHandler):
    """GET /<scenario>/<size>/<name>: a file of <size> content() bytes, served so:
      ok              honours Range (206 with a right Content-Range)
      ignore-range    always 200 with the whole file
      range-wrong     206 whose Content-Range starts one byte early (body from the asked byte)
      range-none      206 without Content-Range
      partial-always  206 with Content-Range also when no Range was asked
      cut-N           well-formed answer whose file ends at byte N (Content-Length says so)
      extra-N         Content-Length as for ok, then N more bytes than announced
      drop-N          announces the rest of the file, sends up to byte N, drops the connection
      stall-N         announces the rest, sends up to byte N, sends nothing for STALL s, drops
      status-C        answers status C with a short text body
    """
    protocol_version = "HTTP/1.1"
    server_version = "FaultServer/1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        parts = self.path.split("/")
        if len(parts) < 4 or not parts[2].isdigit():
            return self._plain(404)
        scenario, size = parts[1], int(parts[2])
        with open(self.server.request_log, "a") as log:
            log.write(f"{self.path} range={self.headers.get('Range', '-')}\n")
        name, _, arg = scenario.rpartition("-")
        if arg.isdigit():
            arg = int(arg)
        else:
            name, arg = scenario, 0
        if name == "status":
            return self._plain(arg)

        start = 0
        asked = self.headers.get("Range", "")
        if asked.startswith("bytes=") and asked.endswith("-") and asked[6:-1].isdigit():
            start = int(asked[6:-1])
        if name == "ignore-range":
            start = 0
        if name == "cut":
            size = min(size, arg)
        if start >= size and start > 0:
            return self._plain(416)

        partial = start > 0 or name == "partial-always"
        self.send_response(206 if partial else 200)
        if partial and name != "range-none":
            first = start - 1 if name == "range-wrong" else start
            self.send_header("Content-Range", f"bytes {first}-{size - 1}/{size}")
        self.send_header("Content-Length", str(size - start))
        self.send_header("Content-Type", "application/octet-stream")
        if name == "extra":
            # The surplus would otherwise greet the next request on this connection.
            self.send_header("Connection", "close")
            self.close_connection = True
        self.end_headers()

        if name in ("drop", "stall"):
            self.wfile.write(content(start, max(start, min(arg, size))))
            self.wfile.flush()
            if name == "stall":
                self.server.stopping.wait(STALL)
            self._drop()
            return
        self.wfile.write(content(start, size))
        if name == "extra":
            self.wfile.write(content(size, size + arg))
        self.wfile.flush()

    def _plain(self, status):
        body = f"status {status}\n".encode()
        self.send_response(status)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def _drop(self):
        # Ends the TCP stream without TLS's closing alert, as a server that dies would. The
        # socket stays open until the client lets go: closing it with unread input would send
        # a reset, and the client's system could throw away bytes it had not read yet.
        self.close_connection = True
        with contextlib.suppress(OSError):
            self.connection.shutdown(socket.SHUT_WR)
            self.connection.settimeout(STALL)
            while self.connection.recv(65536):
                pass


class FaultServer(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, certfile, keyfile, request_log, stopping):
        super().__init__(("127.0.0.1", 0), FaultHandler)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.minimum_version = ssl.TLSVersion.TLSv1_2
        context.load_cert_chain(certfile, keyfile)
        # The handshake happens in the request thread, so a slow client blocks nobody.
        self.socket = context.wrap_socket(self.socket, server_side=True,
                                          do_handshake_on_connect=False)
        self.request_log = request_log
        self.stopping = stopping

    def handle_error(self, request, client_address):
        pass  # refused certificates and reset connections are what these servers are for


# nginx ----------------------------------------------------------------------------------------

def _free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def _nginx_config(state, root, certs, port):
    user = "user root root;\n" if os.geteuid() == 0 else ""
    temp = "\n".join(f"    {kind}_temp_path {state}/nginx-{kind};"
                     for kind in ("client_body", "proxy", "fastcgi", "uwsgi", "scgi"))
    return f"""{user}daemon off;
worker_processes 1;
pid {state}/nginx.pid;
error_log {state}/nginx-error.log warn;
events {{ worker_connections 64; }}
http {{
    default_type application/octet-stream;
    log_format harness '$remote_addr [$time_local] "$request" $status $body_bytes_sent '
                       'range="$http_range" $ssl_protocol';
    access_log {state}/nginx-access.log harness;
{temp}
    sendfile on;
    keepalive_timeout 10s;
    server {{
        listen 127.0.0.1:{port} ssl;
        server_name localhost;
        ssl_certificate {certs}/localhost.pem;
        ssl_certificate_key {certs}/localhost.key;
        ssl_protocols TLSv1.2 TLSv1.3;
        root {root};
    }}
}}
"""


def _start_nginx(state, root, certs):
    for _ in range(5):
        port = _free_port()
        config = os.path.join(state, "nginx.conf")
        with open(config, "w") as f:
            f.write(_nginx_config(state, root, certs, port))
        process = subprocess.Popen(["nginx", "-p", state, "-e", f"{state}/nginx-error.log",
                                    "-c", config], stdin=subprocess.DEVNULL)
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline and process.poll() is None:
            with contextlib.suppress(OSError), socket.create_connection(("127.0.0.1", port), 1):
                return process, port
            time.sleep(0.05)
        _stop_process(process)
    raise RuntimeError(f"nginx did not start; see {state}/nginx-error.log")


def _stop_process(process):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


# All servers together -------------------------------------------------------------------------

class TestServers:
    """Context manager: starts every server, yields the environment dict, stops them all."""

    def __init__(self, state, root, certs=None):
        self.state = os.path.abspath(state)
        self.root = os.path.abspath(root)
        self.certs = os.path.abspath(certs or os.path.join(self.state, "certs"))
        self.stopping = threading.Event()
        self.faults = []
        self.nginx = None

    def __enter__(self):
        os.makedirs(self.state, exist_ok=True)
        os.makedirs(self.root, exist_ok=True)
        make_certs(self.certs)
        log = os.path.join(self.state, "requests.log")
        open(log, "w").close()
        try:
            self.nginx, nginx_port = _start_nginx(self.state, self.root, self.certs)
            ports = {}
            for key, cert in (("FAULT", "localhost"), ("UNTRUSTED", "untrusted"),
                              ("WRONG_NAME", "wrong-name")):
                server = FaultServer(f"{self.certs}/{cert}.pem", f"{self.certs}/{cert}.key",
                                     log, self.stopping)
                threading.Thread(target=server.serve_forever, daemon=True).start()
                self.faults.append(server)
                ports[key] = server.server_address[1]
        except BaseException:
            self.__exit__(None, None, None)
            raise
        self.env = {
            "UPDATE_SERVER_PORT": str(nginx_port),
            "FAULT_SERVER_PORT": str(ports["FAULT"]),
            "UNTRUSTED_SERVER_PORT": str(ports["UNTRUSTED"]),
            "WRONG_NAME_SERVER_PORT": str(ports["WRONG_NAME"]),
            "UPDATE_SERVER_ROOT": self.root,
            "FAULT_SERVER_LOG": log,
            "TEST_CA_PEM": f"{self.certs}/ca.pem",
        }
        with open(os.path.join(self.state, "servers.env"), "w") as f:
            f.writelines(f"{k}={v}\n" for k, v in self.env.items())
        return self.env

    def __exit__(self, *exc):
        self.stopping.set()
        for server in self.faults:
            server.shutdown()
            server.server_close()
        if self.nginx:
            _stop_process(self.nginx)
        with contextlib.suppress(FileNotFoundError):
            os.remove(os.path.join(self.state, "servers.env"))
        return False


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def trust_ca_in_wine(wine, installer, certs):
    subprocess.run([wine, installer, windows_path(os.path.join(certs, "ca.der"))], check=True,
                   timeout=120)


def _run_bounded(args, command, env):
    process = subprocess.Popen(command, env=env)
    try:
        return process.wait(args.lifetime)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        print(f"servers.py: {command[0]} ran longer than {args.lifetime} s", file=sys.stderr)
        return 124
    finally:
        _stop_process(process)


def _command_run(args):
    if not args.command:
        sys.exit("servers.py run: no command after --")
    with TestServers(args.state, args.root, args.certs) as env:
        if args.ca_installer:
            trust_ca_in_wine(args.wine, args.ca_installer, env["TEST_CA_PEM"].rsplit("/", 1)[0])
        return _run_bounded(args, args.command, {**os.environ, **env})


def _command_supervise(args):
    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    with TestServers(args.state, args.root, args.certs):
        stop.wait(args.lifetime)
    return 0


def _command_start(args):
    env_file = os.path.join(args.state, "servers.env")
    os.makedirs(args.state, exist_ok=True)
    with contextlib.suppress(FileNotFoundError):
        os.remove(env_file)
    command = [sys.executable, os.path.abspath(__file__), "_supervise", "--state", args.state,
               "--root", args.root, "--lifetime", str(args.lifetime)]
    if args.certs:
        command += ["--certs", args.certs]
    with open(os.path.join(args.state, "supervisor.log"), "w") as log:
        process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                   start_new_session=True)
    with open(os.path.join(args.state, "supervisor.pid"), "w") as f:
        f.write(str(process.pid))
    deadline = time.monotonic() + 60
    while not os.path.exists(env_file):
        if process.poll() is not None or time.monotonic() > deadline:
            sys.exit(f"servers.py: servers did not start; see {args.state}/supervisor.log")
        time.sleep(0.05)
    time.sleep(0.05)  # let the writer finish the file
    with open(env_file) as f:
        sys.stdout.write(f.read())
    return 0


def _command_stop(args):
    pid_file = os.path.join(args.state, "supervisor.pid")
    try:
        with open(pid_file) as f:
            pid = int(f.read())
    except FileNotFoundError:
        return 0
    with contextlib.suppress(ProcessLookupError):
        os.kill(pid, signal.SIGTERM)
        deadline = time.monotonic() + 15
        while time.monotonic() < deadline:
            os.kill(pid, 0)
            time.sleep(0.1)
        os.kill(pid, signal.SIGKILL)
    os.remove(pid_file)
    return 0


def main():
    parser = argparse.ArgumentParser(description="Local HTTPS test servers for the updater.")
    sub = parser.add_subparsers(dest="action", required=True)
    for action in ("run", "start", "_supervise", "stop", "certs"):
        p = sub.add_parser(action)
        if action != "certs":
            p.add_argument("--state", required=True, help="folder for configs, logs, ports")
        if action in ("run", "start", "_supervise"):
            p.add_argument("--root", required=True, help="nginx's document root")
            p.add_argument("--lifetime", type=float, default=LIFETIME)
        if action != "stop":
            p.add_argument("--certs", required=action == "certs", help="certificate folder")
        if action == "run":
            p.add_argument("--wine", help="Wine wrapper that runs the CA installer")
            p.add_argument("--ca-installer", help="Windows program that trusts a DER file")
            p.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    if args.action == "run":
        if args.command and args.command[0] == "--":
            args.command = args.command[1:]
        if args.ca_installer and not args.wine:
            parser.error("--ca-installer needs --wine")
    actions = {"run": _command_run, "start": _command_start, "_supervise": _command_supervise,
               "stop": _command_stop, "certs": lambda a: make_certs(a.certs) or 0}
    return actions[args.action](args)


if __name__ == "__main__":
    sys.exit(main())
