#!/usr/bin/env bash
# Fits large JPEG photos into 1920x1080 with our preparation (fit_photo, as
# `glimmerset pack --fit` does), vipsthumbnail and ImageMagick's convert,
# each photo in a process of its own, and prints the time and peak memory
# of each; then packs a folder of 200 such photos on every core.
# Photos: a 6000x4000 one made here, and Debian's 5120x2880 wallpapers
# (plasma-workspace-wallpapers, mate-backgrounds) where installed. Where
# djpeg is installed (libjpeg-turbo-progs), the decoder's own time at the
# same scale is printed beside them.
# Usage: bench/fit_compare.sh [BUILD_DIR] (default build/native)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/native}"
fit="$build/bin/fit_photo"
glimmerset="$build/bin/glimmerset"
for tool in "$fit" "$glimmerset"; do
  [ -x "$tool" ] || { echo "build $tool first (cmake --build $build --target fit_photo glimmerset)" >&2; exit 1; }
done
for tool in vipsthumbnail convert /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (libvips-tools, imagemagick, time)" >&2; exit 1; }
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

photos=()
# A 6000x4000 photo-like picture: a wallpaper (or a plasma fractal) enlarged,
# with fine noise so that it does not compress like a drawing.
first_wallpaper="$(find /usr/share/wallpapers /usr/share/backgrounds -name '*5120x2880*.jpg' 2>/dev/null | sort | head -n 1 || true)"
if [ -n "$first_wallpaper" ]; then
  convert "$first_wallpaper" -resize '6000x4000!' -attenuate 0.3 +noise Gaussian -quality 92 "$work/made-6000x4000.jpg"
else
  convert -size 1500x1000 plasma:fractal -resize '6000x4000!' -attenuate 0.3 +noise Gaussian -quality 92 \
    "$work/made-6000x4000.jpg"
fi
photos+=("$work/made-6000x4000.jpg")
while IFS= read -r w; do photos+=("$w"); done < <(find /usr/share/wallpapers /usr/share/backgrounds \
  -name '*5120x2880*.jpg' 2>/dev/null | sort | head -n 5)

calc() { awk "BEGIN{printf \"%.6f\", $*}"; }

# Processor seconds (user and system) and peak resident kilobytes of one
# run, the best of three: on a shared machine the elapsed time says more
# about the neighbours than about the program.
measure() {
  local best_s="" best_kb=""
  for _ in 1 2 3; do
    /usr/bin/time -f '%U %S %M' -o "$work/time.txt" "$@" >/dev/null 2>&1
    read -r u sy kb < "$work/time.txt"
    s=$(calc "$u + $sy")
    if [ -z "$best_s" ] || awk "BEGIN{exit !($s < $best_s)}"; then best_s=$s; fi
    if [ -z "$best_kb" ] || [ "$kb" -lt "$best_kb" ]; then best_kb=$kb; fi
  done
  echo "$best_s $best_kb"
}

printf '%-44s %-14s %8s %10s\n' photo tool 'cpu s' 'peak MiB'
total_ours=0 total_vips=0 mem_ours=0 mem_vips=0 n=0
for p in "${photos[@]}"; do
  name="$(echo "$p" | awk -F/ '{print (NF > 3 ? $(NF-3) "/" : "") $NF}')"
  read -r s kb < <(measure "$fit" 1920x1080 "$p" "$work/ours.jpg")
  printf '%-44s %-14s %8s %10.1f\n' "$name" ours "$s" "$(calc "$kb/1024")"
  total_ours=$(calc "$total_ours + $s"); mem_ours=$(( kb > mem_ours ? kb : mem_ours ))
  read -r s kb < <(measure vipsthumbnail "$p" --size 1920x1080 -o "$work/vips.jpg[Q=90]")
  printf '%-44s %-14s %8s %10.1f\n' "$name" vipsthumbnail "$s" "$(calc "$kb/1024")"
  total_vips=$(calc "$total_vips + $s"); mem_vips=$(( kb > mem_vips ? kb : mem_vips ))
  read -r s kb < <(measure convert "$p" -resize 1920x1080 -quality 90 "$work/magick.jpg")
  printf '%-44s %-14s %8s %10.1f\n' "$name" convert "$s" "$(calc "$kb/1024")"
  # libjpeg-turbo's own decoder at the scale ours reads (the smallest eighth
  # covering the box), writing nothing: the floor of any fitting through it.
  if command -v djpeg >/dev/null; then
    read -r pw ph < <(identify -format '%w %h\n' "$p" | head -n 1)
    for scale in 1 2 3 4 5 6 7 8; do
      fw=$(( pw * 1080 > ph * 1920 ? 1920 : (pw * 1080 + ph / 2) / ph ))
      fh=$(( pw * 1080 > ph * 1920 ? (ph * 1920 + pw / 2) / pw : 1080 ))
      [ $(( (pw * scale + 7) / 8 )) -ge "$fw" ] && [ $(( (ph * scale + 7) / 8 )) -ge "$fh" ] && break
    done
    read -r s kb < <(measure djpeg -scale "$scale/8" -outfile /dev/null "$p")
    printf '%-44s %-14s %8s %10.1f\n' "$name" "djpeg $scale/8" "$s" "$(calc "$kb/1024")"
  fi
  n=$((n + 1))
done
printf 'per photo: ours %.3f s, vipsthumbnail %.3f s (ours / vips = %.2f); peak: ours %.1f MiB, vips %.1f MiB (%.2f)\n' \
  "$(calc "$total_ours/$n")" "$(calc "$total_vips/$n")" "$(calc "$total_ours/$total_vips")" \
  "$(calc "$mem_ours/1024")" "$(calc "$mem_vips/1024")" "$(calc "$mem_ours/$mem_vips")"

# A folder of 200 photos (links to the ones above) packed on every core.
mkdir -p "$work/folder"
for i in $(seq 1 200); do
  p="${photos[$(( (i - 1) % ${#photos[@]} ))]}"
  ln -s "$p" "$work/folder/$(printf 'photo-%03d.jpg' "$i")"
done
: > "$work/player"
cores="$(nproc)"
/usr/bin/time -f '%e %U %S %M' -o "$work/time.txt" "$glimmerset" pack -o "$work/folder.scr" --player "$work/player" \
  --fit 1920x1080 "$work"/folder/*.jpg >/dev/null 2>&1
read -r s u sy kb < "$work/time.txt"
printf '200 photos packed on %d cores: %s s elapsed, %.1f cpu s (%.3f cpu s a photo; the single-photo rate over %d cores gives %.1f s), peak %.1f MiB, saver %.1f MiB\n' \
  "$cores" "$s" "$(calc "$u + $sy")" "$(calc "($u + $sy)/200")" "$cores" "$(calc "200*$total_ours/$n/$cores")" \
  "$(calc "$kb/1024")" "$(calc "$(stat -c %s "$work/folder.scr")/1048576")"
