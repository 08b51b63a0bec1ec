#!/usr/bin/env bash
# The play statistics on the player's path: the atelier played to its clear
# in the game window (`kestrova play --script`, every tap a mouse event on
# the window's own queue; an offscreen window without a display) against a
# local stand-in for the stats service sends one play count, one clear count
# and one count for each badge, each request as the service expects; a
# second play on the same save sends nothing.
# usage: stats_window_test.sh KESTROVA CONTENT PACKAGES WORKDIR SUPPORTDIR
set -euo pipefail
kestrova="$1" content="$2" packages="$3" work="$4" support="$5"
rm -rf "$work"
mkdir -p "$work"
server_pid=""
stop_server() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  server_pid=""
}
trap stop_server EXIT
fail() { echo "$*" >&2; exit 1; }
export SDL_AUDIODRIVER=dummy

rm -f "$work/port"
touch "$work/requests"
python3 "$support/stats_server.py" "$work/port" "$work/requests" &
server_pid=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.1; done
[ -s "$work/port" ] || fail "the stand-in stats service did not start"
port=$(cat "$work/port")

code="WindowPath0123456789AbCdEf012345"
password="WindowPassw0rdKnownToThisTest003"
cat > "$work/settings.json" <<JSON
{"stats": {"rootUrl": "http://127.0.0.1:$port/stats/", "requestCode": "$code", "password": "$password"}}
JSON
# The last uploads of the clear may still be on their way at the script's end.
printf 'wait 3\n' > "$work/linger.walk"

play() {  # play NAME
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$kestrova" play --content "$content" --packages "$packages" \
    --save "$work/save" --device-language English --settings "$work/settings.json" --network on \
    --scene K01_Atelier --script "$content/walkthroughs/K01_Atelier.walk" --script "$work/linger.walk" \
    > "$work/$1.out" 2> "$work/$1.err" || { grep -v '^\[info\]' "$work/$1.err" | tail -20 >&2; fail "the $1 play failed"; }
  grep -q '^played .*linger.walk in the window' "$work/$1.out" || fail "the $1 play did not run in the window"
}

play first
python3 - "$work/requests" "$code" "$password" <<'PY'
import base64, json, sys
file, code, password = sys.argv[1:]
got = [json.loads(line) for line in open(file, encoding="utf-8") if line.strip()]
want = sorted("/stats/" + s for s in ["send_play_count.php", "send_clear_count.php", "send_gold_badge_count.php",
                                       "send_silver_badge_count.php", "send_bronze_badge_count.php"])
if sorted(r["path"] for r in got) != want:
    sys.exit(f"{file}: received {sorted(r['path'] for r in got)}, expected {want}")
auth = "Basic " + base64.b64encode(("tolvane:" + password).encode("latin-1")).decode()
for r in got:
    expected = {"method": "POST", "authorization": auth, "contentType": "application/x-www-form-urlencoded",
                "body": f"request_code={code}&stage_id=K01_Atelier"}
    for key, value in expected.items():
        if r[key] != value:
            sys.exit(f"{file}: {r['path']}: {key} is {r[key]!r}, expected {value!r}")
PY
cp "$work/requests" "$work/first.requests"
play second
cmp -s "$work/requests" "$work/first.requests" || fail "a second play in the window sent counts again"
if grep -rl -F "$password" "$work"/*.out "$work"/*.err "$work/save"; then fail "the password was written above"; fi
echo "stats in the window passed"
