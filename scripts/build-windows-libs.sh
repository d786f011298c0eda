#!/usr/bin/env bash
# Cross-builds the client's libraries for i686-w64-mingw32 from Debian's own source packages,
# at the versions the native build links, as static archives into PREFIX:
#   scripts/build-windows-libs.sh PREFIX
# Each library is built once per source version and recipe; a stamp in PREFIX/stamps records
# it, so a second run only checks the stamps. zlib is Debian's libz-mingw-w64-dev. Only the
# libraries themselves are built: no programs, tests, samples or documents.
set -Eeuo pipefail

prefix=${1:?usage: build-windows-libs.sh PREFIX}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
target=i686-w64-mingw32
cc=$target-gcc-posix
cxx=$target-g++-posix
mkdir -p "$prefix/stamps" "$prefix/include" "$prefix/lib"
prefix=$(cd "$prefix" && pwd)

# Our MinGW toolchain, with the prefix searched before MinGW's own root.
toolchain=$prefix/toolchain.cmake
cat >"$toolchain.new" <<EOF
include($here/cmake/mingw-i686.cmake)
list(PREPEND CMAKE_FIND_ROOT_PATH "$prefix")
EOF
mv "$toolchain.new" "$toolchain"

cmake_lib() {  # cmake_lib SOURCE_DIR [cache settings...]: configure, build, install
  local src=$1
  shift
  cmake -S "$src" -B "$src/_build" -G Ninja -Wno-dev \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@" >"$src/_configure.log" 2>&1
  cmake --build "$src/_build" -j "$jobs" >"$src/_build.log"
  cmake --install "$src/_build" >/dev/null
}

archive() {  # archive LIB.a FLAGS -- SOURCES...: compile in parallel, then one static archive
  local out=$1
  shift
  local flags=()
  while [ "$1" != "--" ]; do flags+=("$1"); shift; done
  shift
  local objs=$prefix/work/objs-$(basename "$out" .a)
  mkdir -p "$objs"
  printf '%s\n' "$@" | xargs -P "$jobs" -I{} sh -c \
    'f={}; o="$1/$(basename "$f").o"; case "$f" in *.c) c="$2";; *) c="$3";; esac; shift 3; exec $c "$@" -c "$f" -o "$o"' \
    _ "$objs" "$cc" "$cxx" "${flags[@]}"
  rm -f "$out"
  $target-ar rcs "$out" "$objs"/*.o
}

build_sdl2() {
  cmake_lib "$1" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF
}

build_freetype() {
  # Fonts come from the game folder as plain TrueType: no PNG, shaped or bzip2 fonts. Its gzip
  # module uses the shared zlib; without it FreeType compiles in a copy of its own, whose
  # names clash with zlib's in one static program.
  cmake_lib "$1" -DFT_REQUIRE_ZLIB=ON -DZLIB_USE_STATIC_LIBS=ON -DFT_DISABLE_BZIP2=ON \
    -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}

build_sdl2_ttf() {
  cmake_lib "$1" -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF
}

build_glew() {
  # Consumers define GLEW_STATIC; the client needs no GLU.
  archive "$prefix/lib/libglew32.a" -O2 -DGLEW_STATIC -DGLEW_NO_GLU -I"$1/include" -- "$1/src/glew.c"
  mkdir -p "$prefix/include/GL"
  cp "$1"/include/GL/glew.h "$1"/include/GL/wglew.h "$prefix/include/GL/"
}

build_angelscript() {
  # Names inside namespace AngelScript, as Debian builds it for the native client. Linked
  # statically, without the export attribute: Drossmoor.exe exports only its plug-in functions.
  local as=$1/angelscript flags=(-O2 -DAS_USE_NAMESPACE -D_LIB)
  archive "$prefix/lib/libangelscript.a" "${flags[@]}" -- "$as"/source/*.cpp
  archive "$prefix/lib/libangelscript-addon.a" "${flags[@]}" -I"$as/include" -- \
    "$1"/add_on/scriptstdstring/*.cpp "$1"/add_on/scriptarray/*.cpp
  mkdir -p "$prefix/include/angelscript"
  cp "$as/include/angelscript.h" "$prefix/include/"
  cp "$1"/add_on/scriptstdstring/scriptstdstring.h "$1"/add_on/scriptarray/scriptarray.h \
    "$prefix/include/angelscript/"
}

build_libzip() {
  # Plain deflate archives: no other codecs, no encryption.
  cmake_lib "$1" -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF \
    -DENABLE_OPENSSL=OFF -DENABLE_WINDOWS_CRYPTO=OFF -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF \
    -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
}

build_spng() {
  # The whole library is one file, built as Debian builds it: without its own SIMD paths. gcc's
  # intrinsics headers, which it includes anyway, need -msse2 in a 32-bit build.
  archive "$prefix/lib/libspng.a" -O2 -msse2 -DSPNG_STATIC -DSPNG_DISABLE_OPT -- "$1/spng/spng.c"
  cp "$1/spng/spng.h" "$prefix/include/"
}

# recipe, and the binary package whose source (and version) the native build uses.
# The first group builds side by side; SDL2_ttf needs SDL2 and FreeType installed.
first_group=("sdl2 libsdl2-dev" "freetype libfreetype-dev" "glew libglew-dev"
  "angelscript angelscript-dev" "libzip libzip-dev" "spng libspng-dev")
second_group=("sdl2_ttf libsdl2-ttf-dev")

build_library() {  # build_library RECIPE PACKAGE, unless its stamp says it is built
  local recipe=$1 package=$2 source version digest stamp work src start=$SECONDS
  read -r source version < <(dpkg-query -W -f='${source:Package} ${source:Version}\n' "$package")
  # A changed recipe (or shared helper) builds the library again.
  digest=$(declare -f "build_$recipe" cmake_lib archive | sha1sum | cut -c1-12)
  stamp=$prefix/stamps/$source/$version-$digest
  [ -f "$stamp" ] && return 0

  echo "Building $source $version for $target..."
  work=$prefix/work/$source
  rm -rf "$work"
  mkdir -p "$work"
  if ! (cd "$work" && apt-get source -qq --only-source "$source=$version" >apt-source.log 2>&1); then
    cat "$work/apt-source.log" >&2
    echo "Cannot fetch the source package $source $version: is a deb-src entry set up? Run scripts/setup.sh." >&2
    return 1
  fi
  src=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name "$source-*" | head -n1)
  trap 'tail -n 30 "$src"/_*.log >&2 2>/dev/null; echo "Building $source failed; its logs are in $src." >&2' ERR
  "build_$recipe" "$src"
  trap - ERR
  rm -rf "$prefix/stamps/$source"
  mkdir -p "$prefix/stamps/$source"
  touch "$stamp"
  rm -rf "$work"
  echo "Built $source $version in $((SECONDS - start)) s."
}

build_group() {
  local pids=() entry pid failed=0
  for entry in "$@"; do
    # shellcheck disable=SC2086
    build_library $entry &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
  return $failed
}

build_group "${first_group[@]}"
build_group "${second_group[@]}"
rm -rf "$prefix/work"
