#!/usr/bin/env bash
# Durability of stored progress: the game is killed (SIGKILL) inside each save of three bot
# levels, before and after the file's rename (EGG_PREFS_KILL_AT), and then at random moments
# of a bot run, RANDOM_TRIALS times (default 200). After every kill the file must be whole
# (or not yet written), hold exactly the progress of the last save that finished, never a
# level or a balance lower than before, and a resumed run must credit the next level once.
# Usage: durability.sh path/to/egg-boutique [RANDOM_TRIALS]
set -euo pipefail
app=$1
trials=${2:-200}
work=$(mktemp -d "${TMPDIR:-/tmp}/egg-durability.XXXXXX")
trap 'rm -rf "$work"' EXIT
findings=0
finding() {
  echo "durability: FINDING: $*" >&2
  findings=$((findings + 1))
}

# "LEVEL COINS" of a preferences file, "missing" when there is none, "corrupt" when it is not
# a whole file of the store's format.
state_of() {
  local file=$1
  [[ -e $file ]] || { echo missing; return; }
  local level=1 coins=0 first=1 ended=0 line
  while IFS= read -r line || { [[ -n $line ]] && echo "corrupt" && return; }; do
    if ((first)); then
      [[ $line == "egg-boutique-preferences 1" ]] || { echo corrupt; return; }
      first=0
      continue
    fi
    ((ended)) && { echo corrupt; return; }
    case $line in
      end) ended=1 ;;
      levelSaveId=*) level=${line#levelSaveId=} ;;
      coinSaveId=*) coins=${line#coinSaveId=} ;;
      [A-Za-z0-9_.-]*=*) ;;
      *) echo corrupt; return ;;
    esac
  done <"$file"
  ((ended)) || { echo corrupt; return; }
  echo "$level $coins"
}

# The reference run: the progress each save stores, in order (save 0: no file yet).
"$app" --headless --prefs "$work/ref.txt" --autoplay 3 >"$work/ref.out"
mapfile -t balances < <(awk '/^level/ {print $(NF-2)}' "$work/ref.out")
[[ ${#balances[@]} -eq 3 ]] || { echo "durability: the reference run did not play 3 levels" >&2; exit 1; }
saves=("missing")
previous=0
for i in 0 1 2; do
  saves+=("$((i + 2)) $previous")          # the finale stores the next level
  saves+=("$((i + 2)) ${balances[$i]}")    # the win panel credits the coins
  previous=${balances[$i]}
done
echo "durability: reference: ${#saves[@]} states over 6 saves, balances ${balances[*]}"

# Deterministic kills at every save point; each followed by a resumed level.
for n in 1 2 3 4 5 6; do
  for when in before after; do
    file="$work/kill-$n-$when.txt"
    set +e
    # In a subshell, so the shell's own "Killed" notice goes with its standard error.
    (EGG_PREFS_KILL_AT="$n:$when" "$app" --headless --prefs "$file" --autoplay 3 >/dev/null 2>"$work/err") 2>/dev/null
    status=$?
    set -e
    [[ $status -eq 137 ]] || finding "save $n $when: the process was not killed (status $status)"
    want=${saves[$n]}
    [[ $when == before ]] && want=${saves[$((n - 1))]}
    got=$(state_of "$file")
    [[ $got == "$want" ]] || finding "save $n $when: stored '$got', expected '$want'"
    [[ -e $file.bad ]] && finding "save $n $when: the file was found damaged"
    [[ $got == missing ]] && continue
    # Resume: the game reads the file without a warning, plays one level and credits it once.
    read -r level coins <<<"$got"
    if ! "$app" --headless --prefs "$file" --autoplay 1 >"$work/resume" 2>"$work/err"; then
      finding "save $n $when: the resumed run failed: $(tail -1 "$work/err")"
      continue
    fi
    grep -q '^warning' "$work/err" && finding "save $n $when: resuming warned: $(grep '^warning' "$work/err" | head -1)"
    read -r played rating earned < <(awk '/^level/ {r=$5; sub("%", "", r); print $2, r, substr($7, 2)}' "$work/resume")
    [[ $played == "$level" ]] || finding "save $n $when: resumed at level $played, stored $level"
    after=$(state_of "$file")
    [[ $after == "$((level + 1)) $((coins + earned))" ]] ||
      finding "save $n $when: after one more level the file holds '$after', expected '$((level + 1)) $((coins + earned))'"
    # The plain reward is the rating's whole part: a credit paid twice (or not at all) shows here.
    awk -v r="$rating" -v e="$earned" 'BEGIN { exit !(e >= r - 1.05 && e <= r + 0.05) }' ||
      finding "save $n $when: level $played paid $earned coins for a rating of $rating%"
  done
done
echo "durability: 12 deterministic kills checked"

# Random kills during a two-level run (about 0.15 s): any moment, including mid-write.
declare -A hits
start=$(date +%s%N)
for ((t = 1; t <= trials; t++)); do
  file="$work/random.txt"
  rm -f "$file" "$file.tmp" "$file.bad"
  "$app" --headless --prefs "$file" --autoplay 2 >/dev/null 2>&1 &
  pid=$!
  sleep "0.$(printf '%03d' $((RANDOM % 170)))"
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  got=$(state_of "$file")
  known=0
  for s in "${saves[@]:0:5}"; do [[ $got == "$s" ]] && known=1; done
  hits[$got]=$((${hits[$got]:-0} + 1))
  ((known)) || finding "random trial $t: stored '$got', not a state any save makes"
  [[ -e $file.bad ]] && finding "random trial $t: the file was found damaged"
done
elapsed=$((($(date +%s%N) - start) / 1000000))
summary=""
for s in "${!hits[@]}"; do summary+=" [$s]x${hits[$s]}"; done
echo "durability: $trials random kills in $elapsed ms; states found:$summary"

if ((findings > 0)); then
  echo "durability: $findings findings"
  echo "0 passed, 1 failed"
  exit 1
fi
echo "durability: no findings"
