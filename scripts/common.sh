# Shared by scripts/test and scripts/demo: packages, build, and a private database server for this build tree.
# shellcheck shell=bash

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QUELBOR_BUILD_DIR:-$root/build}
# How many compilers and test programs run at once: every core, unless QUELBOR_JOBS says fewer.
quelbor_jobs=${QUELBOR_JOBS:-$(nproc)}

# The browser engine's sandbox refuses to run as root; as root there is no sandbox to give up, so only then
# does the browser run without it.
if [ "$(id -u)" -eq 0 ]; then
    export QTWEBENGINE_DISABLE_SANDBOX=1
fi

# Phase timings: quelbor_timed NAME COMMAND... runs the command and notes how long it took; quelbor_phases
# prints every noted phase on one line, and is called on exit so a failed run shows its times too.
quelbor_phase_names=()
quelbor_phase_seconds=()
quelbor_timed() {
    local name=$1 start=$EPOCHREALTIME status=0
    shift
    "$@" || status=$?
    quelbor_phase_names+=("$name")
    quelbor_phase_seconds+=("$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }')")
    return "$status"
}
quelbor_phases() {
    [ ${#quelbor_phase_names[@]} -gt 0 ] || return 0
    local i line="" total=0
    for i in "${!quelbor_phase_names[@]}"; do
        line+="${quelbor_phase_names[$i]} ${quelbor_phase_seconds[$i]} s, "
        total=$(awk -v a="$total" -v b="${quelbor_phase_seconds[$i]}" 'BEGIN { printf "%.1f", a + b }')
    done
    echo "$(basename "$0")${QUELBOR_PHASE_LABEL:+ $QUELBOR_PHASE_LABEL}: ${line}total $total s"
}

# In CI nobody runs a debugger: line tables are enough for backtraces and sanitizer reports, and much cheaper.
quelbor_configure() {
    if [ ! -f "$build/build.ninja" ]; then
        cmake -S "$root" -B "$build" -G Ninja ${CI:+-DQUELBOR_DEBUG_INFO=lines} ${QUELBOR_CMAKE_ARGS:-}
    fi
}

# quelbor_build [TARGET...]: the named targets only (and what they need), or every target without a name.
quelbor_build() {
    quelbor_timed bootstrap "$root/scripts/bootstrap"
    quelbor_timed configure quelbor_configure
    quelbor_timed build cmake --build "$build" -j "$quelbor_jobs" ${1:+--target "$@"}
}

# On exit, even after a failure: the private server (if one was started) stops and the phase timings show.
quelbor_exit() {
    [ -z "${db_dir:-}" ] || "$root/scripts/dbserver" stop "$db_dir" || true
    quelbor_phases
}
trap quelbor_exit EXIT

# Starts the server in $1 (stopped again when the calling script exits, even after a failure) and creates
# the portal schema and the program's account.
quelbor_start_database() {
    db_dir=$1
    # Chained, not left to errexit: under quelbor_timed a failed start must not go on to the load.
    "$root/scripts/dbserver" start "$db_dir" && "$root/scripts/dbserver" load "$db_dir"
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
