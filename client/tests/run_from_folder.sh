#!/usr/bin/env bash
# Copies a test program into FOLDER and runs it from there, with FOLDER as the working folder:
#   run_from_folder.sh FOLDER PROGRAM [ARGUMENTS...]
# RUNNER, when set, is the command that runs the program (Wine's wrapper for Windows builds).
set -euo pipefail
folder=$1 program=$2
shift 2
rm -rf "$folder"
mkdir -p "$folder"
cp "$program" "$folder/"
cd "$folder"
# shellcheck disable=SC2086
exec ${RUNNER:-} "./$(basename "$program")" "$@"
