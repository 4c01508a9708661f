#!/usr/bin/env bash
# Builds the Debian packages from a build folder (cpack), unpacks them into a
# scratch root (dpkg -x) and checks there: the desktop files, the AppStream
# metainfo, the service units, lintian, and that the installed programs run
# and find their modules, resource module and protocol library.
# Usage: check-packages.sh BUILD_FOLDER. Exit 77 (skipped) when a tool is missing.
set -uo pipefail
build=$1

for tool in cpack dpkg-deb dpkg-shlibdeps desktop-file-validate appstreamcli systemd-analyze; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: $tool is not installed (scripts/install-deps.sh installs it)"
    exit 77
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

if ! (cd "$build" && timeout 180 cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1); then
  cat "$work/cpack.log"
  echo "FAIL: cpack"
  exit 1
fi
console=$(ls "$work"/out/ravelin_*.deb 2>/dev/null)
installation=$(ls "$work"/out/docuvaned_*.deb 2>/dev/null)
if [ -z "$console" ] || [ -z "$installation" ]; then
  ls "$work/out"
  echo "FAIL: the packages ravelin and docuvaned were not both made"
  exit 1
fi

# Dependencies come from dpkg-shlibdeps.
dpkg-deb -f "$console" Depends | grep -q 'libqt6widgets6' || fail "ravelin does not depend on the Qt widgets library"
dpkg-deb -f "$console" Depends | grep -q 'qt6-translations-l10n' || fail "ravelin does not depend on Qt's translations"
dpkg-deb -f "$installation" Depends | grep -q 'libsqlite3' || fail "docuvaned does not depend on SQLite"
dpkg-deb -f "$installation" Depends | grep -q 'adduser' || fail "docuvaned does not depend on adduser (its postinst uses it)"
dpkg-deb -f "$installation" Depends | grep -q 'libsystemd0' || fail "docuvaned does not depend on libsystemd (sd_notify)"
# Help is read through Qt's SQLite driver, which is a plugin: no library dependency finds it.
dpkg-deb -f "$console" Depends | grep -q 'libqt6sql6-sqlite' || fail "ravelin does not depend on libqt6sql6-sqlite"
for recommended in docuvaned avahi-daemon; do
  dpkg-deb -f "$console" Recommends | grep -q "$recommended" || fail "ravelin does not recommend $recommended"
done
# The units are enabled, stopped and forgotten by the maintainer scripts.
for script in postinst prerm postrm; do
  dpkg-deb --ctrl-tarfile "$installation" | tar -t | grep "^./$script$" >/dev/null || fail "docuvaned has no $script"
done
dpkg-deb -f "$installation" Depends | grep -q 'libtesseract5' || fail "docuvaned does not depend on Tesseract"
dpkg-deb -f "$installation" Depends | grep -q 'tesseract-ocr-deu' || fail "docuvaned does not depend on the German language data"

root=$work/root
mkdir -p "$root"
dpkg -x "$console" "$root"
dpkg -x "$installation" "$root"

# Desktop files: the monitor and the user's task manager, which also starts with the session.
for file in usr/share/applications/com.veltrix.Ravelin.desktop \
  usr/share/applications/com.veltrix.Ravelin.TaskManager.desktop \
  etc/xdg/autostart/com.veltrix.Ravelin.TaskManager.desktop; do
  if [ ! -f "$root/$file" ]; then
    fail "$file is missing"
    continue
  fi
  out=$(desktop-file-validate "$root/$file" 2>&1) || fail "desktop-file-validate $file"
  [ -z "$out" ] || fail "desktop-file-validate $file: $out"
done
grep -qx 'Exec=env RAVELIN_AUTOSTART=1 ravelin /stationType:user' \
  "$root/etc/xdg/autostart/com.veltrix.Ravelin.TaskManager.desktop" ||
  fail "the autostart entry does not start the user's task manager as started with the session"
# The login starts the task manager only where its service is installed.
dpkg-deb -c "$installation" | grep 'etc/xdg/autostart/com.veltrix.Ravelin.TaskManager.desktop' >/dev/null ||
  fail "the autostart entry is not in docuvaned, which installs the user service"
grep -qx 'TryExec=ravelin' "$root/etc/xdg/autostart/com.veltrix.Ravelin.TaskManager.desktop" ||
  fail "the autostart entry does not name ravelin in TryExec"
# A launcher tells an open window by its class: the one the console's windows carry.
for file in "$root"/usr/share/applications/*.desktop; do
  grep -qx 'StartupWMClass=ravelin' "$file" || fail "$(basename "$file") has no StartupWMClass=ravelin"
done

# Every icon a desktop file names is in the theme, in a bitmap size and scalable.
for icon in $(sed -n 's/^Icon=//p' "$root"/usr/share/applications/*.desktop | sort -u); do
  [ -f "$root/usr/share/icons/hicolor/48x48/apps/$icon.png" ] || fail "icon $icon has no 48x48 bitmap"
  [ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "icon $icon has no scalable form"
done

out=$(appstreamcli validate --no-net "$root/usr/share/metainfo/com.veltrix.Ravelin.metainfo.xml" 2>&1) ||
  fail "appstreamcli validate: $out"

# The units as systemd reads them, pointed at the scratch root's program and man pages.
mkdir -p "$work/units" "$work/runtime"
chmod 700 "$work/runtime"
for unit in "$root"/usr/lib/systemd/system/*.service "$root"/usr/lib/systemd/user/*.service \
  "$root"/usr/lib/systemd/user/*.socket; do
  sed -e "s#/usr/bin/docuvaned#$root/usr/bin/docuvaned#g" -e "s#=-/etc/docuvane#=-$root/etc/docuvane#g" \
    "$unit" >"$work/units/$(basename "$unit")"
done
for unit in docuvaned-server docuvaned-station; do
  [ -f "$work/units/$unit.service" ] || fail "$unit.service is missing"
done
for unit in docuvaned-user.service docuvaned-user.socket; do
  [ -f "$work/units/$unit" ] || fail "$unit is missing"
done
# Unknown keys are only warned about: any output fails.
out=$(MANPATH=$root/usr/share/man timeout 60 systemd-analyze verify "$work/units/docuvaned-server.service" \
  "$work/units/docuvaned-station.service" 2>&1) || fail "systemd-analyze verify: $out"
[ -z "$out" ] || fail "systemd-analyze verify: $out"
out=$(XDG_RUNTIME_DIR=$work/runtime MANPATH=$root/usr/share/man timeout 60 systemd-analyze --user verify \
  "$work/units/docuvaned-user.socket" "$work/units/docuvaned-user.service" 2>&1) ||
  fail "systemd-analyze --user verify: $out"
[ -z "$out" ] || fail "systemd-analyze --user verify: $out"

# The installed programs run from the scratch root, with what they need found there.
out=$(timeout 30 "$root/usr/bin/ravelin" --version 2>&1) || fail "ravelin --version: $out"
[[ $out == "ravelin "* ]] || fail "ravelin --version printed: $out"
out=$(timeout 30 "$root/usr/bin/ravelin" --help 2>&1) || fail "ravelin --help (resource module): $out"
out=$(timeout 30 "$root/usr/bin/docuvaned" server --help 2>&1) || fail "docuvaned server --help: $out"
out=$(timeout 30 "$root/usr/bin/ravelin-probe" --user "$work/no-such.sock" 2>&1)
[[ $out != *"cannot load the remoting module"* ]] || fail "ravelin-probe: $out"
for help in DocuvaneDistributed1033 DocuvaneDistributed1031 DocuvaneStandAlone1033 DocuvaneStandAlone1031; do
  [ -s "$root/usr/share/ravelin/help/$help.qch" ] || fail "help file $help.qch is missing"
done

# Lintian, when there: no error or warning but the one justified here.
#  initial-upload-closes-no-bugs: these packages are not uploads to Debian's archive.
if command -v lintian >/dev/null; then
  out=$(timeout 120 lintian --suppress-tags initial-upload-closes-no-bugs "$console" "$installation" 2>&1 |
    grep -E '^(E|W): ')
  [ -z "$out" ] || fail "lintian: $out"
else
  echo "lintian is not installed: the packages are not linted"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "packages: $(basename "$console") $(basename "$installation") checked"
