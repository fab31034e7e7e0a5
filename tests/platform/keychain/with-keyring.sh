#!/bin/sh
# Runs each test case of a test program in its own private session bus, with a gnome-keyring whose login keyring is
# unlocked, in a temporary home. A missing bus or keyring fails the run: the keychain tests never skip unseen.
set -eu
program=$1

for tool in dbus-run-session gnome-keyring-daemon gdbus; do
    command -v "$tool" >/dev/null || { echo "with-keyring: $tool is not installed" >&2; exit 1; }
done

cases=$("$program" --gtest_list_tests | awk '/^[^ ]/ { suite = $1 } /^  / { print suite $1 }')
[ -n "$cases" ] || { echo "with-keyring: no test cases in $program" >&2; exit 1; }

failed=0
for case in $cases; do
    home=$(mktemp -d)
    mkdir -m 700 "$home/run"
    echo "== $case"
    if ! env -u DISPLAY -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS \
        HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" \
        XDG_RUNTIME_DIR="$home/run" \
        dbus-run-session -- sh -c '
            printf test | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
            timeout 30 gdbus wait --session org.freedesktop.secrets || { echo "with-keyring: no keyring" >&2; exit 1; }
            exec "$0" --gtest_filter="$1"' "$program" "$case"; then
        failed=1
    fi
    rm -rf "$home"
done
exit $failed
