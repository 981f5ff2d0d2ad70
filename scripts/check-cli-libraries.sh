#!/usr/bin/env bash
# Fails when the headless tool links a GUI library it must not need: QtWidgets or
# QtPrintSupport, directly (NEEDED), through another library (ldd), or on its link line (a
# library the linker drops as unused today is one include away from being used).
set -euo pipefail
cli=${1:?usage: check-cli-libraries.sh PATH/TO/psydesk-cli [BUILD_DIR]}
build=${2:-}
[ -x "$cli" ] || { echo "not an executable: $cli" >&2; exit 1; }
forbidden='libQt6Widgets|libQt6PrintSupport'
status=0
needed=$(readelf -d "$cli" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
if grep -E "$forbidden" <<<"$needed" >/dev/null; then
  echo "psydesk-cli NEEDED lists: $(grep -E "$forbidden" <<<"$needed" | tr '\n' ' ')" >&2
  status=1
fi
if ldd "$cli" | grep -E "$forbidden" >/dev/null; then
  echo "psydesk-cli loads through its libraries: $(ldd "$cli" | grep -oE "($forbidden)[^ ]*" | tr '\n' ' ')" >&2
  status=1
fi
if [ -n "$build" ] && [ -f "$build/build.ninja" ]; then
  linked=$(awk '/^build bin\/psydesk-cli:/{f=1} f&&/LINK_LIBRARIES/{print; exit}' "$build/build.ninja" | tr ' ' '\n')
  if grep -E "$forbidden" <<<"$linked" >/dev/null; then
    echo "psydesk-cli's link line names: $(grep -oE "($forbidden)[^/ ]*" <<<"$linked" | sort -u | tr '\n' ' ')" >&2
    echo "(a library it links pulls them in: see the core libraries in src/CMakeLists.txt)" >&2
    status=1
  fi
fi
[ $status = 0 ] && echo "psydesk-cli links no QtWidgets and no QtPrintSupport"
exit $status
