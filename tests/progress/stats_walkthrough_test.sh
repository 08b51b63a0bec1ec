#!/usr/bin/env bash
# The play statistics through the kestrova executable, against a local stand-in
# for the stats service: the atelier played to its clear sends one play count,
# one clear count and one count for each badge, each request exactly as the
# service expects; a second play sends nothing; offline nothing is sent; the
# same over HTTPS with a certificate made here and trusted through
# stats.caFile (and refused without it); a broken settings file is reported by
# file and key and turns the statistics off. No run writes the password
# anywhere: every output and save file is searched for it.
# usage: stats_walkthrough_test.sh KESTROVA CONTENT PACKAGES WORKDIR SUPPORTDIR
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

# start_server NAME [server args...]: the port in $port, requests in $work/NAME.requests
start_server() {
  local name="$1"; shift
  rm -f "$work/$name.port"
  touch "$work/$name.requests"
  python3 "$support/stats_server.py" "$work/$name.port" "$work/$name.requests" "$@" &
  server_pid=$!
  for _ in $(seq 100); do [ -s "$work/$name.port" ] && break; sleep 0.1; done
  [ -s "$work/$name.port" ] || fail "the stand-in stats service did not start"
  port=$(cat "$work/$name.port")
}

code="AbCdEf0123456789GhIjKl9876543210"
env_password="EnvPassw0rdKnownToThisTest000001"
file_password="FilePassw0rdThatMustNotWin000002"
printf 'wait 3\n' > "$work/linger.walk"
printf 'new-game\nwait 3\n' > "$work/start.walk"

settings() {  # settings FILE ROOT [CAFILE]
  local ca=""
  [ $# -ge 3 ] && ca=", \"caFile\": \"$3\""
  cat > "$1" <<JSON
{"stats": {"rootUrl": "$2", "requestCode": "$code", "password": "$file_password"$ca},
 "store": {"urlJapanese": "https://store.example/app?hl=ja", "urlEnglish": "https://store.example/app?hl=en"},
 "contact": {"mailAddress": "support@example.com"}, "links": {"twitter": "https://social.example/kestrova"},
 "ads": {"rewardedUnitId": "unit-placeholder"}}
JSON
}
run() {  # run NAME SAVE SETTINGS NETWORK SCRIPT...
  local name="$1" save="$2" file="$3" network="$4"; shift 4
  local scripts=()
  for s in "$@"; do scripts+=(--script "$s"); done
  KESTROVA_STATS_PASSWORD="$env_password" "$kestrova" -v run --content "$content" --packages "$packages" \
    --save "$work/$save" --device-language English --settings "$file" --network "$network" \
    --scene K01_Atelier "${scripts[@]}" > "$work/$name.out" 2> "$work/$name.err" || {
    grep -v '^\[info\]' "$work/$name.err" | tail -20 >&2; fail "the $name run failed"; }
}
expect_requests() {  # expect_requests FILE SCRIPT... (each once, in any order, nothing else)
  local file="$1"; shift
  python3 - "$file" "$code" "$env_password" "$@" <<'PY'
import base64, json, sys
file, code, password, *scripts = sys.argv[1:]
got = [json.loads(line) for line in open(file, encoding="utf-8") if line.strip()]
paths = sorted(r["path"] for r in got)
want = sorted("/stats/" + s for s in scripts)
if paths != want:
    sys.exit(f"{file}: received {paths}, expected {want}")
auth = "Basic " + base64.b64encode(("tolvane:" + password).encode("latin-1")).decode()
for r in got:
    expected = {"method": "POST", "authorization": auth, "contentType": "application/x-www-form-urlencoded",
                "body": f"request_code={code}&stage_id=K01_Atelier"}
    for key, value in expected.items():
        if r[key] != value:
            sys.exit(f"{file}: {r['path']}: {key} is {r[key]!r}, expected {value!r}")
PY
}

all_five="send_play_count.php send_clear_count.php send_gold_badge_count.php send_silver_badge_count.php send_bronze_badge_count.php"

# ---- over http on loopback: a first clear, then a second play ----
start_server plain
settings "$work/plain.json" "http://127.0.0.1:$port/stats/"
run first save "$work/plain.json" on "$content/walkthroughs/K01_Atelier.walk" "$work/linger.walk"
# shellcheck disable=SC2086
expect_requests "$work/plain.requests" $all_five
cp "$work/plain.requests" "$work/plain-first.requests"
run second save "$work/plain.json" on "$content/walkthroughs/K01_Atelier.walk" "$work/linger.walk"
cmp -s "$work/plain.requests" "$work/plain-first.requests" || fail "a second play sent counts again"

# ---- offline: nothing is sent ----
run offline offline "$work/plain.json" off "$content/walkthroughs/K01_Atelier.walk" "$work/linger.walk"
cmp -s "$work/plain.requests" "$work/plain-first.requests" || fail "an offline play sent counts"

# ---- a refusing service: the flag stays unset, so the next start sends again ----
stop_server
start_server refusing --status /stats/send_play_count.php=500
settings "$work/refusing.json" "http://127.0.0.1:$port/stats/"
run refused1 refused "$work/refusing.json" on "$work/start.walk"
run refused2 refused "$work/refusing.json" on "$work/start.walk"
expect_requests "$work/refusing.requests" send_play_count.php send_play_count.php
stop_server

# ---- over https with a certificate made here ----
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=127.0.0.1" -addext "subjectAltName=IP:127.0.0.1" \
  -keyout "$work/key.pem" -out "$work/cert.pem" 2> /dev/null
start_server tls --tls "$work/cert.pem" "$work/key.pem"
settings "$work/untrusted.json" "https://127.0.0.1:$port/stats/"
run untrusted untrusted "$work/untrusted.json" on "$work/start.walk"
[ ! -s "$work/tls.requests" ] || fail "a request went to a server whose certificate is not trusted"
settings "$work/tls.json" "https://127.0.0.1:$port/stats/" "$work/cert.pem"
run tls tls "$work/tls.json" on "$work/start.walk"
expect_requests "$work/tls.requests" send_play_count.php
stop_server

# ---- broken settings: named by file and key, the statistics off ----
printf '{"stats": {"rootUrl": "http://127.0.0.1:9/", "password": 5}}' > "$work/typed.json"
run typed typed "$work/typed.json" on "$work/start.walk"
grep -q "settings: $work/typed.json: stats.password: must be a string (statistics are off)" "$work/typed.err" || \
  fail "a wrongly typed key was not reported by file and key"
printf '{"stats": ' > "$work/broken.json"
run broken broken "$work/broken.json" on "$work/start.walk"
grep -q "settings: $work/broken.json: not valid JSON" "$work/broken.err" || fail "invalid JSON was not reported"
printf '{"stats": {"rootUrl": "http://stats.example/", "password": "%s"}}' "$file_password" > "$work/remote.json"
run remote remote "$work/remote.json" on "$work/start.walk"
grep -q "stats.rootUrl: must be https" "$work/remote.err" || fail "plain http to another host was accepted"

# ---- no secret anywhere ----
for secret in "$env_password" "$file_password" "$(printf 'tolvane:%s' "$env_password" | base64 -w0)"; do
  if grep -rl --exclude='*.json' --exclude='*.requests' -F "$secret" "$work"; then
    fail "a secret was written to the file(s) above"
  fi
done
echo "stats walkthroughs passed"
