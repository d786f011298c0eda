#!/usr/bin/env bash
# Fetches the PNG conformance images of Debian's libpng1.6 source package (its contrib/pngsuite
# and contrib/testpngs) into DEST, for the image decoder's tests:
#   scripts/fetch-png-suite.sh DEST
# Only the upstream tarball is needed, so the installed libpng-dev's source version is tried
# first, then every other version apt lists (a security update's own files are not always
# kept). A stamp names the tarball the images came from; a second run only checks it.
set -Eeuo pipefail

dest=${1:?usage: fetch-png-suite.sh DEST}
mkdir -p "$dest"
dest=$(cd "$dest" && pwd)
source=libpng1.6

read -r installed < <(dpkg-query -W -f='${source:Version}\n' libpng-dev)
mapfile -t listed < <(apt-cache showsrc "$source" | sed -n 's/^Version: //p' | sort -rV)
upstream=${installed%%-*}
stamp=$dest/stamps/$source-$upstream
[ -f "$stamp" ] && exit 0

work=$dest/work
rm -rf "$work"
mkdir -p "$work"
tarball=
for version in "$installed" "${listed[@]}"; do
  [ "${version%%-*}" = "$upstream" ] || continue
  # apt may fetch the tarball and still fail on the version's other files.
  (cd "$work" && apt-get source -qq --download-only --only-source "$source=$version") \
    >"$work/apt-source.log" 2>&1 || true
  tarball=$(find "$work" -maxdepth 1 -name "${source}_$upstream.orig.tar.*" | head -n1)
  [ -n "$tarball" ] && break
done
if [ -z "$tarball" ]; then
  cat "$work/apt-source.log" >&2
  echo "Cannot fetch the source package $source $upstream: is a deb-src entry set up? Run scripts/setup.sh." >&2
  exit 1
fi

rm -rf "$dest/pngsuite" "$dest/testpngs"
tar -xf "$tarball" -C "$work" --wildcards '*/contrib/pngsuite/*' '*/contrib/testpngs/*'
mv "$work"/*/contrib/pngsuite "$work"/*/contrib/testpngs "$dest/"
rm -rf "$work" "$dest/stamps"
mkdir -p "$dest/stamps"
touch "$stamp"
echo "Fetched the PNG conformance images of $source $upstream."
