# Sourced by the program tests after lib.sh: the program's windows on the X display, found and
# captured as a user sees them.
#   shown_window <title> <seconds> [<size>]   the id of the program's visible window with this title
#   must_be_shown <variable> <title> <what> [<size>], must_be_hidden <title> <what>
#   size_of <id> (WIDTHxHEIGHT), geometry <id> (eval it: X Y WIDTH HEIGHT), park_pointer
#   capture <name> <id> [<earlier capture>]   the window alone, raised, into $shots/<name>.png
#   capture_moving <name> <id> [<earlier capture>]   the same for a page that never holds still
#   one_colour <png>, same_picture <png> <png>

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
