#!/usr/bin/env bash
# Builds the benchmark in BUILD/bench (default build/) and runs it on the demo product: the
# native build, and where the kernel runs 32-bit code the i686 build of the shipped code path.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
top=$(mkdir -p "${1:-$root/build}" && cd "${1:-$root/build}" && pwd)
build=$top/bench
# Whether this kernel runs 32-bit code was decided once for the build folder (make arch).
export PV_ARCH_FILE=${PV_ARCH_FILE:-$top/test-arch.env}
. "$root/scripts/wine-loader.sh"
i686=OFF
[ "$PV_TEST_ARCH" = i686 ] && i686=ON
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS=-O2 \
  -DPICTAVORN_BENCH=ON -DPICTAVORN_BENCH_I686=$i686 >/dev/null
targets=(lzh_bench demo_product)
[ $i686 = ON ] && targets+=(lzh_bench_i686)
cmake --build "$build" -j2 --target "${targets[@]}" >"$build/build.log" ||
  { cat "$build/build.log"; exit 1; }
other=()
[ $i686 = ON ] && other=("$build/tests/bench/lzh_bench_i686")
"$build/tests/bench/lzh_bench" "$build/demo" "${other[@]}"
