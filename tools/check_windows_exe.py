#!/usr/bin/env python3
"""Checks that a program is what a Windows user gets: a 32-bit x86 PE32 program for the GUI
subsystem that imports only DLLs a clean Windows 7 has, with a version block and a manifest
that runs it as the invoking user.

    check_windows_exe.py OBJDUMP PROGRAM.exe

Exit status 0 when it is, 1 with one line per finding when not.
"""
import re
import subprocess
import sys

# DLLs of a clean 32-bit Windows 7 to 11 install (no redistributable runtimes).
SYSTEM_DLLS = {
    "advapi32.dll", "bcrypt.dll", "comctl32.dll", "comdlg32.dll", "crypt32.dll", "dinput8.dll",
    "dwmapi.dll", "gdi32.dll", "imm32.dll", "kernel32.dll", "msvcrt.dll", "ole32.dll",
    "oleaut32.dll", "opengl32.dll", "setupapi.dll", "shell32.dll", "shlwapi.dll", "user32.dll",
    "uxtheme.dll", "version.dll", "winhttp.dll", "winmm.dll", "ws2_32.dll",
}
RT_VERSION = 0x10
RT_MANIFEST = 0x18


def findings(dump, image):
    found = []
    if "file format pei-i386" not in dump:
        found.append("not an i386 PE image")
    if not re.search(r"^Magic\s+010b\s+\(PE32\)", dump, re.M):
        found.append("not PE32")
    if not re.search(r"^Subsystem\s+00000002\s+\(Windows GUI\)", dump, re.M):
        found.append("not the Windows GUI subsystem")
    dlls = [name.lower() for name in re.findall(r"DLL Name: (\S+)", dump)]
    if not dlls:
        found.append("no import table")
    for dll in dlls:
        if dll not in SYSTEM_DLLS:
            found.append(f"imports {dll}, which a clean Windows lacks")
    # Resource types are the IDs of the directory's first level.
    types = {int(t, 16) for t in re.findall(r"^\S+   Entry: ID: 0x([0-9a-f]+)", dump, re.M)}
    if RT_VERSION not in types:
        found.append("no version resource")
    if RT_MANIFEST not in types:
        found.append("no manifest resource")
    manifest = re.search(rb"<assembly.*?</assembly>", image, re.S)
    if not manifest:
        found.append("no manifest text")
    elif b'level="asInvoker"' not in manifest.group(0):
        found.append("manifest does not run the program as the invoking user")
    return found


def main():
    objdump, program = sys.argv[1], sys.argv[2]
    dump = subprocess.run([objdump, "-p", program], check=True, capture_output=True,
                          text=True).stdout
    with open(program, "rb") as f:
        image = f.read()
    found = findings(dump, image)
    for line in found:
        print(f"{program}: {line}")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
