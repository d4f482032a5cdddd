# Sourced by the desktop tests: runs the real program without a display, in a home of its own
# under the output folder, with nothing leaving this machine.
#   offscreen_env.sh <output folder>
out=$1
rm -rf "$out"
home="$out/home"
mkdir -p "$home"
mkdir -m 700 "$out/runtime"

# A home of its own, so that the test reads only what this run wrote.
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_STATE_HOME="$home/.local/state"
export XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$out/runtime"
unset DBUS_SESSION_BUS_ADDRESS
export QT_QPA_PLATFORM=offscreen
# Qt WebEngine refuses to start its sandbox as root.
[ "$(id -u)" -ne 0 ] || export QTWEBENGINE_DISABLE_SANDBOX=1
# The page's start-up probe asks for Discord; send the host's client and the web view's own
# requests to a closed loopback port so that nothing leaves this machine.
dead=http://127.0.0.1:9
export HTTPS_PROXY=$dead HTTP_PROXY=$dead ALL_PROXY=$dead NO_PROXY=
export QTWEBENGINE_CHROMIUM_FLAGS="--proxy-server=$dead --disable-gpu"
export SCROLLWISE_SMOKE_DIR="$out"
