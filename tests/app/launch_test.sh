#!/usr/bin/env bash
# Starts the application on a virtual X display of its own with a record file as its argument,
# waits for the window that names that record, then asks it to quit (SIGTERM, as a desktop
# session does at log-out) and expects a clean end: exit status 0 and the workspace written with
# the record in it. Home and XDG folders point into a temporary folder.
# Exit 77 (skipped) when the record or the X tools are absent.
set -euo pipefail

binary=$1
record=$2
if [ ! -f "$record" ]; then
  echo "launch test: $record is absent; skipped"
  exit 77
fi
for tool in xvfb-run xwininfo; do
  if ! command -v "$tool" >/dev/null; then
    echo "launch test: $tool is not installed; skipped"
    exit 77
  fi
done

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/home/.config" "$root/home/.local/share" "$root/home/.cache" "$root/home/.local/state" "$root/runtime"
chmod 700 "$root/runtime"
export HOME=$root/home
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
export XDG_STATE_HOME=$HOME/.local/state XDG_RUNTIME_DIR=$root/runtime
unset XDG_DOWNLOAD_DIR
# The real X platform, and no session bus to reach anything on the machine.
export QT_QPA_PLATFORM=xcb
export DBUS_SESSION_BUS_ADDRESS=unix:path=$root/no-bus
unset DBUS_SESSION_BUS_PID

# The title's dash is UTF-8: xwininfo prints it only under a UTF-8 locale, whatever the machine's
# (C.UTF-8 comes with every glibc). The application itself keeps the machine's settings.
export RYTHMORA_BINARY=$binary RYTHMORA_RECORD=$record RYTHMORA_TITLE="$(basename "$record") — Rythmora"
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  set -u
  "$RYTHMORA_BINARY" "$RYTHMORA_RECORD" >"$HOME/app.log" 2>&1 &
  pid=$!
  shown=no
  for _ in $(seq 1 300); do
    if LC_ALL=C.UTF-8 xwininfo -root -tree 2>/dev/null | grep -qF "\"$RYTHMORA_TITLE\""; then shown=yes; break; fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
  done
  if [ "$shown" != yes ]; then
    echo "launch test: no window titled \"$RYTHMORA_TITLE\"; windows:"
    LC_ALL=C.UTF-8 xwininfo -root -tree | grep -E "^\s+0x" | head -20
    kill -KILL "$pid" 2>/dev/null
    cat "$HOME/app.log"
    exit 1
  fi
  kill -TERM "$pid"
  status=0
  wait "$pid" || status=$?
  if [ "$status" -ne 0 ]; then
    echo "launch test: the application ended with status $status"
    cat "$HOME/app.log"
    exit 1
  fi
'

workspace=$XDG_DATA_HOME/Rythmora/opened_records.json
if ! grep -qF "$(basename "$record")" "$workspace" 2>/dev/null; then
  echo "launch test: the workspace file does not hold the record:"
  cat "$workspace" 2>/dev/null || echo "(no $workspace)"
  exit 1
fi
echo "launch test: \"$RYTHMORA_TITLE\" shown, clean exit, workspace written"
