#!/usr/bin/env bash
# A private PostgreSQL cluster for the database tests and benchmarks: made by
# initdb in a temporary folder, run by an unprivileged user, reachable on a
# unix socket in that folder and on a free port of 127.0.0.1, trust
# authentication for its own user "quarvex" and a database "results".
#
#   scripts/pgcluster.sh create      makes and starts a cluster, prints its folder
#   scripts/pgcluster.sh url DIR     prints postgresql://quarvex@127.0.0.1:PORT/results
#   scripts/pgcluster.sh stop DIR    stops it (its files stay)
#   scripts/pgcluster.sh start DIR   starts it again on the same port
#   scripts/pgcluster.sh remove DIR  stops it and removes the folder
set -euo pipefail

pg_bin() {
  local d
  for d in /usr/lib/postgresql/*/bin; do
    [ -x "$d/initdb" ] && { echo "$d"; return; }
  done
  command -v initdb >/dev/null && { dirname "$(command -v initdb)"; return; }
  echo "pgcluster: initdb not found (install postgresql)" >&2
  exit 1
}
BIN=$(pg_bin)

# PostgreSQL refuses to run as root: root hands the cluster to the user
# "postgres" of the Debian package, or to "nobody".
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    local user=postgres
    getent passwd postgres >/dev/null || user=nobody
    runuser -u "$user" -- "$@"
  else
    "$@"
  fi
}

owner_of() {
  if [ "$(id -u)" -eq 0 ]; then
    getent passwd postgres >/dev/null && echo postgres || echo nobody
  else
    id -un
  fi
}

start_on() { # DIR PORT
  as_owner "$BIN/pg_ctl" -D "$1/data" -l "$1/log" -w -t 30 \
    -o "-p $2 -k $1 -c listen_addresses=127.0.0.1 -c fsync=off" start >/dev/null
}

create() {
  local dir port
  dir=$(mktemp -d "${TMPDIR:-/tmp}/quarvex-pg.XXXXXX")
  chmod 0755 "$dir"
  [ "$(id -u)" -eq 0 ] && chown "$(owner_of)" "$dir"
  as_owner "$BIN/initdb" -D "$dir/data" -U quarvex --auth=trust -E UTF8 --locale=C.UTF-8 >/dev/null
  # a free port: the first one the server can bind
  for port in $(shuf -i 20000-60000 -n 40); do
    if start_on "$dir" "$port" 2>/dev/null; then
      echo "$port" >"$dir/port"
      as_owner "$BIN/createdb" -h "$dir" -p "$port" -U quarvex results
      echo "$dir"
      return
    fi
  done
  echo "pgcluster: no free port for the server (log: $dir/log)" >&2
  exit 1
}

cmd=${1:-}
case "$cmd" in
  create) create ;;
  url) echo "postgresql://quarvex@127.0.0.1:$(cat "$2/port")/results" ;;
  stop) as_owner "$BIN/pg_ctl" -D "$2/data" -m fast -w stop >/dev/null ;;
  start) start_on "$2" "$(cat "$2/port")" ;;
  remove)
    [ -f "$2/data/postmaster.pid" ] && as_owner "$BIN/pg_ctl" -D "$2/data" -m immediate -w stop >/dev/null || true
    rm -rf -- "$2" ;;
  *) echo "usage: $0 create | url DIR | stop DIR | start DIR | remove DIR" >&2; exit 2 ;;
esac
