#!/bin/sh
# One Wine server for the whole test run: with it each start of a Windows
# program costs about 0.05 s, without it about 2 s.
#   wine_session.sh start   create or update the prefix, start the server
#                           (CTest runs this before it lists any suite)
#   wine_session.sh check   a Windows program starts in the prefix at once
#   wine_session.sh stop    stop the server
# The prefix is $WINEPREFIX, set by the test preset; $WINE and $WINESERVER
# are the programs the build found.
set -eu
wine=${WINE:-/usr/lib/wine/wine64}
server=${WINESERVER:-/usr/lib/wine/wineserver}
case "$1" in
start)
  # A server left from before, in another state, makes way for one that
  # stays until stop.
  "$server" -k 2>/dev/null || true
  # The server and the services wineboot starts outlive this script: their
  # output goes to a log, or CTest would wait on them to close its pipe.
  # The server writes the registry's files only when it stops, so the mark
  # that the prefix was made here is a file of this script's own, written
  # once wineboot has made it.
  log="$WINEPREFIX/session.log"
  mkdir -p "$WINEPREFIX"
  rm -f "$WINEPREFIX/session.started"
  "$server" -p </dev/null >"$log" 2>&1
  "$wine" wineboot -i </dev/null >>"$log" 2>&1
  : >"$WINEPREFIX/session.started"
  ;;
check)
  [ -f "$WINEPREFIX/session.started" ] || {
    echo "no Wine prefix in $WINEPREFIX: the session did not start"
    exit 1
  }
  timeout 20 "$wine" cmd /c exit 0 </dev/null
  ;;
stop)
  "$server" -k
  ;;
esac
