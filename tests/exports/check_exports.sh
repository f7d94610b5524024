#!/bin/sh
# The Bootflash library exports its interface and nothing else: the class the
# programs drive, the report event it posts and the report codes' names. The
# loader protocol, the run and the shared code linked into it stay inside, so
# the package's library keeps an interface that changes only on purpose.
# Usage: check_exports.sh LIBRARY
set -e
library="$1"
command -v nm >/dev/null || { echo "nm (binutils) is needed to read the exported symbols"; exit 1; }
exported=$(nm -D --defined-only -C "$library" | cut -d' ' -f3-)

interface='^(BootflashLib::|UpgradeEvent::|UpgradeCode::name\(int\)$|(typeinfo|typeinfo name|vtable) for UpgradeEvent$)'
# What a clang sanitizer build adds: ODR indicators of the exported globals and
# the type descriptions of function types its call checks compare.
instrumentation='^(__odr_asan_gen_|typeinfo (name )?for .*\)$)'
internal=$(printf '%s\n' "$exported" | grep -Ev "$interface" | grep -Ev "$instrumentation" || true)

status=0
if [ -n "$internal" ]; then
    echo "$(basename "$library") exports symbols outside its interface:"
    printf '%s\n' "$internal" | sed 's/^/    /'
    status=1
fi
# What qorflash and overlaydesk call (the last upgrade's record goes into the
# diagnostics archive): an export macro lost would hide these.
for needed in 'BootflashLib::createClass()' 'BootflashLib::destroyClass(BootflashLib*)' \
              'BootflashLib::init(QObject*)' 'BootflashLib::start(int, QString)' 'BootflashLib::stop()' \
              'BootflashLib::isRunning()' 'BootflashLib::lastUpgradeRecord()' 'UpgradeCode::name(int)'; do
    if ! printf '%s\n' "$exported" | grep -qxF "$needed"; then
        echo "$(basename "$library") does not export $needed"
        status=1
    fi
done
[ $status = 0 ] && echo "$(basename "$library") exports $(printf '%s\n' "$exported" | wc -l) symbols, all of its interface"
exit $status
