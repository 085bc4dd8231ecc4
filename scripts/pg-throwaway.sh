#!/usr/bin/env bash
# Starts or stops a throwaway PostgreSQL cluster on loopback for the tests.
#   eval "$(scripts/pg-throwaway.sh start)"   -> exports TORVANE_TEST_PG and TORVANE_PG_DIR
#   scripts/pg-throwaway.sh stop "$TORVANE_PG_DIR"
#   scripts/pg-throwaway.sh connections "$TORVANE_PG_DIR" N   -> restarts it allowing N connections
# TORVANE_PG_MAX_CONNECTIONS (default 600) sets how many connections the cluster allows: a load
# run of N waiters needs about N + 10.
set -euo pipefail
PGBIN=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
as_pg() { if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }
case "${1:-}" in
  start)
    [ -x "$PGBIN/initdb" ] || { echo "echo 'PostgreSQL server binaries not found' >&2"; exit 0; }
    dir=$(mktemp -d /tmp/torvane-pg.XXXXXX)
    [ "$(id -u)" -eq 0 ] && chown postgres:postgres "$dir"
    port=${TORVANE_PG_PORT:-}
    if [ -z "$port" ]; then
      port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])' 2>/dev/null || echo 55432)
    fi
    conns=${TORVANE_PG_MAX_CONNECTIONS:-600}
    as_pg "$PGBIN/initdb" -D "$dir/data" -A trust -U postgres -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1
    as_pg "$PGBIN/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 \
      -o "-c listen_addresses=127.0.0.1 -p $port -k $dir -c fsync=off -c max_connections=$conns" start >/dev/null
    echo "export TORVANE_PG_DIR='$dir'"
    echo "export TORVANE_TEST_PG='host=127.0.0.1 port=$port dbname=postgres user=postgres'"
    ;;
  connections)
    dir=${2:?folder}
    want=${3:?count}
    case "$want" in ''|*[!0-9]*) echo "connections: a number is needed" >&2; exit 2 ;; esac
    # A restart takes the options of the running server again, with the new limit.
    sed -i "s/max_connections=[0-9]*/max_connections=$want/" "$dir/data/postmaster.opts"
    as_pg "$PGBIN/pg_ctl" -D "$dir/data" -l "$dir/server.log" -m fast -w -t 30 restart >/dev/null
    ;;
  stop)
    dir=${2:?folder}
    as_pg "$PGBIN/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
    rm -rf "$dir"
    ;;
  *) echo "usage: $0 start | stop DIR | connections DIR N" >&2; exit 2 ;;
esac
