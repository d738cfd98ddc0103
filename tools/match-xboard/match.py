#!/usr/bin/env python3
"""Plays a short match between Varnik and fairymax through a real XBoard under a virtual X server.

    tools/match-xboard/match.py path/to/varnik [--games N] [--tc MINUTES[:SECONDS]] [--inc SECONDS] [--ponder]

XBoard runs in match mode (colours alternate) and saves the games and its protocol log in a
fresh directory. Afterwards the script prints one line per game and the totals, and it fails
(status 1) when Varnik lost on time, made an illegal move, or a game did not finish.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

GAMES_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "build", "match-xboard")


def find(program):
    path = shutil.which(program) or os.path.join("/usr/games", program)
    return path if os.access(path, os.X_OK) else None


def install_missing():
    missing = [pkg for pkg, prog in (("xboard", "xboard"), ("fairymax", "fairymax"), ("xvfb", "xvfb-run"))
               if find(prog) is None]
    if missing:
        sudo = [] if os.geteuid() == 0 else ["sudo"]
        subprocess.run(sudo + ["apt-get", "update", "-qq"], check=True)
        subprocess.run(sudo + ["apt-get", "install", "-y", "-qq"] + missing, check=True,
                       env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))


def parse_games(pgn_text):
    games = []
    for block in re.split(r"\n(?=\[Event )", pgn_text.strip()):
        if not block.strip():
            continue
        tags = dict(re.findall(r'^\[(\w+) "([^"]*)"\]$', block, re.MULTILINE))
        moves = block[block.rfind("]") + 1:]
        comments = re.findall(r"\{([^}]*)\}", moves)
        games.append({"white": tags.get("White", "?"), "black": tags.get("Black", "?"),
                      "result": tags.get("Result", "*"), "reason": comments[-1] if comments else "",
                      "plies": len(re.findall(r"(?<![\d.])\b(?:[NBRQK]?[a-h]?[1-8]?x?[a-h][1-8](?:=[NBRQ])?|O-O(?:-O)?)[+#]?",
                                              re.sub(r"\{[^}]*\}", "", moves)))})
    return games


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[1])
    parser.add_argument("varnik")
    parser.add_argument("--games", type=int, default=4)
    parser.add_argument("--tc", default="0:20", help="base time per game, minutes[:seconds]")
    parser.add_argument("--inc", default="1", help="increment per move in whole seconds")
    parser.add_argument("--ponder", action="store_true", help="let both engines ponder")
    args = parser.parse_args()

    install_missing()
    varnik = os.path.abspath(args.varnik)
    os.makedirs(GAMES_DIR, exist_ok=True)
    work = tempfile.mkdtemp(prefix="match_", dir=GAMES_DIR)
    # fairymax 5.0b crashes now and then at start-up when its addresses are randomised; it runs
    # reliably with randomisation switched off.
    fairymax = os.path.join(work, "fairymax.sh")
    with open(fairymax, "w") as f:
        f.write('#!/bin/sh\nexec setarch "$(uname -m)" -R %s "$@"\n' % find("fairymax"))
    os.chmod(fairymax, 0o755)
    pgn = os.path.join(work, "games.pgn")
    debug = os.path.join(work, "xboard.debug")
    command = [find("xvfb-run"), "-a", find("xboard"),
               # fairymax writes beside itself: both engines start in the match directory.
               "-fcp", "%s --threads 1 --memory 64 xboard" % varnik, "-fd", work,
               "-scp", fairymax, "-sd", work,
               "-matchGames", str(args.games), "-tc", args.tc, "-inc", args.inc,
               "-saveGameFile", pgn, "-debugMode", "true", "-nameOfDebugFile", debug,
               "-autoCallFlag", "true", "-testLegality", "true", "-ponderNextMove", "true" if args.ponder else "false",
               "-popupExitMessage", "false", "-popupMoveErrors", "false", "-showThinking", "true",
               "-saveSettingsOnExit", "false", "-matchPause", "500"]
    print("Running:", " ".join(command), flush=True)
    try:
        subprocess.run(command, cwd=work, timeout=args.games * 600, check=False,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    except subprocess.TimeoutExpired:
        print("XBoard did not finish the match in time")
    games = parse_games(open(pgn).read()) if os.path.exists(pgn) else []
    log = open(debug, errors="replace").read() if os.path.exists(debug) else ""

    totals = {"win": 0, "draw": 0, "loss": 0, "unfinished": 0}
    trouble = []
    for n, g in enumerate(games, 1):
        varnik_white = g["white"].startswith("Varnik")
        if g["result"] == "1/2-1/2":
            outcome = "draw"
        elif g["result"] in ("1-0", "0-1"):
            outcome = "win" if (g["result"] == "1-0") == varnik_white else "loss"
        else:
            outcome = "unfinished"
        totals[outcome] += 1
        print("Game %d: %s - %s  %s  {%s}  %d plies" % (n, g["white"], g["black"], g["result"], g["reason"], g["plies"]))
        reason = g["reason"].lower()
        if outcome == "unfinished" or (outcome == "loss" and ("time" in reason or "illegal" in reason)):
            trouble.append("game %d: %s {%s}" % (n, g["result"], g["reason"]))
    illegal = re.findall(r"^.*(?:Illegal move|illegal move).*$", log, re.MULTILINE)
    flag = [line for line in re.findall(r"^.*(?:loses on time|wins on time|flag).*$", log, re.MULTILINE)
            if "Varnik" in line]
    print("Varnik: %(win)d wins, %(draw)d draws, %(loss)d losses, %(unfinished)d unfinished" % totals)
    print("Illegal-move lines in the XBoard log: %d" % len(illegal))
    for line in illegal[:10]:
        print("  " + line)
    print("Games and protocol log: %s" % work)
    if len(games) < args.games:
        trouble.append("only %d of %d games were saved" % (len(games), args.games))
    if trouble:
        print("PROBLEMS:\n  " + "\n  ".join(trouble))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
