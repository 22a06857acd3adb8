#!/bin/sh
# with_keyring.sh PROGRAM [ARGUMENTS...]
# Runs a test program in a D-Bus session of its own with an unlocked GNOME keyring serving the Secret
# Service, its files in a throwaway folder: the keyring's tests never see the user's own keyring.
set -eu
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
export XDG_DATA_HOME="$folder/data" XDG_RUNTIME_DIR="$folder/run" XDG_CONFIG_HOME="$folder/config"
mkdir -p "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME"
chmod 700 "$XDG_RUNTIME_DIR"
dbus-run-session -- sh -c '
    # The login keyring is made, and unlocked, with a password read from standard input.
    printf "quelbor" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
    exec "$@"' with_keyring "$@"
