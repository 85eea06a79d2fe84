#!/usr/bin/env bash
# The routing benchmark: the minimal relay first, then (when it is built) the Doriradu under
# the same load, in one run, with every figure of the Doriradu given as a ratio to the
# relay's. Then, on a fresh Doriradu, the queued scenario, which the relay cannot serve: the
# login of a user with 200 messages waiting (routeload's --queued N changes the number).
# Loopback only; every step is bounded in time.
#
# usage: bench/run-routing-bench.sh BUILD_DIR [--clients N] [routeload options ...]
#   e.g. bench/run-routing-bench.sh build --duration 10
#   --scenario queued runs the queued scenario alone; any other --scenario leaves it out.
#   --pairs N (default 3; 0: none): then N more saturation runs, relay and Doriradu in
#   turn, each pair's ratio and their median, so a machine whose speed drifts during the
#   run shows in the spread rather than in one ratio.
#   --tls: instead, the Doriradu's encrypted client port next to its plain one: saturation
#   runs on a fresh Doriradu each, plain and TLS in turn (max(--pairs, 1) pairs), each
#   pair's ratio TLS/plain of messages per second and of CPU per message, and the medians.
#   --generators G (with --tls; default 1): G load generators at once, each with its own
#   share of the clients messaging among themselves, so the Doriradu alone is the bound
#   (one generator does as much TLS as the server and limits both ports alike).
set -euo pipefail

usage() { echo "usage: $0 BUILD_DIR [--clients N] [routeload options ...]" >&2; exit 2; }
(($# >= 1)) || usage
build=$1
shift
clients=1000
scenario=
pairs=3
tls=
generators=1
passed=()
while (($#)); do
  case $1 in
    --clients) (($# >= 2)) || usage; clients=$2; shift 2 ;;
    --pairs) (($# >= 2)) && [[ $2 =~ ^[0-9]+$ ]] || usage; pairs=$2; shift 2 ;;
    --scenario) (($# >= 2)) || usage; scenario=$2; shift 2 ;;
    --tls) tls=1; shift ;;
    --generators) (($# >= 2)) && [[ $2 =~ ^[1-9][0-9]*$ ]] || usage; generators=$2; shift 2 ;;
    *) passed+=("$1"); shift ;;
  esac
done
[[ -z $scenario || $scenario == queued ]] || passed+=(--scenario "$scenario")
# The user the swarm does not log in: the queued scenario's messages wait for it.
absent=absent

bench="$build/bench"
for exe in routing-relay routeload routeload-config; do
  [[ -x "$bench/$exe" ]] || { echo "routing-bench: $bench/$exe is not built" >&2; exit 1; }
done
doriradu="$build/bin/tovalo2-doriradu"

work=$(mktemp -d -t routing-bench.XXXXXX)
servers=()

# SIGTERM, then SIGKILL if the process has not ended 10 s later.
stop_server() {
  local pid=$1 name=$2
  kill -TERM "$pid" 2>/dev/null || return 0
  for _ in $(seq 100); do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid" 2>/dev/null || true
      return 0
    fi
    sleep 0.1
  done
  echo "routing-bench: $name ignored SIGTERM for 10 s; killed" >&2
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

cleanup() {
  local pid
  for pid in "${servers[@]}"; do stop_server "$pid" server; done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Runs routeload against a server; its lines go to FILE and, prefixed with NAME, to stdout.
run_load() {
  local name=$1 port=$2 pid=$3 file=$4
  shift 4
  local status=0
  "$bench/routeload" --port "$port" --server-pid "$pid" --clients "$clients" "$@" \
    "${passed[@]}" | tee "$file" | sed -u "s/^/$name: /" || status=$?
  return $status
}

# Starts the relay on a free port; sets relay and port.
start_relay() {
  "$bench/routing-relay" --port 0 > "$work/relay.out" &
  relay=$!
  servers+=("$relay")
  port=
  for _ in $(seq 50); do
    port=$(sed -n 's/^listening port=//p' "$work/relay.out")
    [[ -n $port ]] && break
    sleep 0.1
  done
  [[ -n $port ]] || { echo "routing-bench: the relay did not start" >&2; exit 1; }
}

# Writes a fresh data folder DIR (with routeload-config's options after DIR and ERR_FILE)
# and starts the Doriradu there; sets server and client_port.
start_doriradu() {
  local dir=$1 err=$2
  shift 2
  local ports
  ports=$("$bench/routeload-config" --dir "$dir" --users "$clients" "$@")
  client_port=$(sed -n 's/.*client_port=\([0-9]*\).*/\1/p' <<< "$ports")
  tls_port=$(sed -n 's/.*tls_port=\([0-9]*\).*/\1/p' <<< "$ports")
  # Its standard output repeats every log line; Doriradu.log stays in the data folder.
  "$doriradu" --headless --data-dir "$dir" > /dev/null 2> "$err" &
  server=$!
  servers+=("$server")
}

# Stops the Doriradu and shows what it wrote to standard error, if anything.
stop_doriradu() {
  local err=$1
  stop_server "$server" Doriradu
  servers=()
  if [[ -s $err ]]; then
    echo "routing-bench: the Doriradu wrote to standard error:"
    head -20 "$err"
  fi
}

# The queued scenario on a Doriradu of its own, whose config has the absent user.
run_queued() {
  [[ -x $doriradu ]] || { echo "routing-bench: $doriradu is not built" >&2; exit 1; }
  echo "routing-bench: Doriradu, queued messages, $clients clients"
  start_doriradu "$work/queued" "$work/queued.err" --absent-user "$absent"
  run_load doriradu "$client_port" "$server" "$work/queued.txt" --settle 6 \
    --scenario queued --absent-user "$absent" ||
    echo "routing-bench: the queued run against the Doriradu ended early (status $?)"
  stop_doriradu "$work/queued.err"
}

# The value of KEY on the saturation line of FILE.
saturation_value() {
  sed -n "s/^saturation .* $2=\([0-9.]*\).*/\1/p" "$1"
}

# Saturation alone, relay and Doriradu in turn, pairs times; a line per pair, then the
# medians of the ratios.
run_pairs() {
  ((pairs > 0)) || return 0
  local k ratios=() cpu_ratios=()
  for ((k = 1; k <= pairs; k++)); do
    start_relay
    "$bench/routeload" --port "$port" --server-pid "$relay" --clients "$clients" \
      "${passed[@]}" --scenario saturation > "$work/pair-relay.txt" || true
    stop_server "$relay" relay
    servers=()
    start_doriradu "$work/pair-$k" "$work/pair-$k.err"
    "$bench/routeload" --port "$client_port" --server-pid "$server" --clients "$clients" \
      --settle 6 "${passed[@]}" --scenario saturation > "$work/pair-doriradu.txt" || true
    stop_doriradu "$work/pair-$k.err"
    local r d rc dc
    r=$(saturation_value "$work/pair-relay.txt" msgs_per_s)
    d=$(saturation_value "$work/pair-doriradu.txt" msgs_per_s)
    rc=$(saturation_value "$work/pair-relay.txt" cpu_us_per_msg)
    dc=$(saturation_value "$work/pair-doriradu.txt" cpu_us_per_msg)
    if [[ -z $r || -z $d || -z $rc || -z $dc ]]; then
      echo "pair $k: a run gave no saturation figures"
      continue
    fi
    ratios+=("$(awk -v a="$d" -v b="$r" 'BEGIN { printf "%.3f", a / b }')")
    cpu_ratios+=("$(awk -v a="$dc" -v b="$rc" 'BEGIN { printf "%.3f", a / b }')")
    echo "pair $k saturation relay msgs_per_s=$r cpu_us_per_msg=$rc" \
      "doriradu msgs_per_s=$d cpu_us_per_msg=$dc ratio=${ratios[-1]} cpu_ratio=${cpu_ratios[-1]}"
  done
  ((${#ratios[@]} > 0)) || return 0
  median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
  echo "pairs ${#ratios[@]} saturation median ratio=$(median "${ratios[@]}")" \
    "median cpu_ratio=$(median "${cpu_ratios[@]}") better=higher/lower"
}

# Saturation of the running Doriradu on PORT with TRANSPORT by the generators, into FILE:
# with one, routeload's own line; with more, one line of their sums (messages per second
# added up, the server's CPU over their windows divided by all they delivered).
saturate() {
  local port=$1 transport=$2 file=$3 g per statuses=0
  if ((generators == 1)); then
    "$bench/routeload" --port "$port" --transport "$transport" --server-pid "$server" \
      --clients "$clients" --settle 6 "${passed[@]}" --scenario saturation > "$file" || true
    return 0
  fi
  per=$((clients / generators))
  local pids=()
  for ((g = 0; g < generators; g++)); do
    "$bench/routeload" --port "$port" --transport "$transport" --server-pid "$server" \
      --clients "$per" --first-user $((g * per + 1)) --seed $((g + 1)) --settle 6 \
      "${passed[@]}" --scenario saturation > "$file.$g" &
    pids+=($!)
  done
  for g in "${pids[@]}"; do wait "$g" || statuses=1; done
  ((statuses == 0)) || echo "routing-bench: a generator ended early"
  cat "$file".* | awk -v n="$generators" '
    /^saturation / {
      for (i = 2; i <= NF; i++) { split($i, kv, "="); v[kv[1]] += kv[2] }
      ++runs
    }
    END {
      if (runs != n || v["delivered"] == 0) exit
      printf "saturation generators=%d msgs_per_s=%.0f cpu_us_per_msg=%.2f\n", n,
        v["msgs_per_s"], v["server_cpu_s"] / n * 1e6 / v["delivered"]
    }' > "$file"
  rm -f "$file".*
}

# Saturation of the Doriradu, plain client port and encrypted one in turn, each on a fresh
# server; a line per pair, then the medians of the ratios TLS/plain.
run_tls_pairs() {
  local k n=$((pairs > 0 ? pairs : 1)) ratios=() cpu_ratios=()
  for ((k = 1; k <= n; k++)); do
    start_doriradu "$work/plain-$k" "$work/plain-$k.err"
    saturate "$client_port" plain "$work/pair-plain.txt"
    stop_doriradu "$work/plain-$k.err"
    start_doriradu "$work/tls-$k" "$work/tls-$k.err"
    saturate "$tls_port" tls "$work/pair-tls.txt"
    stop_doriradu "$work/tls-$k.err"
    local p t pc tc
    p=$(saturation_value "$work/pair-plain.txt" msgs_per_s)
    t=$(saturation_value "$work/pair-tls.txt" msgs_per_s)
    pc=$(saturation_value "$work/pair-plain.txt" cpu_us_per_msg)
    tc=$(saturation_value "$work/pair-tls.txt" cpu_us_per_msg)
    if [[ -z $p || -z $t || -z $pc || -z $tc ]]; then
      echo "tls pair $k: a run gave no saturation figures"
      continue
    fi
    ratios+=("$(awk -v a="$t" -v b="$p" 'BEGIN { printf "%.3f", a / b }')")
    cpu_ratios+=("$(awk -v a="$tc" -v b="$pc" 'BEGIN { printf "%.3f", a / b }')")
    echo "tls pair $k saturation plain msgs_per_s=$p cpu_us_per_msg=$pc" \
      "tls msgs_per_s=$t cpu_us_per_msg=$tc ratio=${ratios[-1]} cpu_ratio=${cpu_ratios[-1]}"
  done
  ((${#ratios[@]} > 0)) || return 0
  median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
  echo "tls pairs ${#ratios[@]} saturation median ratio=$(median "${ratios[@]}")" \
    "median cpu_ratio=$(median "${cpu_ratios[@]}") better=higher/lower"
}

# One line per figure that both servers measured: the Doriradu's value over the relay's.
print_ratios() {
  awk '
    function better(key) { return key ~ /_per_s$/ ? "higher" : "lower" }
    BEGIN {
      split("msgs_per_s receipts_per_s cpu_us_per_msg p50_ms p99_ms max_ms " \
            "first_copy_ms last_copy_ms", keys, " ")
    }
    FNR == NR {
      for (i = 2; i <= NF; i++) { split($i, kv, "="); relay[$1, kv[1]] = kv[2] }
      order[++lines] = $1
      next
    }
    { for (i = 2; i <= NF; i++) { split($i, kv, "="); dori[$1, kv[1]] = kv[2] } }
    END {
      for (l = 1; l <= lines; l++) {
        s = order[l]
        for (k = 1; k in keys; k++) {
          key = keys[k]
          if (!((s, key) in relay)) continue
          r = relay[s, key]
          line = sprintf("ratio %s %s relay=%s", s, key, r)
          if ((s, key) in dori && r + 0 != 0)
            line = line sprintf(" doriradu=%s ratio=%.3f", dori[s, key], dori[s, key] / r)
          else
            line = line " doriradu=n/a"
          print line " better=" better(key)
        }
      }
    }' "$1" "$2"
}

echo "routing-bench: self-test of the load generator"
"$bench/routeload" --self-test > "$work/self-test.txt" ||
  { cat "$work/self-test.txt"; echo "routing-bench: the self-test failed" >&2; exit 1; }

if [[ $scenario == queued ]]; then
  run_queued
  exit 0
fi

if [[ -n $tls ]]; then
  [[ -x $doriradu ]] || { echo "routing-bench: $doriradu is not built" >&2; exit 1; }
  echo "routing-bench: Doriradu, plain and TLS client port, $clients clients," \
    "$generators generator(s)"
  run_tls_pairs
  exit 0
fi

echo "routing-bench: relay, $clients clients"
start_relay
run_load relay "$port" "$relay" "$work/relay.txt" ||
  { echo "routing-bench: the run against the relay failed" >&2; exit 1; }
stop_server "$relay" relay
servers=()

if [[ ! -x $doriradu ]]; then
  echo "routing-bench: $doriradu is not built; relay figures only"
  exit 0
fi

echo "routing-bench: Doriradu, $clients clients"
start_doriradu "$work/doriradu" "$work/doriradu.err"
# The settle time lets the user-list broadcast that follows the logins pass first.
run_load doriradu "$client_port" "$server" "$work/doriradu.txt" --settle 6 ||
  echo "routing-bench: the run against the Doriradu ended early (status $?); figures so far:"
stop_doriradu "$work/doriradu.err"
[[ -n $scenario ]] || run_queued
print_ratios "$work/relay.txt" "$work/doriradu.txt"
[[ -n $scenario ]] || run_pairs
