# Sourced by ./run, ./test and bench/run: installs missing Debian packages and builds a preset.

build_packages=(g++ cmake ninja-build pkg-config libgtest-dev libgmock-dev
    libsdl2-dev libfreetype-dev libfontconfig-dev libpixman-1-dev fonts-liberation)
test_packages=(clang-format curl netbase xvfb xauth xdotool openbox x11-utils g++-aarch64-linux-gnu)

# install_packages names...
install_packages() {
    if ! command -v dpkg-query >/dev/null; then
        command -v cmake >/dev/null && command -v ninja >/dev/null && return
        echo "This is not Debian. Please install the equivalents of: $*" >&2
        exit 1
    fi
    local package missing=() sudo=()
    for package in "$@"; do
        [[ $(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null) == installed* ]] || missing+=("$package")
    done
    ((${#missing[@]})) || return 0
    if ((EUID != 0)); then
        command -v sudo >/dev/null || { echo "Please install: ${missing[*]}" >&2 && exit 1; }
        sudo=(sudo)
    fi
    echo "Installing ${missing[*]}" >&2
    "${sudo[@]}" apt-get update -qq >&2 </dev/null
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null </dev/null
}

# build preset [targets...]: shows one line of progress, and the log only after a failure.
build() {
    local preset=$1 log=$root/build/$1.log
    shift
    mkdir -p "$root/build"
    (
        cd "$root"
        [[ -f build/$preset/build.ninja ]] || cmake --preset "$preset" || exit
        cmake --build --preset "$preset" ${1:+--target "$@"}
    ) </dev/null 2>&1 | tee "$log" | show_progress "$preset" || { cat "$log" >&2 && exit 1; }
}

show_progress() {
    local line shown=
    while IFS= read -r line; do
        [[ $line =~ ^\[([1-9][0-9]*/[0-9]+)\] ]] || continue
        if [[ -t 2 ]]; then
            printf '\rBuilding %s %s' "$1" "${BASH_REMATCH[1]}" >&2
        elif [[ -z $shown ]]; then
            echo "Building $1" >&2
        fi
        shown=yes
    done
    if [[ $shown && -t 2 ]]; then printf '\r\033[K' >&2; fi
}
