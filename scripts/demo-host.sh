# Sourced by run-demo and take-screenshots: the demo site served by the fixture server, and a host
# folder laid out as a user has it. Expects $repo (the source tree) to be set.

# Windows ini files: CR LF line ends, values in code page 932.
write_ini() {
  local target=$1
  shift
  printf '%s\r\n' "$@" | iconv -f UTF-8 -t CP932 >"$target"
}

# serve_demo_site SERVER WORK: serves the demo site from WORK/site with the fixture server SERVER.
# Sets server_pid and root (http://127.0.0.1:<port>); the caller stops the server.
serve_demo_site() {
  local server=$1 work=$2
  local site=$work/site
  mkdir -p "$site"
  # The server first, because the list pages must name its port.
  "$server" --root "$site" >"$work/server.out" 2>"$work/server.err" &
  server_pid=$!
  local port=
  for _ in $(seq 100); do
    port=$(sed -n 's/^PORT \([0-9][0-9]*\).*/\1/p' "$work/server.out" | head -n 1)
    [[ -n $port ]] && break
    if ! kill -0 "$server_pid" 2>/dev/null; then
      break
    fi
    sleep 0.1
  done
  if [[ -z $port ]]; then
    echo "the fixture server did not start:" >&2
    cat "$work/server.err" >&2
    return 1
  fi
  root=http://127.0.0.1:$port

  # The pages are kept in UTF-8 so that they can be read and edited; the site serves code page 932.
  # The root is put in before the conversion: "@" can be the second byte of a double-byte character.
  local src rel dst
  while IFS= read -r -d '' src; do
    rel=${src#"$repo/demo/site/"}
    dst=$site/${rel%.utf8}
    mkdir -p "$(dirname "$dst")"
    sed "s|@ROOT@|$root|g" "$src" | iconv -f UTF-8 -t CP932 >"$dst"
  done < <(find "$repo/demo/site" -type f -name '*.utf8' -print0)
}

# make_demo_host HOST EXE [windows] [TRC_LINE...]: the host folder HOST for the site at $root, with a
# copy of EXE in HOST/plugin; "windows" names the data folder by its Wine drive path. TRC_LINEs are
# added to the plug-in ini.
make_demo_host() {
  local host=$1 exe=$2
  shift 2
  local windows=
  if [[ ${1:-} = windows ]]; then
    windows=1
    shift
  fi
  mkdir -p "$host/data" "$host/plugin" "$host/config" "$host/tmp"
  chmod 700 "$host/tmp"
  local data_dir=$host/data
  if [[ -n $windows ]]; then
    # The Windows program names the folder by its drive path; Wine's Z: is the root of this file system.
    data_dir=Z:${data_dir//\//\\}
  fi
  write_ini "$host/Quirvo.ini" \
    "[TSetup]" \
    "DataDir_Text=$data_dir" \
    "UseProxy_Checked=False" \
    "ProxyServer_Text=" \
    "ProxyPort_Text=" \
    "TimeOut_Text=10" \
    "CheckEdited_Checked=True"

  # Only the demo site's categories are ticked: 哲学・思想・心理, コンピュータ・電子工学, 料理・グルメ,
  # コミック and 小説 (items 0, 19, 22, 30 and 32 of the check list).
  local ticks=("[Setting]" "count=40") i
  for i in $(seq 0 39); do
    case $i in
      0 | 19 | 22 | 30 | 32) ticks+=("Checked$i=True") ;;
      *) ticks+=("Checked$i=False") ;;
    esac
  done
  write_ini "$host/trc.ini" "[Site]" "Root=$root" "" "${ticks[@]}" "$@"

  # A copy, not a symbolic link: the plug-in finds the host's files next to its own executable.
  cp "$exe" "$host/plugin/$(basename "$exe")"
}
