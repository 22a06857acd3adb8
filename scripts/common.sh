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
# There, too, a warning fails the build; a developer's build only shows it.
quelbor_configure() {
    if [ ! -f "$build/build.ninja" ]; then
        cmake -S "$root" -B "$build" -G Ninja ${CI:+-DQUELBOR_DEBUG_INFO=lines -DCMAKE_COMPILE_WARNING_AS_ERROR=ON} \
            ${QUELBOR_CMAKE_ARGS:-}
    fi
}

# quelbor_build [TARGET...]: the named targets only (and what they need), or every target without a name.
quelbor_build() {
    quelbor_timed bootstrap "$root/scripts/bootstrap"
    quelbor_timed configure quelbor_configure
    quelbor_timed build cmake --build "$build" -j "$quelbor_jobs" ${1:+--target "$@"}
}

# A second compiler finds what one misses: every source of the build (src, tests, bench, tools, and the
# meta-object and form code generated for them) is parsed by clang with the build's own flags, includes and
# definitions, read from the build's compile_commands.json, and any warning fails. Parsing alone
# (-fsyntax-only) is enough for its diagnostics and costs a fraction of a build. Run after the build, which
# has generated the code; the benchmarks' generated code is made here, as the test build leaves it out.
quelbor_clang_check() {
    local clang=${QUELBOR_CLANG:-clang++-16}
    if ! command -v "$clang" >/dev/null; then
        echo "scripts/test: $clang is missing (scripts/bootstrap installs it)." >&2
        return 1
    fi
    local missing
    missing=$(python3 - "$build/compile_commands.json" <<'PY'
import json, os, re, sys
for entry in json.load(open(sys.argv[1])):
    generated = re.search(r"/([^/]+)_autogen/mocs_compilation\.cpp$", entry["file"])
    if generated and not os.path.exists(entry["file"]):
        print(generated.group(1) + "_autogen")
PY
    )
    if [ -n "$missing" ]; then
        # shellcheck disable=SC2086 # one target name a line
        cmake --build "$build" -j "$quelbor_jobs" --target $missing >/dev/null || return 1
    fi
    python3 - "$build/compile_commands.json" "$clang" "$quelbor_jobs" <<'PY'
import concurrent.futures, json, re, shlex, subprocess, sys

commands, clang, jobs = sys.argv[1], sys.argv[2], int(sys.argv[3])

def clang_arguments(entry):
    arguments = shlex.split(entry["command"])
    # Whatever stands before the first option is the compiler, with its launcher (ccache) if any.
    first = next(i for i, argument in enumerate(arguments) if argument.startswith("-"))
    kept, skip = [], False
    for i, argument in enumerate(arguments[first:], first):
        if skip:
            skip = False
        elif argument == "-o":
            skip = True
        elif argument == "-include" and "cmake_pch" in arguments[i + 1]:
            skip = True  # GCC's precompiled headers, which clang cannot read
        elif argument not in ("-c", "-Winvalid-pch", entry["file"]):
            kept.append(argument)
    return kept

checks = []
for entry in json.load(open(commands)):
    source = entry["file"]
    if "/cmake_pch" in source or source.endswith("/quelbor_pch.cpp"):
        continue  # the precompiled headers' own targets compile nothing of ours
    arguments = clang_arguments(entry)
    # A unity batch is parsed source by source, so each must stand on its own includes.
    sources = re.findall(r'^#include "([^"]+)"', open(source).read(), re.M) if "/Unity/unity_" in source else [source]
    for one in sources:
        checks.append(([clang, "-fsyntax-only", "-Werror"] + arguments + [one], entry["directory"]))

def check(command):
    result = subprocess.run(command[0], cwd=command[1], capture_output=True, text=True)
    return result.returncode == 0 and not result.stderr, result.stderr

failed = 0
with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
    for passed, diagnostics in pool.map(check, checks):
        if not passed:
            failed += 1
            sys.stderr.write(diagnostics)
if failed:
    print(f"scripts/test: clang found warnings or errors in {failed} of {len(checks)} sources; see above.",
          file=sys.stderr)
sys.exit(1 if failed else 0)
PY
}

# On exit, even after a failure: the private server (if one was started) stops and the phase timings show.
quelbor_exit() {
    [ -z "${db_dir:-}" ] || "$root/scripts/dbserver" stop "$db_dir" || true
    [ -z "${cluster_dir:-}" ] || "$root/scripts/dbcluster" stop "$cluster_dir" || true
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

# Starts the replicated servers of the cluster tests in $1 from fresh data (stopped again when the calling
# script exits): a Galera cluster of three nodes and a primary with a replica, scripts/dbcluster.
quelbor_start_cluster() {
    cluster_dir=$1
    "$root/scripts/dbcluster" start "$cluster_dir"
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
