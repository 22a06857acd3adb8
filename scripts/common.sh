# Shared by scripts/test and scripts/demo: packages, build, and a private database server for this build tree.
# shellcheck shell=bash

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QUELBOR_BUILD_DIR:-$root/build}

# The browser engine's sandbox refuses to run as root; as root there is no sandbox to give up, so only then
# does the browser run without it.
if [ "$(id -u)" -eq 0 ]; then
    export QTWEBENGINE_DISABLE_SANDBOX=1
fi

quelbor_build() {
    "$root/scripts/bootstrap"
    if [ ! -f "$build/build.ninja" ]; then
        cmake -S "$root" -B "$build" -G Ninja ${QUELBOR_CMAKE_ARGS:-}
    fi
    cmake --build "$build" -j "$(nproc)"
}

# Starts the server in $1 (stopped again when the calling script exits, even after a failure) and creates
# the portal schema and the program's account.
quelbor_start_database() {
    local dir=$1
    db_dir=$dir
    trap '"$root/scripts/dbserver" stop "$db_dir" || true' EXIT
    "$root/scripts/dbserver" start "$dir"
    "$root/scripts/dbserver" load "$dir"
}

# Writes the settings file $2 for the server in $1, readable by its owner only; extra INI lines on stdin.
quelbor_write_settings() {
    local dir=$1 ini=$2
    (umask 077; {
        echo "[ConectaSite]"
        echo "HostName=127.0.0.1"
        echo "Port=$(cat "$dir/port")"
        echo "Database=quelbor"
        echo "User_Name=portal_app"
        echo "Password=$(cat "$dir/app-password")"
        echo "ConnectTimeout=5"
        cat
    } >"$ini")
}
