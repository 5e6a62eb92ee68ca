# Sourced by the program tests after lib.sh: the program's windows on the X display, found and
# captured as a user sees them.
#   shown_window <title> <seconds> [<size>]   the id of the program's visible window with this title
#   must_be_shown <variable> <title> <what> [<size>], must_be_hidden <title> <what>
#   size_of <id> (WIDTHxHEIGHT), geometry <id> (eval it: X Y WIDTH HEIGHT), park_pointer
#   capture <name> <id> [<earlier capture>]   the window alone, raised, into $shots/<name>.png
#   capture_moving <name> <id> [<earlier capture>]   the same for a page that never holds still
#   one_colour <png>, same_picture <png> <png>, painted <picture>
#   watch_start_up <title> <folder> [<log line>]   pictures of a starting window every 50 ms; sets
#                                $first_paint and $home_drawn (ms since $started, in nanoseconds)

# The id of the program's visible window with this title, waiting up to <seconds> (0: one look);
# nothing when there is none. The cards have no title: their size tells them apart.
shown_window() {   # shown_window <title> <seconds> [<size as WIDTHxHEIGHT, a regular expression>]
  local _ id
  for _ in $(seq 0 $(( $2 * 10 ))); do
    for id in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
      [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$1" ] || continue
      [ -z "${3:-}" ] || size_of "$id" | grep -qxE "$3" || continue
      echo "$id"
      return 0
    done
    sleep 0.1
  done
}
size_of() { xdotool getwindowgeometry "$1" | sed -n 's/.*Geometry: //p'; }
must_be_shown() {   # must_be_shown <variable> <title> <what> [<size>]: the id into the variable
  local id
  id="$(shown_window "$2" 10 "${4:-}")"
  [ -n "$id" ] || fail "$3 is not shown"
  printf -v "$1" '%s' "$id"
}
must_be_hidden() {   # must_be_hidden <title> <what>
  [ -z "$(shown_window "$1" 0)" ] || fail "$2 is shown"
}
# A keyboard user's pointer rests out of the way: over a page it hovers rows and brings up their
# tooltips. The display puts it back in the middle whenever its last client leaves, so each run of
# the program parks it again once the program is connected.
park_pointer() {
  xdotool mousemove 0 0
  [ "$(xdotool getmouselocation | cut -d' ' -f1-2)" = "x:0 y:0" ] || fail "the pointer did not move to the corner"
}
geometry() { xdotool getwindowgeometry --shell "$1"; }   # sets X Y WIDTH HEIGHT when eval'd
one_colour() { [ "$(convert "$1" -format '%k' info:)" -le 1 ]; }

# Raises the window and captures it alone once the picture holds still (a raised window repaints
# what other windows covered), shows more than one colour (a page not painted yet is one colour)
# and, when given, differs from an earlier capture in more than 1 % of its pixels (another page);
# fails when it never does. A page that never holds still (an endless animation) is captured moving:
# its second picture that passes the other tests.
capture() { _capture still "$@"; }
capture_moving() { _capture moving "$@"; }
_capture() {   # _capture still|moving <name> <window id> [<earlier capture that this one must differ from>]
  local mode="$1" _ previous="$home/previous.png"
  shift
  last_screenshot="$shots/$1.png"
  rm -f "$previous"
  xdotool windowraise "$2" 2>/dev/null || true
  for _ in $(seq 1 50); do
    sleep 0.1
    import -window "$2" "$last_screenshot" 2>/dev/null || continue
    if [ -f "$previous" ] && { [ "$mode" = moving ] || same_picture "$previous" "$last_screenshot"; } &&
       ! one_colour "$last_screenshot" && { [ -z "${3:-}" ] || ! same_picture "$3" "$last_screenshot"; }; then
      return 0
    fi
    cp "$last_screenshot" "$previous"
  done
  local never="of one colour"
  [ "$mode" = still ] && never+=", never still"
  fail "the capture $1 is $never${3:+, or the same as $(basename "$3")}"
}
same_picture() {   # fewer than 1 % of the pixels differ
  local differing
  differing="$(compare -metric AE "$1" "$2" null: 2>&1 || true)"
  [ "${differing%%.*}" -lt "$(( $(convert "$2" -format '%[fx:w*h]' info:) / 100 ))" ] 2>/dev/null
}
# A window's picture shows its page: more than one pixel apart from its commonest colour. A window
# held until its page has drawn shows one pixel of itself; one not painted yet shows one colour.
painted() {   # painted <picture>
  convert "$1" -format %c histogram:info:- |
    awk '{ n = $1 + 0; total += n; if (n > most) most = n } END { exit !(total - most > 1) }'
}

# Pictures the program's window with this title every 50 ms (as often as the machine allows) from
# the moment it is mapped until it has held still for 1.5 s and, when given, the debug log holds
# the line. The figures are as the screen showed them: first paint is the first picture that shows
# the page, home drawn the first one equal to the picture the window held still on.
watch_start_up() {   # watch_start_up <title> <folder for the pictures> [<log line>]
  local title="$1" frames="$2" line="${3:-}" now window="" count=0 still_since="" last="" n ms
  mkdir -p "$frames" && : >"$frames/times"
  while :; do
    now=$(date +%s%N)
    (( (now - started) / 1000000 < 30000 )) || fail "the window \"$title\" did not hold still within 30 s"
    kill -0 "$pid" 2>/dev/null || fail "the program ended early"
    [ -n "$window" ] || window="$(xdotool search --onlyvisible --pid "$pid" --name "^$title\$" 2>/dev/null | head -n 1)" || true
    if [ -n "$window" ] && import -window "$window" "$frames/$count.ppm" 2>/dev/null; then
      echo "$count $(( (now - started) / 1000000 ))" >>"$frames/times"
      if [ -n "$last" ] && cmp -s "$frames/$last.ppm" "$frames/$count.ppm"; then
        [ -n "$still_since" ] || still_since=$now
      else
        still_since=""
      fi
      last=$count count=$((count + 1))
      if [ -n "$still_since" ] && (( (now - still_since) / 1000000 >= 1500 )) &&
         { [ -z "$line" ] || grep -qF "$line" "$log" 2>/dev/null; }; then
        break
      fi
    fi
    sleep 0.05
  done
  first_paint="" home_drawn=""
  while read -r n ms; do
    painted "$frames/$n.ppm" && { first_paint=$ms; break; }
  done <"$frames/times"
  # Back from the last picture while the pictures are the same as it.
  while read -r n ms; do
    same_picture "$frames/$last.ppm" "$frames/$n.ppm" || break
    home_drawn=$ms
  done < <(tac "$frames/times")
  [ -n "$first_paint" ] || fail "the window \"$title\" never showed its page"
}
