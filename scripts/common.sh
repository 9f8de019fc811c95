# Shared by the scripts of this folder: moves to the project's root and picks the build named by VELMORA_PRESET.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

preset=${VELMORA_PRESET:-default}
build_dir=build-$preset
[[ $preset != default ]] || build_dir=build
jobs=${VELMORA_JOBS:-$(nproc)}
