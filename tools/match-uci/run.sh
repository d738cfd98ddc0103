#!/usr/bin/env bash
# A short match through real GUI-side clients: xboard, on a virtual display, drives Varnik as a
# UCI engine through polyglot against fairymax at a fast time control. Prints every game's result
# and fails when Varnik loses on time, plays an illegal move or stops answering.
#
#   tools/match-uci/run.sh [path/to/varnik]      GAMES=4 MINUTES=0:20 INCREMENT=0.2 by default
set -euo pipefail

engine=$(realpath "${1:-build/release/varnik}")
games=${GAMES:-4}
minutes=${MINUTES:-0:20}
increment=${INCREMENT:-0.2}
export PATH="/usr/games:$PATH"

missing=()
command -v xboard >/dev/null || missing+=(xboard)
command -v polyglot >/dev/null || missing+=(polyglot)
command -v fairymax >/dev/null || missing+=(fairymax)
command -v xvfb-run >/dev/null || missing+=(xvfb xauth)
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}" >/dev/null
fi

work=$(mktemp -d /tmp/varnik-match-uci.XXXXXX)
pgn="$work/games.pgn"
echo "match-uci: $games games at $minutes + ${increment}s, Varnik ($engine) against fairymax; files in $work"

# Both engines run from the work directory, so their own files (logs, tables) land there.
limit=$(( games * 300 + 120 ))
status=0
timeout "$limit" xvfb-run -a xboard -noGUI \
  -fcp "$engine --threads 1 --memory 32" -fd "$work" -fUCI \
  -scp fairymax \
  -matchGames "$games" -timeControl "$minutes" -timeIncrement "$increment" \
  -saveGameFile "$pgn" -autoCallFlag true -ponderNextMove false -popupExitMessage false \
  -debugMode true -nameOfDebugFile "$work/xboard.debug" >"$work/xboard.out" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  echo "match-uci: xboard ended with status $status (see $work/xboard.out)"
fi

python3 - "$pgn" "$games" <<'PY'
import re
import sys

pgn_path, expected = sys.argv[1], int(sys.argv[2])
try:
    text = open(pgn_path, encoding="utf-8", errors="replace").read()
except FileNotFoundError:
    text = ""
games = [g for g in re.split(r"\n(?=\[Event )", text) if g.strip()]
score = {"Varnik": 0.0, "other": 0.0}
problems = []
for number, game in enumerate(games, 1):
    tag = lambda name: (re.search(r'\[%s "([^"]*)"\]' % name, game) or [None, "?"])[1]
    white, black, result = tag("White"), tag("Black"), tag("Result")
    comments = re.findall(r"\{([^}]*)\}", game)
    reason = comments[-1].strip() if comments else ""
    plies = len(re.findall(r"\b(?:[KQRBN]?[a-h]?[1-8]?x?[a-h][1-8](?:=[QRBN])?|O-O(?:-O)?)[+#]?", 
                           re.sub(r"\{[^}]*\}|\[[^\]]*\]", "", game)))
    print("game %d: %s - %s  %s  {%s}  (%d plies)" % (number, white, black, result, reason, plies))
    varnik_white = "varnik" in white.lower()
    if result == "1-0":
        score["Varnik" if varnik_white else "other"] += 1
    elif result == "0-1":
        score["other" if varnik_white else "Varnik"] += 1
    elif result == "1/2-1/2":
        score["Varnik"] += 0.5
        score["other"] += 0.5
    varnik_lost = (result == "0-1" and varnik_white) or (result == "1-0" and not varnik_white)
    lowered = reason.lower()
    if varnik_lost and any(word in lowered for word in ("time", "illegal", "forfeit", "disconnect", "exit", "crash")):
        problems.append("game %d: %s" % (number, reason))
    if result not in ("1-0", "0-1", "1/2-1/2"):
        problems.append("game %d: unfinished (%s)" % (number, reason or result))
print("score: Varnik %.1f, fairymax %.1f" % (score["Varnik"], score["other"]))
if len(games) < expected:
    problems.append("only %d of %d games were played" % (len(games), expected))
for p in problems:
    print("PROBLEM " + p)
print("illegal moves and time losses of Varnik: %s" % ("none" if not problems else len(problems)))
sys.exit(1 if problems else 0)
PY
