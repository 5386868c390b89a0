#!/bin/sh
# Builds the libFuzzer targets with clang, AddressSanitizer and UBSan:
#   tests/fuzz/build.sh [output folder, default build-fuzz]
# then, for example:
#   build-fuzz/dispatch_fuzz -max_total_time=300 -max_len=8192
#   build-fuzz/update_fuzz -max_total_time=300
set -e
cd "$(dirname "$0")/../.."
out=${1:-build-fuzz}
mkdir -p "$out/obj"
flags="-std=c++20 -O1 -g -fno-omit-frame-pointer -I. -Itests $(pkg-config --cflags sdl2 SDL2_net)"
sanitize="address,undefined"
objects=""
for src in $(find common server -name '*.cpp' ! -path 'common/net/client_*' ! -name main.cpp | sort); do
  obj="$out/obj/$(echo "$src" | tr / _).o"
  if [ ! -f "$obj" ] || [ "$src" -nt "$obj" ]; then
    clang++ $flags -fsanitize=fuzzer-no-link,$sanitize -c "$src" -o "$obj"
  fi
  objects="$objects $obj"
done
for target in dispatch update; do
  clang++ $flags -fsanitize=fuzzer,$sanitize "tests/fuzz/${target}_fuzz.cpp" $objects \
    -o "$out/${target}_fuzz" $(pkg-config --libs sdl2 SDL2_net)
done
echo "built $out/dispatch_fuzz and $out/update_fuzz"
