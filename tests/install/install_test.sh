#!/usr/bin/env bash
# Installs a build into a scratch prefix, then builds the consumer project against it, once
# through find_package(scribpak) and once through pkg-config, and runs what it built; then
# builds and runs the two outside programs of the README, taken from the README itself.
# usage: install_test.sh BUILD_DIR WORK_DIR CXX_COMPILER CXX_FLAGS TEMPLATE README
set -euo pipefail
build=$1 work=$2 cxx=$3 flags=$4 template=$5 readme=$6
consumer=$(cd "$(dirname "$0")" && pwd)/consumer
prefix=$work/prefix

rm -rf "$work"
mkdir -p "$work"
cmake --install "$build" --prefix "$prefix" >/dev/null
"$prefix/bin/scribix" --version >/dev/null
for page in scribix scribix-run scribix-inspect scribix-design scribix-template scribix-template-new; do
    grep -q '^\.TH ' "$prefix/share/man/man1/$page.1" || { echo "manual page $page.1 is not installed" >&2; exit 1; }
done
grep -q 'complete -o filenames -F _scribix scribix' "$prefix/share/bash-completion/completions/scribix" ||
    { echo "the bash completion is not installed" >&2; exit 1; }

# What the installed headers include is installed too.
missing=$(cd "$prefix/include/scribpak" && grep -rhoE '#include "[^"]+"' . | sed -E 's/#include "(.*)"/\1/' |
          sort -u | while read -r header; do [ -f "$header" ] || echo "$header"; done)
if [ -n "$missing" ]; then
    echo "installed headers include headers that are not installed:" $missing >&2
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

# The README's outside programs: each file is the code block after the paragraph that names it.
outside=$work/outside
python3 "$(dirname "$0")/readme_files.py" "$readme" "Two outside programs" "$outside"
for program in report.cpp host.cpp; do
    lines=$(wc -l <"$outside/$program")
    if [ "$lines" -ge 30 ]; then
        echo "the README's $program has $lines lines; it should stay under 30" >&2
        exit 1
    fi
done
cmake -S "$outside" -B "$outside/build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$flags" \
    ${launcher:+-DCMAKE_CXX_COMPILER_LAUNCHER=ccache} >/dev/null
cmake --build "$outside/build" >/dev/null

(cd "$outside" && SCRIBPAK_PRINT=folder SCRIBPAK_PRINT_DIR=printed build/report "$template")
python3 -c 'import sys, zipfile
text = zipfile.ZipFile(sys.argv[1]).read("word/document.xml").decode()
sys.exit(None if "华东" in text and "华北" in text else sys.argv[1] + " lacks the records")' \
    "$outside/printed/0001-Document1.docx"

hosted=$("$outside/build/host" "$(dirname "$template")/sales.dfm")
for expected in "TScribix" "FILEName = sales.docx"; do
    if [[ "$hosted" != *"$expected"* ]]; then
        echo "the README's host printed no \"$expected\":" "$hosted" >&2
        exit 1
    fi
done
echo "installed package used through CMake and pkg-config, and by the README's programs"
