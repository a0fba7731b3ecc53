# Shared by the end-to-end benchmarks: the game's binary, scratch data folders and medians.
# Sourced, not run.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
game="${CRUSHFIELD_BIN:-$root/build/src/app/crushfield}"
here="$root/bench/game"
[ -x "$game" ] || { echo "$game: not built (scripts/build)" >&2; exit 1; }
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
# The generated textures and clips of these runs: filled by the first run, read by the rest.
export XDG_CACHE_HOME="$scratch/cache"

# A data folder past the first-launch run, so the game opens in the garage.
garage_data() {
    local dir="$scratch/garage"
    if [ ! -d "$dir" ]; then
        mkdir -p "$dir"
        "$game" --headless --data-dir "$dir" --script "$here/garage.script" --seconds 12 >/dev/null 2>&1
    fi
    echo "$dir"
}

# Wall seconds of one run of the command.
wall() {
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    awk -v ns=$((end - start)) 'BEGIN { printf "%.3f\n", ns / 1e9 }'
}

# The median of the numbers on standard input.
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
