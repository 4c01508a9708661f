#!/usr/bin/env bash
# Installs the Debian packages of a build into a fresh minimal Debian root, as
# a new machine would get them, and uses them there as an administrator does:
# the maintainer scripts' enable links, every shipped example through
# --check-config, a broken file refused with its line and column, the server
# started from /etc/docuvane/server.json as its unit's ExecStart (as the user
# docuvane, without systemd in the root: the unit's command run by hand),
# answering a client, reading its file again on SIGHUP, and a purge that
# leaves nothing behind.
# The root (Debian's minimal "apt" variant with the packages' dependencies) is
# made once by mmdebstrap and kept in $RAVELIN_ROOT_CACHE (default
# /var/cache/ravelin-test-root), one tarball per list of dependencies.
# Usage: install-root.sh BUILD_FOLDER. Exit 77 (skipped) where it cannot run.
set -uo pipefail
build=$1
cache=${RAVELIN_ROOT_CACHE:-/var/cache/ravelin-test-root}
suite=bookworm

skip() {
  echo "SKIPPED: $*"
  exit 77
}
[ "$(id -u)" -eq 0 ] || skip "needs root (chroot, mounts)"
for tool in cpack dpkg-deb mmdebstrap unshare chroot openssl ip; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/install-deps.sh installs it)"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
started=$SECONDS

if ! (cd "$build" && timeout 180 cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1); then
  cat "$work/cpack.log"
  echo "FAIL: cpack"
  exit 1
fi
mkdir -p "$work/debs"
cp "$work"/out/*.deb "$work/debs/"

# The dependencies, first alternatives, without versions: what the root holds beforehand.
deps=$(for deb in "$work"/debs/*.deb; do dpkg-deb -f "$deb" Depends; done | tr ',' '\n' |
  sed -e 's/|.*//' -e 's/(.*)//' -e 's/[[:space:]]//g' | grep -v -e '^$' -e '^docuvaned$' -e '^ravelin$' | sort -u)
key=$(printf '%s\n' "$suite" "$deps" | sha256sum | cut -c1-16)
tarball=$cache/$suite-$key.tar
if [ ! -s "$tarball" ]; then
  mkdir -p "$cache"
  echo "making the Debian root $tarball (once for these dependencies)"
  if ! timeout 900 mmdebstrap --quiet --variant=apt --mode=root --include="$(echo $deps | tr ' ' ',')" \
    "$suite" "$cache/part-$key.tar" >"$work/mmdebstrap.log" 2>&1; then
    rm -rf "$cache/part-$key.tar"
    tail -5 "$work/mmdebstrap.log"
    skip "cannot make a Debian root with mmdebstrap (is Debian's archive reachable?)"
  fi
  mv "$cache/part-$key.tar" "$tarball"
  # Older roots of other dependency lists are not needed any more.
  find "$cache" -name "$suite-*.tar" ! -name "$(basename "$tarball")" -delete
fi
root=$work/root
mkdir -p "$root"
tar -C "$root" -xf "$tarball" || {
  echo "FAIL: the cached root $tarball does not unpack"
  exit 1
}
prepared=$SECONDS

# Certificates for the TLS examples, at the paths they name.
tls=$root/etc/docuvane/tls
mkdir -p "$tls"
make_pair() {
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj "/CN=$1" \
    -addext "subjectAltName=DNS:$1" -keyout "$tls/$2.key" -out "$tls/$2.pem" >/dev/null 2>&1
}
make_pair scan-centre server && make_pair scan-centre server-client && make_pair station-1 station || {
  echo "FAIL: openssl"
  exit 1
}
for ca in clients-ca stations-ca servers-ca; do cp "$tls/server.pem" "$tls/$ca.pem"; done
cp -r "$work/debs" "$root/tmp/debs"

# What runs inside the root; its lines starting with FAIL count.
cat >"$root/tmp/inside.sh" <<'INSIDE'
set -u
fail() { echo "FAIL: $*"; }
export LC_ALL=C.UTF-8 PATH=/usr/sbin:/usr/bin:/sbin:/bin
# As the unit's User= and Group=: the program itself, so that signals reach it.
as_docuvane() { setpriv --reuid=docuvane --regid=docuvane --init-groups -- "$@"; }
dpkg -i /tmp/debs/*.deb >/tmp/dpkg.log 2>&1 || { cat /tmp/dpkg.log; fail "dpkg -i"; exit 1; }
getent passwd docuvane >/dev/null || fail "the system user docuvane was not made"
for link in /etc/systemd/system/multi-user.target.wants/docuvaned-server.service \
  /etc/systemd/system/multi-user.target.wants/docuvaned-station.service \
  /etc/systemd/user/sockets.target.wants/docuvaned-user.socket; do
  [ -L "$link" ] || fail "$link: not enabled by the postinst"
done
[ -f /etc/xdg/autostart/com.veltrix.Ravelin.TaskManager.desktop ] || fail "no autostart entry"

chown -R docuvane:docuvane /etc/docuvane/tls && chmod 600 /etc/docuvane/tls/*.key
for example in /usr/share/doc/docuvaned/examples/*.json /etc/docuvane/server.json /etc/docuvane/station.json; do
  role=server
  case $example in *station*) role=station ;; esac
  out=$(as_docuvane docuvaned $role --check-config "$example" 2>&1) || fail "$example: $out"
done
printf '{\n  "listen": "127.0.0.1:47100",\n  "projets": []\n}\n' >/tmp/bad.json
out=$(docuvaned server --check-config /tmp/bad.json 2>&1)
[ $? -eq 78 ] || fail "a bad file does not exit 78: $out"
[[ $out == *"/tmp/bad.json:3:3: unknown key \"projets\""* ]] || fail "a bad file says: $out"

# The server as its unit starts it: ExecStart, as docuvane, with its state folder.
exec_start=$(sed -n 's/^ExecStart=//p' /usr/lib/systemd/system/docuvaned-server.service)
install -d -o docuvane -g docuvane -m 750 /var/lib/docuvane /var/lib/docuvane/server
install -d -o docuvane -g docuvane /srv/docuvane
setpriv --reuid=docuvane --regid=docuvane --init-groups -- $exec_start >/tmp/server.log 2>&1 &
server=$!
answered=
for _ in $(seq 100); do
  if ravelin-probe 127.0.0.1:47100 --quiet >/tmp/probe.log 2>&1; then answered=1; break; fi
  sleep 0.1
done
[ -n "$answered" ] || fail "the server does not answer: $(cat /tmp/probe.log /tmp/server.log)"
cp /usr/share/doc/docuvaned/examples/two-projects.json /etc/docuvane/server.json
kill -HUP $server
for _ in $(seq 50); do grep -q "Configuration read again: 2 projects" /tmp/server.log && break; sleep 0.1; done
grep -q "Configuration read again: 2 projects" /tmp/server.log || fail "no reload on SIGHUP: $(cat /tmp/server.log)"
[ -d /srv/docuvane/in/invoices ] || fail "the reloaded project's hot folder was not made"
kill -0 $server 2>/dev/null || fail "the server died of SIGHUP"
kill -TERM $server
wait $server || fail "the server did not stop cleanly: $(cat /tmp/server.log)"

rm -r /etc/docuvane/tls # the administrator's own files
dpkg --purge docuvaned ravelin >/tmp/purge.log 2>&1 || { cat /tmp/purge.log; fail "dpkg --purge"; }
for left in /var/lib/docuvane /etc/docuvane /usr/bin/docuvaned /usr/bin/ravelin /usr/share/doc/docuvaned \
  /etc/xdg/autostart/com.veltrix.Ravelin.TaskManager.desktop; do
  [ -e "$left" ] && fail "$left is left after purge"
done
found=$(find /etc/systemd /var/lib/systemd -name '*docuvaned*' 2>/dev/null)
[ -z "$found" ] || fail "left after purge: $found"
exit 0
INSIDE

# Namespaces of its own: nothing stays mounted or running when it ends, and
# its loopback ports are its own.
out=$(timeout 300 unshare --mount --net --pid --fork bash -c '
  root=$1
  ip link set lo up || exit 1
  mount --rbind /dev "$root/dev" && mount -t proc proc "$root/proc" && mount -t tmpfs tmpfs "$root/run" || exit 1
  chroot "$root" /bin/bash /tmp/inside.sh' _ "$root" 2>&1)
status=$?
echo "$out" | grep -v '^$' | tail -40
failures=$(echo "$out" | grep -c '^FAIL')
if [ $status -ne 0 ] || [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed in the root (exit $status)"
  exit 1
fi
echo "root: installed, configured, served, reloaded and purged in $((SECONDS - prepared)) s" \
  "(root ready after $((prepared - started)) s)"
