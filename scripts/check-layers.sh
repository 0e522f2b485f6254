#!/usr/bin/env bash
# The source folders are layers, lowest first: a file may include from its own
# folder and from those before it, never from one after it.
set -euo pipefail
cd "$(dirname "$0")/.."
layers=(metadata core widgets app)
status=0
for i in "${!layers[@]}"; do
    folder=${layers[$i]}
    for higher in "${layers[@]:$((i + 1))}"; do
        if found=$(grep -n "#include \"$higher/" "$folder"/*.h "$folder"/*.cpp); then
            echo "$folder/ must not include from $higher/:"
            echo "$found"
            status=1
        fi
    done
done
# A widgets/ file holds a widget, a dialog or painting.
for header in widgets/*.h; do
    if ! grep -qE "QWidget|QDialog|QHeaderView|QPlainTextEdit|QTableWidget|QScrollBar|QLabel|QPainter|QSyntaxHighlighter|QPushButton|QMainWindow|QCheckBox|QMenu" \
        "$header" "${header%.h}.cpp"; then
        echo "$header holds no widget, dialog or painting: it belongs in another folder"
        status=1
    fi
done
exit $status
