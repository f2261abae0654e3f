#!/usr/bin/env bash
# The first and the last entry of every run of the suite: between them each
# entry runs with the suite's own home (HOME), never the user's, and the
# user's settings folder must come out of the run as it went in.
#
#   tests/support/user_settings.sh before <record> <suite home>
#   tests/support/user_settings.sh after  <record> <suite home>
#
# before makes the suite's home afresh and records what the user's folder
# holds, or that it is absent; after fails, naming what changed, if the
# folder differs from the record (a file made, removed, written, or even
# touched), and removes the suite's home. Only names and their status are
# looked at, never a file's contents, so the check itself reads nothing of
# the user's.
set -euo pipefail

step="${1:?before or after}"
record="${2:?record file}"
suite_home="${3:?suite home}"

# Where the plug-in keeps its settings for the user running the suite:
# ~/.config, or the folder the user's XDG user-dirs file names for
# XDG_CONFIG_HOME, as JUCE resolves it.
config="$HOME/.config"
if [ -f "$HOME/.config/user-dirs.dirs" ]; then
    named="$(sed -n 's/^[[:space:]]*XDG_CONFIG_HOME=//p' "$HOME/.config/user-dirs.dirs" | tail -n 1 | tr -d '"')"
    named="${named//\$HOME/$HOME}"
    [ -n "$named" ] && [ -d "$named" ] && config="$named"
fi
folder="$config/Ormvale"

state() {
    echo "$folder"
    if [ -e "$folder" ] || [ -L "$folder" ]; then
        # Name, type, size, mode, inode, and the times of the last write and
        # status change (nanoseconds), for the folder and all it holds.
        find "$folder" -printf '%P\t%y\t%s\t%m\t%i\t%T@\t%C@\n' | LC_ALL=C sort
    else
        echo "absent"
    fi
}

case "$step" in
    before)
        rm -rf "$suite_home"
        mkdir -p "$suite_home/.config"
        state > "$record"
        echo "user_settings: $(tail -n +2 "$record" | head -n 1 | grep -qx absent && echo "$folder is absent" || echo "recorded $folder")"
        ;;
    after)
        status=0
        if [ ! -f "$record" ]; then
            echo "user_settings: no record of $folder from before the run" >&2
            status=1
        elif ! diff -u "$record" <(state) > "$record.diff"; then
            echo "user_settings: the run changed $folder:" >&2
            cat "$record.diff" >&2
            status=1
        else
            echo "user_settings: $folder is as before the run"
        fi
        rm -rf "$suite_home" "$record.diff"
        exit "$status"
        ;;
    *)
        echo "user_settings.sh: before or after, not $step" >&2
        exit 1
        ;;
esac
