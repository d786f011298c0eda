#!/usr/bin/env bash
# Fuzzes the pack reader in process: libzip, built from Debian's source as the Windows program
# builds it (deflate only, no encryption), behind the client's file manager, under libFuzzer
# with the address and undefined-behaviour checkers. Not run by ctest.
#   scripts/fuzz-pack-reader.sh [RUNS] [JOBS]   (default 500000 runs, 1 job)
# Needs clang-14 and libclang-rt-14-dev; the source package comes through apt's deb-src entry
# (scripts/setup.sh). Work folder: build/fuzz-pack (corpus in build/fuzz-pack/corpus).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
runs=${1:-500000}
jobs=${2:-1}
root=$PWD
work=$root/build/fuzz-pack
mkdir -p "$work/corpus"
flags="-g -O1 -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"

read -r version < <(dpkg-query -W -f='${source:Version}\n' libzip-dev)
if [ ! -f "$work/libzip/stamp-$version" ]; then
  rm -rf "$work/libzip" && mkdir -p "$work/libzip"
  (cd "$work/libzip" && apt-get source -qq --only-source "libzip=$version" >apt-source.log 2>&1)
  src=$(find "$work/libzip" -maxdepth 1 -type d -name 'libzip-*' | head -n1)
  cmake -S "$src" -B "$work/libzip/build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_C_FLAGS="$flags -fsanitize=fuzzer-no-link" \
    -DBUILD_SHARED_LIBS=OFF -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF \
    -DENABLE_OPENSSL=OFF -DENABLE_WINDOWS_CRYPTO=OFF -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF \
    -DENABLE_ZSTD=OFF -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF \
    -DCMAKE_INSTALL_PREFIX="$work/libzip/install" >"$work/libzip/configure.log"
  cmake --build "$work/libzip/build" --target install >"$work/libzip/build.log"
  touch "$work/libzip/stamp-$version"
fi

client=$root/client
# shellcheck disable=SC2086
clang++-14 -std=c++17 $flags -Wno-nullability-completeness -fsanitize=fuzzer -I"$work/libzip/install/include" \
  -I"$root" -I"$client" -I"$client/engine" -I"$client/drossmoor" $(pkg-config --cflags sdl2) \
  "$client/tests/fuzz/pack_reader_fuzz.cpp" "$client/engine/file_manager.cpp" \
  "$client/engine/paths.cpp" "$client/engine/text.cpp" "$client/engine/log.cpp" \
  "$client/engine/game_options.cpp" "$client/engine/crash_notice.cpp" \
  "$client/engine/command_line.cpp" "$client/drossmoor/titles.cpp" \
  "$client/platform/posix/platform_posix.cpp" \
  "$client/platform/library.cpp" \
  "$work/libzip/install/lib/libzip.a" -lz $(pkg-config --libs sdl2) -ldl -lpthread \
  -o "$work/pack_reader_fuzz"

# Seeds: small packs of the shapes the file manager meets, stored and deflated.
python3 - "$work/corpus" <<'PY'
import io, sys, zipfile
for method, tag in ((zipfile.ZIP_STORED, "stored"), (zipfile.ZIP_DEFLATED, "deflated")):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", method) as z:
        z.writestr("maps/town.dmap", b"DMAP" + bytes(range(64)))
        z.writestr("art/intrface/panel.png", b"\x89PNG\r\n\x1a\n" + b"\0" * 200)
        z.writestr("scripts/client.lst", b"main.fos\n")
    open(f"{sys.argv[1]}/seed-{tag}.zip", "wb").write(out.getvalue())
PY

cd "$work"
mkdir -p fuzz-empty-data
./pack_reader_fuzz -runs="$runs" -jobs="$jobs" -workers="$jobs" -max_len=4096 -rss_limit_mb=2048 \
  -timeout=10 corpus 2>&1 | tee fuzz.log | grep -E "^#[0-9]+.*(DONE|pulse)|ERROR|Done" || true
grep -E "Done [0-9]+ runs|DONE" fuzz*.log | tail -n 3
