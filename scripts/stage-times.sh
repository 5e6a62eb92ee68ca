# Sourced by the test script: names the stages of a long run and prints the wall time of each at the
# end (print_stage_times, from an exit trap, so a failed run says where its time went too).
#   stage "name"    ends the stage before, starts this one and prints its name
#   end_stages      ends the last stage
_stage_names=()
_stage_seconds=()
_stage_current=""
_stage_started=0

stage() {
  end_stages
  _stage_current="$1"
  _stage_started=$SECONDS
  echo "== $1"
}

end_stages() {
  [ -n "$_stage_current" ] || return 0
  _stage_names+=("$_stage_current")
  _stage_seconds+=($((SECONDS - _stage_started)))
  _stage_current=""
}

print_stage_times() {
  local unfinished="$_stage_current" i total=0
  end_stages
  echo "== stage times (wall)"
  for i in "${!_stage_names[@]}"; do
    printf '  %-42s %3d:%02d%s\n' "${_stage_names[$i]}" $((_stage_seconds[i] / 60)) $((_stage_seconds[i] % 60)) \
      "$([ "${_stage_names[$i]}" = "$unfinished" ] && echo '  (failed or stopped here)')"
    total=$((total + _stage_seconds[i]))
  done
  printf '  %-42s %3d:%02d\n' "total" $((total / 60)) $((total % 60))
}
