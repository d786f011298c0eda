#!/usr/bin/env python3
"""Checks the export table of a built Drossmoor.exe: module name Drossmoor.exe and the nine
plug-in functions by name, ordinals 1 to 9 in alphabetical order, nothing else. With --elf,
checks that the native client defines the nine as dynamic symbols (plug-ins find them there).

Usage: check_plugin_exports.py OBJDUMP PROGRAM
       check_plugin_exports.py --elf NM PROGRAM
"""
import re
import subprocess
import sys

EXPECTED = [
    "Client_AnimGetCurSpr",
    "Field_ChangeTile",
    "HexMngr_GetAllItems_ScriptArray",
    "HexMngr_GetDrawTree",
    "HexMngr_GetHexCurrentPosition",
    "HexMngr_GetScreenHexes",
    "Net_SendRunScript",
    "ResMngr_GetAnim",
    "Sprites_InsertSprite",
]


def read_exports(text):
    """(module name, ordinal base, {ordinal: name}) from objdump -p's export part."""
    name = re.search(r"^Name\s+[0-9a-f]+\s+(\S+)\s*$", text, re.M)
    base = re.search(r"^Ordinal Base\s+(\d+)\s*$", text, re.M)
    table = text.split("[Ordinal/Name Pointer] Table", 1)
    if not (name and base and len(table) == 2):
        return None, None, {}
    ordinals = {}
    for line in table[1].splitlines()[1:]:
        entry = re.match(r"^\s+\[\s*(\d+)\]\s+(\S+)\s*$", line)
        if not entry:
            break
        ordinals[int(entry.group(1)) + int(base.group(1))] = entry.group(2)
    return name.group(1), int(base.group(1)), ordinals


def check_elf(nm, program):
    text = subprocess.run([nm, "-D", "--defined-only", program], check=True,
                          capture_output=True, text=True).stdout
    functions = {fields[2] for fields in (line.split() for line in text.splitlines())
                 if len(fields) == 3 and fields[1] == "T"}
    missing = [name for name in EXPECTED if name not in functions]
    if missing:
        print(f"{program}: not exported: {', '.join(missing)}")
        return 1
    print(f"{program}: exports {', '.join(EXPECTED)}")
    return 0


def main():
    if sys.argv[1] == "--elf":
        return check_elf(sys.argv[2], sys.argv[3])
    objdump, program = sys.argv[1], sys.argv[2]
    text = subprocess.run([objdump, "-p", program], check=True, capture_output=True,
                          text=True).stdout
    module, base, ordinals = read_exports(text)
    expected = {i + 1: n for i, n in enumerate(EXPECTED)}
    problems = []
    if module != "Drossmoor.exe":
        problems.append(f"module name {module!r}, expected 'Drossmoor.exe'")
    if base != 1:
        problems.append(f"ordinal base {base}, expected 1")
    if ordinals != expected:
        problems.append(f"exports {sorted(ordinals.items())}, expected {sorted(expected.items())}")
    for problem in problems:
        print(f"{program}: {problem}")
    if not problems:
        print(f"{program}: exports {', '.join(EXPECTED)} as ordinals 1 to 9 of Drossmoor.exe")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
