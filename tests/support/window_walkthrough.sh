# Shell helpers for the tests that play a walkthrough in the game window;
# sourced, not run. They read $kestrova, $content, $packages and $work.

# fail LOG MESSAGE: shows the log's problems (all but its info lines) and the
# message, and ends the test.
fail() { grep -v '^\[info\]' "$1" >&2 || true; echo "$2" >&2; exit 1; }

# play_in_window STEM SAVE SCENE NETWORK WALK WHAT: plays the bundled
# walkthrough WALK on SCENE in an offscreen window (every tap a mouse event
# on the window's own queue), saving into SAVE, with its output in
# $work/STEM.out and its log in $work/STEM.log. A failed play, or one that
# did not run in the offscreen window, ends the test naming WHAT. Leaves the
# last state print in $last.
play_in_window() {
  local stem="$1" save="$2" scene="$3" network="$4" walk="$5" what="$6"
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$kestrova" play --content "$content" --packages "$packages" \
    --save "$save" --device-language English --scene "$scene" --network "$network" \
    --script "$content/walkthroughs/$walk" > "$work/$stem.out" 2> "$work/$stem.log" ||
    fail "$work/$stem.log" "$what failed in the window"
  grep -q "^played .*$walk in the window on offscreen" "$work/$stem.out" || {
    echo "$what did not play in the offscreen window" >&2; exit 1; }
  last="$(grep '^{' "$work/$stem.out" | tail -n 1)"
}

# reopen SAVE SCENE: a new headless process opens the save folder on SCENE
# and prints its state into $work/after.json, as a later start would see it.
reopen() {
  "$kestrova" run --content "$content" --packages "$packages" --save "$1" --scene "$2" \
    --device-language English --seconds 0.5 > "$work/after.json" 2> "$work/after.log" ||
    fail "$work/after.log" "the save folder did not open again"
}
