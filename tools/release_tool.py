#!/usr/bin/python3
"""Makes signing keys and signed release lists for the Drossmoor updater.

Run with Debian's /usr/bin/python3 (it needs python3-cryptography).

  keygen   make a P-256 key pair: the private key as PEM, and the public key text
           "DROSSMOOR-UPDATER-KEY:" + 128 lower-case hex digits (X then Y) that the
           updater is built with (CMake cache variable DROSSMOOR_RELEASE_KEY)
  pubkey   print the public key text of an existing private key
  write    write the release list of a folder of files, signed when --key is given
  sign     sign a release list (replaces its signature line if it has one)
  verify   check a signed release list against a public key text

Examples:
  release_tool.py keygen --private test.pem --public test.key
  release_tool.py write --folder game --number 42 --rule 'settings/*=once' \\
      --rule '*.cfg=changed' --key test.pem --output release.txt
  release_tool.py sign --key test.pem --input body.txt --output release.txt
  release_tool.py verify --public "$(cat test.key)" --input release.txt
"""

import argparse
import base64
import fnmatch
import hashlib
import os
import re
import sys

from cryptography.exceptions import InvalidSignature
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.hazmat.primitives.asymmetric.utils import (
    decode_dss_signature, encode_dss_signature)

KEY_PREFIX = "DROSSMOOR-UPDATER-KEY:"
SIGNATURE_PREFIX = b"signature="
RULES = ("always", "once", "changed")
PATH_CHARACTERS = set(
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 ._-+()/")
PROTECTED_PREFIXES = (".drossmoor-update", "drossmoorupdater.state",
                      "drossmoorupdater.log", "drossmoorupdater.exe.old")


class ToolError(Exception):
    pass


def public_key_text(public_key):
    numbers = public_key.public_numbers()
    return KEY_PREFIX + "%064x%064x" % (numbers.x, numbers.y)


def parse_public_key_text(text):
    text = text.strip()
    if text.startswith(KEY_PREFIX):
        text = text[len(KEY_PREFIX):]
    if not re.fullmatch(r"[0-9a-f]{128}", text):
        raise ToolError("a public key text is " + KEY_PREFIX + " and 128 lower-case hex digits")
    x, y = int(text[:64], 16), int(text[64:], 16)
    return ec.EllipticCurvePublicNumbers(x, y, ec.SECP256R1()).public_key()


def load_private_key(path):
    with open(path, "rb") as f:
        key = serialization.load_pem_private_key(f.read(), password=None)
    if not isinstance(key, ec.EllipticCurvePrivateKey) or key.curve.name != "secp256r1":
        raise ToolError(path + " is not a P-256 private key")
    return key


def split_signature_line(data):
    """Returns the signed bytes: everything after the first line feed of a signed list."""
    if data.startswith(SIGNATURE_PREFIX):
        end = data.find(b"\n")
        if end < 0:
            raise ToolError("the signature line has no line feed")
        return data[end + 1:]
    return data


def sign_body(private_key, body):
    """Prefixes body with its signature line: Base64 of r||s, 32 big-endian bytes each."""
    der = private_key.sign(body, ec.ECDSA(hashes.SHA256()))
    r, s = decode_dss_signature(der)
    raw = r.to_bytes(32, "big") + s.to_bytes(32, "big")
    return SIGNATURE_PREFIX + base64.b64encode(raw) + b"\n" + body


def is_reserved_name(part):
    name = part.split(".", 1)[0].lower().rstrip(" ")
    if name in ("con", "prn", "aux", "nul"):
        return True
    return len(name) == 4 and name[:3] in ("com", "lpt") and name[3].isdigit()


def is_safe_path(path):
    if not 1 <= len(path.encode("utf-8")) <= 150:
        return False
    if any(c not in PATH_CHARACTERS for c in path):
        return False
    for part in path.split("/"):
        if not part or part[0] == " " or part[-1] in " ." or is_reserved_name(part):
            return False
    return not path.lower().startswith(PROTECTED_PREFIXES)


def parse_rules(specs):
    rules = []
    for spec in specs:
        pattern, sep, rule = spec.rpartition("=")
        if not sep or not pattern or rule not in RULES:
            raise ToolError("--rule takes PATTERN=RULE with RULE one of " + ", ".join(RULES)
                            + ": " + spec)
        rules.append((pattern, rule))
    return rules


def rule_for(path, rules):
    for pattern, rule in rules:
        if fnmatch.fnmatchcase(path, pattern):
            return rule
    return "always"


def release_body(folder, number, rules):
    if not re.fullmatch(r"[0-9]{1,18}", number):
        raise ToolError("the release number is 1 to 18 decimal digits")
    entries = []
    for root, dirs, files in os.walk(folder):
        dirs.sort()
        for name in files:
            full = os.path.join(root, name)
            path = os.path.relpath(full, folder).replace(os.sep, "/")
            if not is_safe_path(path):
                raise ToolError("the updater would refuse this path: " + path)
            with open(full, "rb") as f:
                data = f.read()
            entries.append((path, rule_for(path, rules), len(data),
                            hashlib.sha256(data).hexdigest()))
    if not entries:
        raise ToolError("no files under " + folder)
    entries.sort(key=lambda e: e[0].encode("utf-8"))
    seen = set()
    for path, *_ in entries:
        if path.lower() in seen:
            raise ToolError("two files differ only in letter case: " + path)
        seen.add(path.lower())
    lines = ["Drossmoor release", "format=1", "number=" + number]
    lines += ["file|%s|%d|%s|%s" % (rule, size, digest, path)
              for path, rule, size, digest in entries]
    return ("\n".join(lines) + "\n").encode("utf-8")


def write_output(path, data):
    if path == "-":
        sys.stdout.buffer.write(data)
    else:
        with open(path, "wb") as f:
            f.write(data)


def read_input(path):
    if path == "-":
        return sys.stdin.buffer.read()
    with open(path, "rb") as f:
        return f.read()


def command_keygen(args):
    key = ec.generate_private_key(ec.SECP256R1())
    pem = key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8,
                            serialization.NoEncryption())
    fd = os.open(args.private, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
    with os.fdopen(fd, "wb") as f:
        f.write(pem)
    text = public_key_text(key.public_key())
    if args.public:
        write_output(args.public, (text + "\n").encode("ascii"))
    print(text)


def command_pubkey(args):
    print(public_key_text(load_private_key(args.key).public_key()))


def command_write(args):
    body = release_body(args.folder, args.number, parse_rules(args.rule))
    if args.key:
        body = sign_body(load_private_key(args.key), body)
    write_output(args.output, body)


def command_sign(args):
    body = split_signature_line(read_input(args.input))
    write_output(args.output, sign_body(load_private_key(args.key), body))


def command_verify(args):
    public_text = args.public
    if os.path.isfile(public_text):
        with open(public_text) as f:
            public_text = f.read()
    public_key = parse_public_key_text(public_text)
    data = read_input(args.input)
    end = data.find(b"\n")
    if not data.startswith(SIGNATURE_PREFIX) or end < 0:
        raise ToolError("not a signed release list")
    try:
        raw = base64.b64decode(data[len(SIGNATURE_PREFIX):end], validate=True)
    except ValueError:
        raw = b""
    if len(raw) != 64:
        print("bad: the signature is not 64 bytes")
        return 1
    der = encode_dss_signature(int.from_bytes(raw[:32], "big"), int.from_bytes(raw[32:], "big"))
    try:
        public_key.verify(der, data[end + 1:], ec.ECDSA(hashes.SHA256()))
    except InvalidSignature:
        print("bad: the signature does not match")
        return 1
    print("good")
    return 0


def main():
    parser = argparse.ArgumentParser(
        description=__doc__,
        epilog="The signature line is 'signature=' + Base64 of r||s over the SHA-256 of "
               "every byte after the first line feed.",
        formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="command", required=True)

    p = sub.add_parser("keygen", help="make a P-256 key pair; prints the public key text")
    p.add_argument("--private", required=True, help="where to write the private key (PEM)")
    p.add_argument("--public", help="also write the public key text to this file")
    p.set_defaults(run=command_keygen)

    p = sub.add_parser("pubkey", help="print the public key text of a private key")
    p.add_argument("--key", required=True, help="private key (PEM)")
    p.set_defaults(run=command_pubkey)

    p = sub.add_parser(
        "write", help="write the release list of a folder",
        description="Lists every file under FOLDER, sorted by path, with its size and SHA-256. "
                    "Each file takes the rule of the first --rule whose pattern matches its "
                    "'/'-separated path (shell-style; '*' also matches '/'), else 'always'. "
                    "Paths the updater would refuse are an error.")
    p.add_argument("--folder", required=True, help="the files of the release")
    p.add_argument("--number", required=True, help="release number, 1 to 18 digits")
    p.add_argument("--rule", action="append", default=[], metavar="PATTERN=RULE",
                   help="RULE is always, once or changed; may be repeated")
    p.add_argument("--key", help="private key (PEM) to sign with; without it the list "
                                 "has no signature line (sign it later with 'sign')")
    p.add_argument("--output", default="-", help="output file (default: standard output)")
    p.set_defaults(run=command_write)

    p = sub.add_parser("sign", help="sign a release list as it stands, byte for byte")
    p.add_argument("--key", required=True, help="private key (PEM)")
    p.add_argument("--input", default="-", help="list to sign (default: standard input)")
    p.add_argument("--output", default="-", help="output file (default: standard output)")
    p.set_defaults(run=command_sign)

    p = sub.add_parser("verify", help="check a signed release list; exit code 0 when good")
    p.add_argument("--public", required=True, help="public key text, or a file holding it")
    p.add_argument("--input", default="-", help="signed list (default: standard input)")
    p.set_defaults(run=command_verify)

    args = parser.parse_args()
    try:
        return args.run(args) or 0
    except (ToolError, OSError, ValueError) as e:
        print("release_tool: " + str(e), file=sys.stderr)
        return 2


if __name__ == "__main__":
    sys.exit(main())
