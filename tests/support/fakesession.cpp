#include "support/fakesession.h"

// A stand-in for ExifTool's session mode. Started as anything but a session,
// it answers with a version, which passes the locator's probes. In a session
// it answers "-ver" with a version and treats the first argument of any other
// command as what to do: "say X" prints X, "fail" reports an error with
// status 1, "hang" waits on a pipe no one writes (through a child process
// whose id it leaves in child.pid), "die" ends in the middle, "garbage"
// answers out of turn, "nomarker" never ends the command, "huge N" and
// "hugeerr N" print N bytes, "noeol X" prints X on both streams without a
// line end. A read ("-j") hangs as well, unless the folder holds a pipe named
// "gate": the read then waits until a line comes through it (with a file
// "waiting" beside it meanwhile) and answers the title "Gated"; or a file
// "reads_hang_on": the read answers the title "Read" at once, but hangs for a
// path that holds the text in that file. A write (a command that starts with
// "-charset") succeeds, unless the folder holds a file "writes_hang": the
// write then leaves its temporary file beside the photo, as ExifTool does
// while writing, and hangs.
QByteArray fake_session_script()
{
    return R"SH(#!/bin/sh
here=$(dirname "$0")
if [ "$1" != -stay_open ]; then echo 12.57; exit 0; fi
echo $$ > "$here/session.pid"
[ -p "$here/never" ] || mkfifo "$here/never"
first=""; echo4=""; prev=""; last=""
while IFS= read -r line; do
  if [ "$prev" = "-echo4" ]; then echo4=$line; prev=""; continue; fi
  case "$line" in
    -echo4) ;;
    -execute*)
      num=${line#-execute}; status=0
      case "$first" in
        -ver) echo 12.57 ;;
        -overwrite_original) echo 12.57; [ -e "$here/refuse_writes" ] && status=1 ;;
        say) echo "$second" ;;
        fail) echo "    1 files weren't updated due to errors"
              echo "Error: cannot write" >&2; status=1 ;;
        -j) if [ -f "$here/reads_hang_on" ]; then
              case "$last" in
                *"$(cat "$here/reads_hang_on")"*) cat "$here/never" ;;
                *) echo '[{"SourceFile": "x", "XMP-dc:Title": "Read"}]' ;;
              esac
            elif [ -p "$here/gate" ]; then
              : > "$here/waiting"; cat "$here/gate" > /dev/null; rm -f "$here/waiting"
              echo '[{"SourceFile": "x", "XMP-dc:Title": "Gated"}]'
            else
              cat "$here/never"
            fi ;;
        hang) cat "$here/never" & echo $! > "$here/child.pid"; wait ;;
        -charset) if [ -e "$here/writes_hang" ]; then
                    : > "${last}_exiftool_tmp"
                    cat "$here/never" & echo $! > "$here/child.pid"; wait
                  fi ;;
        noeol) printf '%s' "$second"; printf 'Warning: %s' "$second" >&2 ;;
        die) echo partial; exit 3 ;;
        garbage) echo '{ready999}'; echo "{ready$num}"; echo stray ;;
        nomarker) echo '{ready}'; first=""; continue ;;
        huge) head -c "$second" /dev/zero | tr '\0' x; echo ;;
        hugeerr) head -c "$second" /dev/zero | tr '\0' e >&2; echo >&2 ;;
      esac
      echo "{ready$num}"
      printf '%s\n' "$echo4" | sed "s/\${status}/$status/" >&2
      first=""; second=""; last="" ;;
    *)
      if [ "$prev" = "-stay_open" ] && [ "$line" = "False" ]; then exit 0; fi
      if [ -z "$first" ]; then first=$line; elif [ -z "$second" ]; then second=$line; fi
      last=$line ;;
  esac
  prev=$line
done
)SH";
}
