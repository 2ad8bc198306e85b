#!/usr/bin/env bash
# The Debian package, unpacked into a scratch root the way dpkg would lay it out: it holds
# the game, its content, the menu entry, the icons and the man page, declares the libraries
# it links, and the installed game plays from there, away from the checkout.
#   tests/package/install_test.sh PACKAGE.deb
set -euo pipefail
deb=${1:?usage: install_test.sh PACKAGE.deb}
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() { echo "install_test: $*" >&2; exit 1; }

dpkg-deb -x "$deb" "$root"
for f in usr/bin/egg-boutique usr/share/egg-boutique/levels.json usr/share/egg-boutique/ads.json \
         usr/share/applications/egg-boutique.desktop usr/share/icons/hicolor/256x256/apps/egg-boutique.png \
         usr/share/icons/hicolor/48x48/apps/egg-boutique.png usr/share/man/man6/egg-boutique.6; do
  [[ -e "$root/$f" ]] || fail "the package has no /$f"
done
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libstdc++6; do
  [[ "$depends" == *"$lib"* ]] || fail "Depends does not name $lib: $depends"
done
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$root/usr/share/applications/egg-boutique.desktop"
fi

# Run it from the unpacked root only: another working folder, a PATH without the checkout,
# no environment pointing at content, and preferences in the scratch root.
game="$root/usr/bin/egg-boutique"
cd "$root"
export PATH=/usr/bin:/bin HOME="$root/home" XDG_DATA_HOME="$root/home/data"
unset EGG_BOUTIQUE_CONTENT || true
version=$("$game" --version)
[[ "$version" == "egg-boutique "[0-9]* ]] || fail "--version printed '$version'"
out=$("$game" --headless --autoplay 2 2>&1) || fail "the installed game did not play: $out"
[[ "$out" == *"autoplay: 2 levels"* ]] || fail "the installed game did not finish two levels: $out"
[[ -s "$root/home/data/egg-boutique/preferences.txt" ]] || fail "the installed game kept no progress"

# The content it played is the package's own: without share/egg-boutique it stops with the
# one clear message instead of finding the checkout's.
mv "$root/usr/share/egg-boutique" "$root/usr/share/egg-boutique.away"
if missing=$("$game" --headless --autoplay 1 2>&1); then
  fail "the installed game played without its content folder: $missing"
fi
[[ "$missing" == *"no level catalogue at"* ]] || fail "no clear message without the content folder: $missing"
mv "$root/usr/share/egg-boutique.away" "$root/usr/share/egg-boutique"

echo "install_test: $(basename "$deb") installs and plays ($version; $(echo "$out" | tail -1))"
