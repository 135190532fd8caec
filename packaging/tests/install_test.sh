#!/usr/bin/env bash
# The Debian packages as a shop gets them: built from this build tree (cpack), checked with
# lintian (errors and warnings fail; the few accepted ones are in each package's
# lintian-overrides), then installed with dpkg into a throwaway root, where the server is started
# from its systemd unit's own command line and a user signs in. Then an upgrade keeps the data,
# a removal keeps it, a purge deletes it.
#
# The throwaway root is this machine's own Debian 12 system under a copy-on-write overlay in a
# private mount namespace (nothing written there reaches the machine): dpkg checks the packages'
# dependencies against what this machine has installed, so they are checked as declared, but not
# downloaded into a minimal system. systemd does not run in that root, so the maintainer scripts
# take their "no systemd" branch and the test starts the unit's ExecStart line itself.
#
# usage: install_test.sh BUILD_DIR   (as root: exits 77, skipped, otherwise)
set -euo pipefail

build=$(cd "$1" && pwd)
if [ "${QPOS_IN_ROOT:-}" != "1" ]; then
    if [ "$(id -u)" -ne 0 ]; then echo "SKIP: needs root (mount namespace, chroot)"; exit 77; fi
    for tool in lintian dpkg-deb dpkg-shlibdeps unshare chroot cpack curl sqlite3; do
        command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing (scripts/setup)"; exit 77; }
    done
    work=$(mktemp -d /tmp/qpos-packages.XXXXXX)
    trap 'rm -rf "$work"' EXIT
    echo "== building the packages"
    (cd "$build" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/debs" >"$work/cpack.log" 2>&1) ||
        { cat "$work/cpack.log"; exit 1; }
    rm -rf "$work/debs/_CPack_Packages"
    ls "$work/debs"
    echo "== lintian"
    lintian --fail-on error,warning --display-level '>=warning' "$work"/debs/*.deb
    echo "lintian: no error or warning left"
    # An upgrade: the same programs as the next Debian revision.
    server_deb=$(ls "$work"/debs/qpos-server_*.deb)
    dpkg-deb -R "$server_deb" "$work/next"
    version=$(sed -n 's/^Version: //p' "$work/next/DEBIAN/control")
    next_version="${version%-*}-$((${version##*-} + 1))"
    sed -i "s/^Version: .*/Version: $next_version/" "$work/next/DEBIAN/control"
    mkdir -p "$work/upgrade"
    dpkg-deb -b --root-owner-group "$work/next" "$work/upgrade/qpos-server_${next_version}_amd64.deb" >/dev/null
    echo "== installing into a throwaway root"
    rc=0
    QPOS_IN_ROOT=1 QPOS_WORK="$work" unshare --mount --propagation private "$0" "$build" || rc=$?
    exit $rc
fi

# --- inside the private mount namespace ------------------------------------------------------
work=$QPOS_WORK
root=$work/root
mkdir -p "$work/ov" "$root"
mount -t tmpfs tmpfs "$work/ov"
mkdir -p "$work/ov/upper" "$work/ov/work"
mount -t overlay overlay -o "lowerdir=/,upperdir=$work/ov/upper,workdir=$work/ov/work" "$root"
mount -t proc proc "$root/proc"
mount --rbind /dev "$root/dev"
mount -t tmpfs tmpfs "$root/run"
mount -t tmpfs tmpfs "$root/tmp"
mkdir -p "$root/srv/debs" "$root/srv/upgrade"
cp "$work"/debs/*.deb "$root/srv/debs/"
cp "$work"/upgrade/*.deb "$root/srv/upgrade/"
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"; }
# dpkg rather than apt: apt on this machine (its container image's settings) refuses to install
# any local .deb file ("Pathname to install is not absolute"). dpkg runs the same maintainer
# scripts and still refuses a package whose dependencies are not installed.
dpkg_() { in_root env DEBIAN_FRONTEND=noninteractive dpkg "$@"; }
fail() {
    echo "FAILED: $*"
    exit 1
}
server_pid=
cleanup() { if [ -n "$server_pid" ]; then kill -KILL "$server_pid" 2>/dev/null || true; fi; }
trap cleanup EXIT

for p in qpos-server qpos qpos-tool; do
    if in_root dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
        fail "$p is already installed on this machine: the root would not be fresh"
    fi
done
if in_root getent passwd qpos-server >/dev/null; then fail "the qpos-server user already exists"; fi

first=$(cd "$root/srv/debs" && ls qpos-server_*.deb)
second=$(cd "$root/srv/upgrade" && ls qpos-server_*.deb)
client=$(cd "$root/srv/debs" && ls qpos_*.deb)
tool=$(cd "$root/srv/debs" && ls qpos-tool_*.deb)
dpkg_ -i "/srv/debs/$first" "/srv/debs/$client" "/srv/debs/$tool" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log"; fail "dpkg -i"; }
echo "installed: $(cd "$root/srv/debs" && echo *.deb)"

echo "== the install"
entry=$(in_root getent passwd qpos-server) || fail "no qpos-server user"
echo "user: $entry"
case "$entry" in *:/var/lib/qpos-server:/usr/sbin/nologin) ;; *) fail "the user's home or shell: $entry" ;; esac
[ "$(in_root stat -c '%U %a' /var/lib/qpos-server)" = "qpos-server 750" ] || fail "state folder owner or mode"
[ -L "$root/etc/systemd/system/multi-user.target.wants/qpos-server.service" ] || fail "the service is not enabled"
in_root systemd-analyze verify /lib/systemd/system/qpos-server.service || fail "systemd-analyze verify"
echo "systemd-analyze verify: clean"
[ -f "$root/usr/share/applications/qpos.desktop" ] && [ -f "$root/usr/share/icons/hicolor/scalable/apps/qpos.svg" ] ||
    fail "desktop entry or icon"
[ -n "$(in_root qpos-tool change 100)" ] || fail "qpos-tool does not run"
in_root env QT_QPA_PLATFORM=offscreen HOME=/tmp XDG_RUNTIME_DIR=/tmp qpos --self-test >"$work/client.log" 2>&1 ||
    { tail -20 "$work/client.log"; fail "qpos --self-test"; }
echo "qpos --self-test: passed"

# The owner's edit of the options file: a free port on this machine only, and (for this test) the
# demo shop so that there is someone to sign in.
port=
for candidate in $(shuf -i 20000-60000 -n 50); do
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$candidate") 2>/dev/null; then port=$candidate; break; fi
done
[ -n "$port" ] || fail "no free port"
sed -i "s/--listen 0.0.0.0:8080/--listen 127.0.0.1:$port --seed-demo --demo-password pkg-test-54/" \
    "$root/etc/default/qpos-server"
exec_start=$(sed -n 's/^ExecStart=//p' "$root/lib/systemd/system/qpos-server.service")
[ -n "$exec_start" ] || fail "no ExecStart in the unit"
echo "ExecStart: $exec_start"

start_server() {
    # As systemd runs it: the unit's user, folder and environment file, $VAR split into words.
    chroot --userspec=qpos-server:qpos-server "$root" /usr/bin/env -i PATH=/usr/bin:/bin /bin/sh -c \
        "set -a; . /etc/default/qpos-server; set +a; cd /var/lib/qpos-server && exec $exec_start" \
        >>"$work/server.log" 2>&1 &
    server_pid=$!
    for _ in $(seq 1 300); do
        curl -fsS -o /dev/null "http://127.0.0.1:$port/api/v3/appInfo" 2>/dev/null && return 0
        kill -0 "$server_pid" 2>/dev/null || { cat "$work/server.log"; fail "the server exited"; }
        sleep 0.1
    done
    cat "$work/server.log"
    fail "the server does not answer"
}
stop_server() {
    kill -TERM "$server_pid"
    wait "$server_pid" || fail "the server did not stop cleanly"
    server_pid=
}
sign_in() {
    curl -fsS -H 'content-type: application/json' \
        -d '{"email":"owner@demo.quorvel.example","password":"pkg-test-54"}' \
        "http://127.0.0.1:$port/api/v3/user/login" | grep -o '"apiToken": *"[^"]*"' | sed 's/.*"\([^"]*\)"$/\1/'
}
orders() { in_root sqlite3 /var/lib/qpos-server/pos.db 'SELECT COUNT(*) FROM orders'; }

echo "== the server from the unit's command line"
start_server
token=$(sign_in) || fail "sign-in"
[ -n "$token" ] || fail "no token"
echo "signed in as the owner"
curl -fsS -o /dev/null -H "authorization: Bearer $token" -H 'content-type: application/json' \
    -d '{"table":{"id":1,"areaId":1,"name":"A1","status":1},"items":[],"status":0,"notebill":"package test"}' \
    "http://127.0.0.1:$port/api/v3/1/order" || fail "an order"
for _ in $(seq 1 300); do
    ls "$root"/var/lib/qpos-server/backups/*.db >/dev/null 2>&1 && break
    sleep 0.1
done
ls "$root"/var/lib/qpos-server/backups/*.db >/dev/null 2>&1 || fail "no backup in the package's backup folder"
stop_server
before=$(orders)
[ "$before" -ge 1 ] || fail "the order is not in the database"
[ "$(in_root stat -c '%U' /var/lib/qpos-server/pos.db)" = "qpos-server" ] || fail "the database's owner"
echo "orders: $before; backups: $(ls "$root/var/lib/qpos-server/backups")"

echo "== upgrade to $second"
dpkg_ -i "/srv/upgrade/$second" >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "dpkg upgrade"; }
echo "installed version: $(in_root dpkg-query -W -f='${Version}' qpos-server)"
[ "qpos-server_$(in_root dpkg-query -W -f='${Version}' qpos-server)_amd64.deb" = "$second" ] || fail "not upgraded"
grep -q -- "--listen 127.0.0.1:$port" "$root/etc/default/qpos-server" || fail "the upgrade replaced the owner's options"
[ "$(orders)" = "$before" ] || fail "the upgrade lost orders"
start_server
sign_in >/dev/null || fail "sign-in after the upgrade"
stop_server
echo "upgraded: the options, the orders and the users are kept"

echo "== removal and purge"
dpkg_ --remove qpos-server >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "dpkg --remove"; }
[ ! -e "$root/usr/bin/qpos-server" ] || fail "the binary stayed"
[ "$(orders)" = "$before" ] || fail "the removal touched the database"
echo "removed: the database stays"
dpkg_ --purge qpos-server >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "dpkg --purge"; }
[ ! -e "$root/var/lib/qpos-server" ] || fail "the purge kept the data"
[ ! -e "$root/etc/default/qpos-server" ] || fail "the purge kept the options file"
echo "purged: the data and the options are gone"
