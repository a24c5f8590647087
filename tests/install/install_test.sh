#!/usr/bin/env bash
# Installs a build into a scratch prefix and checks that scribix finds the Qt back end installed
# beside it, then builds the consumer project against it, once through find_package(scribpak)
# and once through pkg-config, and runs what it built. Then it builds the README's library
# example, and the design host and the detail-rows program of the library guide
# (docs/library.md), as those pages write them, and runs them; each program stays under 30 lines.
# It also checks the surfaces the folders show: a layer's headers outside detail/ are the ones
# installed, and the command's sources (cli/) include only installed headers of the layers.
# usage: install_test.sh BUILD_DIR WORK_DIR CXX_COMPILER CXX_FLAGS TEMPLATE README DATABASE GUIDE
#        SOURCE_DIR
set -euo pipefail
build=$1 work=$2 cxx=$3 flags=$4 template=$5 readme=$6 database=$7 guide=$8 source=$9
consumer=$(cd "$(dirname "$0")" && pwd)/consumer
prefix=$work/prefix

rm -rf "$work"
mkdir -p "$work"
cmake --install "$build" --prefix "$prefix" >/dev/null
"$prefix/bin/scribix" --version >/dev/null

# --gui loads the Qt back end installed beside the package: without a display, run and design
# say that there is none; without the module, that it is not installed. Both exit 2.
expect_gui_refused() {  # expect_gui_refused TEXT
    local command status
    for command in run design; do
        status=0
        env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/scribix" "$command" --gui \
            "$(dirname "$template")/sales.dfm" >/dev/null 2>"$work/gui.err" || status=$?
        if [ "$status" != 2 ] || ! grep -q -- "--gui: cannot show windows: $1" "$work/gui.err"; then
            echo "scribix $command --gui exited $status, expected 2 and \"$1\":" >&2
            cat "$work/gui.err" >&2
            exit 1
        fi
    done
}
expect_gui_refused "no display"
qt_module=$(find "$prefix" -name scribpak-qt.so)
[ -f "$(dirname "$qt_module")/scribpak.so" ] || { echo "scribpak-qt.so is not beside scribpak.so" >&2; exit 1; }
mv "$qt_module" "$work/scribpak-qt.so"
expect_gui_refused "the Qt back end is not installed"
mv "$work/scribpak-qt.so" "$qt_module"
for page in scribix scribix-run scribix-inspect scribix-design scribix-template scribix-template-new \
    scribix-shards scribix-shards-check; do
    grep -q '^\.TH ' "$prefix/share/man/man1/$page.1" || { echo "manual page $page.1 is not installed" >&2; exit 1; }
done
grep -q 'complete -o filenames -F _scribix scribix' "$prefix/share/bash-completion/completions/scribix" ||
    { echo "the bash completion is not installed" >&2; exit 1; }
grep -q '^Exec=scribix design --gui %f$' "$prefix/share/applications/scribix-design.desktop" &&
    [ -s "$prefix/share/icons/hicolor/48x48/apps/scribix.png" ] ||
    { echo "the desktop entry or the icon is not installed" >&2; exit 1; }

# What the installed headers include is installed too.
missing=$(cd "$prefix/include/scribpak" && grep -rhoE '#include "[^"]+"' . | sed -E 's/#include "(.*)"/\1/' |
          sort -u | while read -r header; do [ -f "$header" ] || echo "$header"; done)
if [ -n "$missing" ]; then
    echo "installed headers include headers that are not installed:" $missing >&2
    exit 1
fi

# The installed headers are the layers' headers outside detail/ folders, no more, no fewer.
layer_headers=$(cd "$source" && find platform forms report util scribpak -name '*.h' -not -path '*/detail/*' | sort)
installed_headers=$(cd "$prefix/include/scribpak" && find . -name '*.h' | sed 's#^\./##' | sort)
if [ "$layer_headers" != "$installed_headers" ]; then
    echo "the installed headers are not the layers' headers outside detail/ (< not installed, > installed):" >&2
    diff <(echo "$layer_headers") <(echo "$installed_headers") | grep '^[<>]' >&2
    exit 1
fi
# scribix builds against the installed surface alone: every header of ours that cli/ includes,
# other than its own, is installed.
internal=$(cd "$source" && grep -rhoE '#include "[^"]+"' cli | sed -E 's/#include "(.*)"/\1/' | grep -v '^cli/' |
           sort -u | while read -r header; do [ -f "$prefix/include/scribpak/$header" ] || echo "$header"; done)
if [ -n "$internal" ]; then
    echo "cli/ includes headers that are not installed:" $internal >&2
    exit 1
fi

launcher=()
command -v ccache >/dev/null && launcher=(ccache)

# The program fills the template and saves it; its output and the saved text are checked.
run_consumer() {
    local program=$1 saved=$1.docx expected="fields=1 columns=6 screen=1024" output
    output=$("$program" "$template" "$saved")
    if [ "$output" != "$expected" ]; then
        echo "$program printed \"$output\", expected \"$expected\"" >&2
        exit 1
    fi
    python3 -c 'import sys, zipfile
text = zipfile.ZipFile(sys.argv[1]).read("word/document.xml").decode()
sys.exit(None if "华东" in text and "2026-12-22" in text else sys.argv[1] + " lacks the values written")' "$saved"
}

cmake -S "$consumer" -B "$work/cmake" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$flags" \
    ${launcher:+-DCMAKE_CXX_COMPILER_LAUNCHER=ccache} >/dev/null
cmake --build "$work/cmake" >/dev/null
run_consumer "$work/cmake/consumer"

pc_dir=$(dirname "$(find "$prefix" -name scribpak.pc)")
read -ra pc_flags <<<"$(PKG_CONFIG_PATH=$pc_dir pkg-config --cflags --libs scribpak)"
read -ra extra <<<"$flags"
"${launcher[@]}" "$cxx" -std=c++20 "${extra[@]}" "$consumer/main.cpp" -o "$work/pkg-config-consumer" \
    "${pc_flags[@]}"
run_consumer "$work/pkg-config-consumer"

under_30_lines() {
    local lines
    lines=$(wc -l <"$1")
    if [ "$lines" -ge 30 ]; then
        echo "the README's $(basename "$1") has $lines lines; it should stay under 30" >&2
        exit 1
    fi
}

# The README's example: its cmake lines and its program, unchanged.
example=$work/readme
mkdir -p "$example/run"
{
    echo 'cmake_minimum_required(VERSION 3.25)'
    echo 'project(readme_example LANGUAGES CXX)'
    echo 'add_executable(app main.cpp)'
    awk '/^```cmake$/ { inside = 1; next } /^```$/ { if (inside) exit } inside' "$readme"
} >"$example/CMakeLists.txt"
awk '/^```cpp$/ { inside = 1; next } /^```$/ { if (inside) exit } inside' "$readme" >"$example/main.cpp"
under_30_lines "$example/main.cpp"
cmake -S "$example" -B "$example/build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$flags" \
    ${launcher:+-DCMAKE_CXX_COMPILER_LAUNCHER=ccache} >/dev/null
cmake --build "$example/build" >/dev/null
cp "$template" "$example/run/sales.docx"
cp "$database" "$example/run/sales.db"
(cd "$example/run" && "$example/build/app")
printed=("$example"/run/printed/*.docx)
python3 -c 'import sys, zipfile
text = zipfile.ZipFile(sys.argv[1]).read("word/document.xml").decode()
sys.exit(None if "合计" in text and "2026-12-22" in text else sys.argv[1] + " lacks the values written")' "${printed[0]}"

# Without its template, the example is told so on standard error (no widgetset chosen: the
# terminal one) and fails.
rm "$example/run/sales.docx"
if (cd "$example/run" && "$example/build/app" 2>"$example/err"); then
    echo "the README example succeeded without its template" >&2
    exit 1
fi
grep -q "请输入正确的模板文件！" "$example/err" || { echo "no message on standard error:" >&2; cat "$example/err" >&2; exit 1; }
# Without its database it says where the example's files are, and exits 1 (not by an abort).
rm "$example/run/sales.db"
status=0
(cd "$example/run" && "$example/build/app" 2>"$example/err") || status=$?
[ "$status" -eq 1 ] && grep -q "examples/sales/" "$example/err" ||
    { echo "without sales.db the README example ended with $status:" >&2; cat "$example/err" >&2; exit 1; }

# The library guide's design host: each file is the code block after the paragraph that names it.
host=$work/host
python3 "$(dirname "$0")/readme_files.py" "$guide" "A program that hosts the package" "$host"
under_30_lines "$host/host.cpp"
cmake -S "$host" -B "$host/build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$flags" \
    ${launcher:+-DCMAKE_CXX_COMPILER_LAUNCHER=ccache} >/dev/null
cmake --build "$host/build" >/dev/null
hosted=$("$host/build/host" "$(dirname "$template")/sales.dfm")
for expected in "TScribix" "FILEName = sales.docx"; do
    if [[ "$hosted" != *"$expected"* ]]; then
        echo "the library guide's host printed no \"$expected\":" "$hosted" >&2
        exit 1
    fi
done
# The library guide's detail-rows program, run on a copy of examples/invoices: one invoice per order,
# each with its own lines.
invoices=$work/invoices
python3 "$(dirname "$0")/readme_files.py" "$guide" "Detail rows in a program" "$invoices"
cmake -S "$invoices" -B "$invoices/build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$flags" \
    ${launcher:+-DCMAKE_CXX_COMPILER_LAUNCHER=ccache} >/dev/null
cmake --build "$invoices/build" >/dev/null
cp -r "$(dirname "$template")/../invoices" "$invoices/run"
rm -rf "$invoices/run/printed"
(cd "$invoices/run" && "$invoices/build/invoices")
python3 -c 'import sys, zipfile
files = sorted(sys.argv[1:])
texts = [zipfile.ZipFile(f).read("word/document.xml").decode() for f in files]
wanted = [("1001", "宣纸"), ("1002", "216.00"), ("1003", "440.00")]
ok = len(texts) == 3 and all(a in t and b in t for t, (a, b) in zip(texts, wanted))
sys.exit(None if ok else "the library guide detail-rows program made %d invoices without their lines" % len(texts))' \
    "$invoices"/run/printed/*.docx

echo "installed package used through CMake and pkg-config; the README's example and the guide's programs build and run"
