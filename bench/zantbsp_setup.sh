# Sourced by the node-builder scripts, with $root set: builds zantbsp in
# build-bench/ (Release) and makes the scratch folder $work, removed when
# the script ends.
build="$root/build-bench"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZANT_BENCH=ON -DZANT_TESTS=OFF >/dev/null
cmake --build "$build" -j 4 --target zantbsp >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
