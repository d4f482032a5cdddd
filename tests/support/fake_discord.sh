# Sourced by the test scripts that run against the fake-discord binary.
# start_fake_discord BINARY FILE-PREFIX ARGS...: serves in the background, adds its process id to
# fake_discord_pids and sets $origin to the address it prints once it listens.
fake_discord_pids=()
start_fake_discord() {
  local binary=$1 prefix=$2
  shift 2
  "$binary" "$@" >"$prefix.out" 2>"$prefix.err" &
  fake_discord_pids+=($!)
  for _ in $(seq 100); do
    [[ -s $prefix.out ]] && break
    sleep 0.05
  done
  [[ -s $prefix.out ]] || { echo "fake-discord did not start: $(cat "$prefix.err")" >&2; return 1; }
  origin=$(head -n1 "$prefix.out")
}
