#!/usr/bin/env bash
# A throwaway PostgreSQL server for the tests: `test-server.sh start STATE` initialises a cluster in a
# private temporary folder, listens on a Unix socket there only (no TCP port), lets local connections
# in without a password (trust, reachable only through that folder) and writes the server URL to
# STATE; `test-server.sh stop STATE` stops it and removes the folder. PostgreSQL refuses to run as
# root, so under root the server runs as the unprivileged user nobody.
set -euo pipefail
action=${1:?start or stop}
state=${2:?state file}

find_bin() {
  local dir
  for dir in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V -r); do
    if [ -x "$dir/initdb" ] && [ -x "$dir/pg_ctl" ]; then echo "$dir"; return 0; fi
  done
  if command -v initdb >/dev/null && command -v pg_ctl >/dev/null; then dirname "$(command -v initdb)"; return 0; fi
  echo "test-server.sh: PostgreSQL's initdb/pg_ctl not found (Debian package postgresql)" >&2
  return 1
}

as_server_user=()
if [ "$(id -u)" -eq 0 ]; then as_server_user=(runuser -u nobody --); fi

stop_server() {
  [ -f "$state" ] || return 0
  local folder
  folder=$(sed -n 's/^folder=//p' "$state")
  if [ -n "$folder" ] && [ -d "$folder/data" ]; then
    "${as_server_user[@]}" "$(find_bin)/pg_ctl" -D "$folder/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  case "$folder" in /tmp/quorin-pg.*) rm -rf -- "$folder" ;; esac
  rm -f -- "$state"
}

case "$action" in
  start)
    stop_server
    bin=$(find_bin)
    folder=$(mktemp -d /tmp/quorin-pg.XXXXXX)
    if [ "$(id -u)" -eq 0 ]; then chown nobody "$folder"; fi
    "${as_server_user[@]}" "$bin/initdb" -D "$folder/data" -U quorin -A trust -E UTF8 --locale=C --no-sync >"$folder/initdb.log" 2>&1 \
      || { cat "$folder/initdb.log" >&2; rm -rf -- "$folder"; exit 1; }
    # Throwaway data: no flushing to disk, and a socket in the private folder only. (Commits stay
    # synchronous: an asynchronous commit keeps VACUUM from marking fresh pages all-visible.)
    cat >>"$folder/data/postgresql.conf" <<CONF
listen_addresses = ''
unix_socket_directories = '$folder'
fsync = off
full_page_writes = off
max_connections = 200
CONF
    # A benchmark sizes the server's buffer cache as a site would for its data (say 1GB); the tests
    # keep the default.
    if [ -n "${QUORIN_TEST_SERVER_BUFFERS:-}" ]; then
      if ! [[ "$QUORIN_TEST_SERVER_BUFFERS" =~ ^[0-9]+(kB|MB|GB)$ ]]; then
        echo "test-server.sh: QUORIN_TEST_SERVER_BUFFERS must look like 1GB or 512MB" >&2
        rm -rf -- "$folder"
        exit 1
      fi
      echo "shared_buffers = '$QUORIN_TEST_SERVER_BUFFERS'" >>"$folder/data/postgresql.conf"
    fi
    if ! "${as_server_user[@]}" "$bin/pg_ctl" -D "$folder/data" -l "$folder/server.log" -w -t 60 start >/dev/null; then
      cat "$folder/server.log" >&2 || true
      rm -rf -- "$folder"
      exit 1
    fi
    mkdir -p "$(dirname "$state")"
    printf 'url=postgresql://quorin@/postgres?host=%s\nfolder=%s\n' "$folder" "$folder" >"$state"
    echo "test server at $folder"
    ;;
  stop)
    stop_server
    ;;
  *)
    echo "usage: test-server.sh start|stop STATE" >&2
    exit 2
    ;;
esac
