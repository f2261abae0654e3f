# shellcheck shell=bash
# Sourced by the scripts that run Windows programs under Wine.

# "/a/b c" -> "Z:\a\b c": Wine maps the Unix root to drive Z:.
to_windows_path() {
    printf 'Z:%s' "${1//\//\\}"
}

# Seconds since a `date +%s%N` stamp, to a tenth.
seconds_since() {
    local ms=$(( ($(date +%s%N) - $1) / 1000000 ))
    printf '%d.%d' $((ms / 1000)) $(((ms % 1000) / 100))
}

# wine_use_prefix FOLDER NAME: exports the Wine settings every run here uses
# and makes the prefix on first use (about 11 s); NAME prefixes the message.
wine_use_prefix() {
    export WINEPREFIX="$1"
    # Only error reports about exceptions; the rest of Wine's chatter hides the
    # program's output. (Starting with -all also silences the wrapper's hint
    # that the 32-bit Wine is missing; only 64-bit programs run here.)
    export WINEDEBUG="-all,err+seh"
    # No Mono/Gecko install prompts, no desktop menu entries, and no ALSA
    # driver: a machine without sound cards only gets ALSA's complaints from
    # it, and WinMM then lists no MIDI devices either way.
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winealsa.drv=d"

    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        local start
        start=$(date +%s%N)
        mkdir -p "$(dirname "$WINEPREFIX")"
        wineboot --init >/dev/null 2>&1
        timeout 60 wineserver -w
        echo "$2: created Wine prefix $WINEPREFIX in $(seconds_since "$start") s"
    fi
}
