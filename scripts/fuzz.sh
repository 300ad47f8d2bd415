#!/usr/bin/env bash
# Builds the fuzz preset and runs the fuzz targets of the payload reader, the
# picture decoders and the settings reader, each for a bounded time, from the
# seed corpora kept in the repository.
# Usage: scripts/fuzz.sh [SECONDS] (default 60, for each target).
# Exits non-zero when the target crashes or a sanitizer reports an error.
set -euo pipefail
seconds="${1:-60}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${GS_FUZZ_BUILD_DIR:-$root/build/fuzz}"

cd "$root"
cmake --preset fuzz -B "$build" >/dev/null
cmake --build "$build" -j2 --target payload_reader_fuzz make_seed_corpus decoders_fuzz settings_reader_fuzz photo_prepare_fuzz

corpus="$build/fuzz-corpus"
mkdir -p "$corpus" "$build/fuzz-artifacts"
"$build/bin/make_seed_corpus" "$corpus"
"$build/bin/payload_reader_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$build/fuzz-artifacts/" "$corpus"

# Pictures of up to 4096 bytes may take at most about 135 MB in one piece (a
# run-length bitmap of 2048 empty rows of 16384 pixels, a PNG or a JPEG at
# the bound); the seeds include files of a few bytes that claim a gigabyte,
# so any single allocation above 256 MB is a decoder that trusted a header.
decoder_corpus="$build/decoders-corpus"
mkdir -p "$decoder_corpus"
"$build/bin/decoders_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len=4096 -malloc_limit_mb=256 \
  -print_final_stats=1 -artifact_prefix="$build/fuzz-artifacts/" "$decoder_corpus" "$root/tests/imaging/data"

settings_corpus="$build/settings-corpus"
mkdir -p "$settings_corpus"
"$build/bin/settings_reader_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$build/fuzz-artifacts/" "$settings_corpus" "$root/fuzz/corpus/settings"

# The photo preparation under a memory bound: a picture's size is refused
# from its header, so no input may make it allocate more than this.
photo_corpus="$build/photo-corpus"
mkdir -p "$photo_corpus"
"$build/bin/photo_prepare_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=160 \
  -print_final_stats=1 -artifact_prefix="$build/fuzz-artifacts/" "$photo_corpus" "$root/fuzz/corpus/photos"
