#!/usr/bin/env bash
# Installs a build into a scratch prefix, then builds the consumer project against it, once
# through find_package(scribpak) and once through pkg-config, and runs what it built.
# usage: install_test.sh BUILD_DIR WORK_DIR CXX_COMPILER CXX_FLAGS TEMPLATE
set -euo pipefail
build=$1 work=$2 cxx=$3 flags=$4 template=$5
consumer=$(cd "$(dirname "$0")" && pwd)/consumer
prefix=$work/prefix

rm -rf "$work"
mkdir -p "$work"
cmake --install "$build" --prefix "$prefix" >/dev/null
"$prefix/bin/scribix" --version >/dev/null
for page in scribix scribix-run scribix-inspect scribix-design scribix-template scribix-template-new \
    scribix-shards scribix-shards-check; do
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
echo "installed package used through CMake and pkg-config"
