#!/usr/bin/env bash
# The cluster recipe on a real Slurm: a one-node cluster (munge, slurmctld, slurmd) started in a
# temporary folder on loopback, the 4-task array of examples/cluster/statements.sbatch over a
# SQLite source of 2,000 records, one task killed part way, its shard run again, and
# `scribix shards check` saying that every record has one whole document.
#   slurm_shards_test.sh SCRIBIX SOURCE_DIR
# Exits 77 (skipped) with the reason when Slurm cannot start here.
set -euo pipefail

scribix=$1
source_dir=$2
records=2000
tasks=4
killed=2  # the task killed part way

skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*"; tail -n 20 "$tmp"/*.log "$tmp"/logs/*.log 2>/dev/null; exit 1; }

[ "$(id -u)" -eq 0 ] || skip "Slurm's daemons need root here (as in CI); running as $(id -un)"
for program in munged slurmctld slurmd sbatch squeue sinfo scancel sqlite3 python3; do
  command -v "$program" >/dev/null || skip "$program is not installed (scripts/setup installs it)"
done

tmp=$(mktemp -d /tmp/scribpak-slurm-XXXXXX)
stop() {
  for pidfile in "$tmp"/slurmd.pid "$tmp"/slurmctld.pid "$tmp"/munged.pid; do
    [ -s "$pidfile" ] || continue
    pid=$(cat "$pidfile")
    kill "$pid" 2>/dev/null || continue
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
  done
  rm -rf "$tmp"
}
trap stop EXIT

logs() { tail -n 20 "$tmp"/*.log 2>/dev/null || true; }

# --- munge, with its own key and socket ---
head -c 1024 /dev/urandom >"$tmp/munge.key"
chmod 600 "$tmp/munge.key"
munged --force --key-file="$tmp/munge.key" --socket="$tmp/munge.sock" --pid-file="$tmp/munged.pid" \
  --log-file="$tmp/munged.log" --seed-file="$tmp/munge.seed" || { logs; skip "munged did not start"; }

# --- Slurm, on two free ports, listening on loopback only ---
read -r ctld_port slurmd_port < <(python3 -c '
import socket
socks = [socket.socket() for _ in range(2)]
for s in socks: s.bind(("127.0.0.1", 0))
print(*[s.getsockname()[1] for s in socks])')
host=$(hostname -s)
mkdir -p "$tmp/state" "$tmp/spool" "$tmp/out" "$tmp/logs"
export SLURM_CONF="$tmp/slurm.conf"
cat >"$SLURM_CONF" <<EOF
ClusterName=scribpak
SlurmctldHost=$host(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
SlurmUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$tmp/munge.sock
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SchedulerType=sched/builtin
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
JobAcctGatherType=jobacct_gather/none
MpiDefault=none
ReturnToService=2
CommunicationParameters=NoCtldInAddrAny,NoInAddrAny
KillWait=2
StateSaveLocation=$tmp/state
SlurmdSpoolDir=$tmp/spool
SlurmctldPidFile=$tmp/slurmctld.pid
SlurmdPidFile=$tmp/slurmd.pid
SlurmctldLogFile=$tmp/slurmctld.log
SlurmdLogFile=$tmp/slurmd.log
# The node as configured, whatever this machine has: a 2-core CI machine still runs 4 tasks.
SlurmdParameters=config_overrides
NodeName=$host NodeAddr=127.0.0.1 CPUs=$tasks RealMemory=4096 State=UNKNOWN
PartitionName=test Nodes=$host Default=YES MaxTime=INFINITE State=UP
EOF
slurmctld -f "$SLURM_CONF" || { logs; skip "slurmctld did not start"; }
slurmd -f "$SLURM_CONF" || { logs; skip "slurmd did not start"; }
for _ in $(seq 100); do
  [ "$(sinfo -h -o %t 2>/dev/null)" = idle ] && break
  sleep 0.2
done
[ "$(sinfo -h -o %t 2>/dev/null)" = idle ] || { logs; skip "the Slurm node did not come up"; }

# --- the source: 2,000 customers, with the columns of the example's statement template ---
sqlite3 "$tmp/customers.db" "create table customers as
  with recursive n(i) as (select 1 union all select i + 1 from n where i < $records)
  select i as id, 'customer ' || (i % 97) as customer, 'city ' || (i % 13) as city,
         i * 3 as balance from n;"

exports="ALL,SCRIBIX=$scribix,TEMPLATE=$source_dir/examples/cluster/statement.docx,SOURCE=$tmp/customers.db,OUT=$tmp/out"
submit() {  # submit MORE-EXPORTS SBATCH-ARGS...: the job id
  sbatch --parsable --output="$tmp/logs/%A_%a.log" --export="$exports$1" "${@:2}" \
    "$source_dir/examples/cluster/statements.sbatch"
}
wait_for() {  # wait_for JOB: until nothing of it is queued or running
  for _ in $(seq 600); do
    [ -z "$(squeue -h -j "$1" 2>/dev/null)" ] && return 0
    sleep 0.2
  done
  fail "job $1 did not end: $(squeue -j "$1")"
}
done_lines() {  # done_lines MANIFEST: how many documents it lists as made
  local n
  n=$(grep -c '"status":"done"' "$1" 2>/dev/null) || true
  echo "${n:-0}"
}

job=$(submit "" --array=0-$((tasks - 1)))
manifest="$tmp/out/manifests/shard-$killed-of-$tasks.jsonl"
for _ in $(seq 1500); do
  [ "$(done_lines "$manifest")" -ge 1 ] && break
  sleep 0.02
done
[ "$(done_lines "$manifest")" -ge 1 ] || fail "task $killed made no document"
scancel --signal=KILL --full "${job}_$killed"
wait_for "$job"
made=$(done_lines "$manifest")
echo "task $killed of job $job was killed after $made of $((records / tasks)) documents"
[ "$made" -ge 1 ] && [ "$made" -lt $((records / tasks)) ] || fail "the task was not killed part way ($made documents)"

set +e
check=$("$scribix" shards check "$tmp/out")
status=$?
set -e
echo "$check"
[ $status -eq 1 ] || fail "shards check said $status, not 1, with a task killed"
grep -q "run again: --shard $killed/$tasks\$" <<<"$check" || fail "shards check did not name shard $killed/$tasks"

rerun=$(submit ",SHARD=$killed/$tasks")
wait_for "$rerun"
"$scribix" shards check "$tmp/out" || fail "the shard run again did not make the run whole"
documents=$(find "$tmp/out" -maxdepth 1 -name '*.docx' | wc -l)
[ "$documents" -eq $records ] || fail "$documents documents in the folder, not one for each of $records records"
echo "PASSED"
