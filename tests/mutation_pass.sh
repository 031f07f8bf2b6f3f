#!/usr/bin/env bash
# Mutation pass over cli/ and adapters/: plants one fault at a time in a
# copy of the tree, rebuilds the copy incrementally and runs the release
# tests (the release suite). A fault that every test lets
# through is a gap in the tests. Not run by CI; takes under a minute a fault.
#
#   bash tests/mutation_pass.sh            # every fault below
#   ONLY=bmp bash tests/mutation_pass.sh   # the faults whose name holds "bmp"
#   KEEP_COPY=1 ...                        # reuse the copy as it is (e.g. an older tree)
#
# A fault is NAME|FILES|PERL: the Perl substitution (or several joined by
# "or") is applied to the first of the comma-separated FILES it changes,
# so a fault follows its code when a file is split or moved.
# The working tree is never edited: the copy lives in build/mutation/src,
# its build in build/mutation/build. Prints one line per fault and the
# figures at the end (planted, caught, missed, not applicable).
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
work=${MUTATION_DIR:-$here/build/mutation}
src=$work/src
bin=$work/build
jobs=${JOBS:-8}
# The whole release suite by default (about 20 s on 10 cores); TESTS=REGEX
# narrows it.
tests=${TESTS:-.}

mkdir -p "$src"
if [ -z "${KEEP_COPY:-}" ]; then
    # The files git knows or would add, as they are in the working tree now;
    # only those whose contents differ are replaced, so the copy's build
    # stays incremental.
    rm -rf "$work/incoming"
    mkdir -p "$work/incoming"
    (cd "$here" && git ls-files -co --exclude-standard -z | tar --null -T - -cf -) | (cd "$work/incoming" && tar -xf -)
    (cd "$work/incoming" && find . -type f) | while read -r f; do
        cmp -s "$work/incoming/$f" "$src/$f" || { mkdir -p "$(dirname "$src/$f")"; cp "$work/incoming/$f" "$src/$f"; }
    done
fi
cmake -S "$src" -B "$bin" -DCMAKE_BUILD_TYPE=Release >"$work/configure.log" 2>&1 || {
    echo "configure failed, see $work/configure.log" >&2
    exit 1
}
echo "building the unchanged copy..."
cmake --build "$bin" -j"$jobs" >"$work/build.log" 2>&1 || { echo "build failed, see $work/build.log" >&2; exit 1; }
(cd "$bin" && ctest -N -R "$tests" | tail -1)

# NAME|FILES|PERL SUBSTITUTION (applied once, to the first match). The
# faults marked "new:" sit in the code for lengths, commits, limits and
# signals; the others are the first round's.
faults=$(cat <<'EOF'
bmp-bitfield-rounding|cli/pictures/bmp_reader.cpp|s/\(v \* 255 \+ max \/ 2\) \/ max/(v * 255) \/ max/
png-short-guard-10x|cli/pictures/png_reader.cpp|s/\(png_get_rowbytes\(png, info\) \+ 1\) \/ kMaxDeflateRatio/(png_get_rowbytes(png, info) + 1) * 10 \/ kMaxDeflateRatio/
cover-crop-top|common/cover_crop.cpp|s/static_cast<int32_t>\(\(height - cropH\) \/ 2\)/0/
render-frames-floor|cli/commands/render_command.cpp|s/std::round\(o\.duration\.value_or/std::floor(o.duration.value_or/
join-output-one-input|cli/commands/join_command.cpp|s/\{&o\.one, &o\.two\}\)/{\&o.two})/
sequence-rollback-forgets|cli/plumbing/output_file.cpp|s/for \(size_t k = 0; k < i; \+\+k\)/for (size_t k = 1; k < i; ++k)/ or s/if \(!it->done\) continue;/if (!it->done || it + 1 == moves.rend()) continue;/
oom-exit-code|cli/main.cpp|s/(out of memory\\n", command\.c_str\(\)\);\s*return )kExitFailure/$1kExitUsage/
frei0r-version|adapters/frei0r/f0r_exports.cpp|s/info->minor_version = QUADROLL_VERSION_MINOR;/info->minor_version = QUADROLL_VERSION_MINOR + 1;/
frei0r-bool-threshold|adapters/frei0r/mixer.cpp|s/return value >= 0\.5;/return value > 0.5;/
jpeg-scan-limit|cli/pictures/jpeg_reader.cpp|s/kMaxScans = 500/kMaxScans = 50000/
jpeg-warnings-ignored|cli/pictures/jpeg_reader.cpp|s/if \(level >= 0\) return;/return;/
child-exit-code-ignored|cli/plumbing/child_process.h|s/return exited && code == 0;/return exited;/
clip-count-unchecked|cli/media/video_check.cpp|s/counted == frames\)/counted > 0)/
close-size-unchecked|cli/plumbing/output_file.cpp|s/st\.st_size != written_/st.st_size < 0/
interrupt-keeps-files|cli/plumbing/interrupt_cleanup.cpp|s/CleanupKind::kFile\) unlink\(slot\.path\);/CleanupKind::kFile) {}/
sequence-pattern-zero-width|cli/commands/frame_outputs.cpp|s/path\[k \+ 1\] >= '1'/path[k + 1] >= '0'/
side-limit-doubled|common/picture_limits.h|s/width <= kMaxSide &&/width <= 2 * kMaxSide \&\&/
join-one-frame-transition|cli/media/join_plan.cpp|s/transition_frames < 2\)/transition_frames < 1)/
audio-samples-floor|cli/media/join_plan.cpp|s/\(2 \* scaled \+ rate\.num\)/(2 * scaled)/
decoder-crop-inexact|cli/media/clip_decoder.cpp,cli/media/ffmpeg_arguments.cpp|s/:exact=1//
job-limit-tenfold|cli/commands/render_command.cpp|s/pixels <= kMaxJobPixels\)/pixels <= 10 * kMaxJobPixels)/
matroska-clock-hours|cli/media/clip_probe.cpp|s/h \* 3600\.0/h * 60.0/
rotation-half-turn|cli/media/clip_probe.cpp|s/% 180 == 90/% 360 == 90/
input-size-limit|common/picture_limits.h|s/kMaxInputBytes = 1LL << 30/kMaxInputBytes = 1LL << 31/
created-folder-kept|cli/plumbing/output_file.cpp|s/rmdir\(it->first\.c_str\(\)\);/;/
signal-exit-code|cli/plumbing/interrupt_cleanup.cpp|s/_exit\(128 \+ signal_number\)/_exit(1)/
new:header-length-trusted|cli/media/join_plan.cpp|s/if \(said - clip\.packets > ShortfallAllowed\(said, own\)\)/if (false)/
new:decoder-runs-dry-quietly|cli/media/clip_decoder.cpp|s/shortfall_limit_ = frames;/shortfall_limit_ = -1;/
new:commit-ignores-signal|cli/plumbing/output_file.cpp|s/failure\.empty\(\) && held->Pending\(\)/false/
new:commit-no-precheck|cli/plumbing/output_file.cpp|s/if \(lstat\(to\.c_str\(\), &st\) == 0 && S_ISDIR\(st\.st_mode\)\) throw Failure\(to \+ ": is a folder"\);//
new:commit-no-keep|cli/plumbing/output_file.cpp|s/if \(link\(move\.to\.c_str\(\), keep\.c_str\(\)\) == 0\) \{/if (false) {/
new:stopped-time-counts|cli/plumbing/work_clock.cpp|s/elapsed = std::min\(elapsed, kSlice \+ std::chrono::milliseconds\(100\)\);//
new:finish-waits-for-ever|cli/media/video_encoder.cpp|s/child_->Wait\(timeout_, &stalled, staged_\)/child_->Wait()/
new:stderr-drain-unbounded|cli/plumbing/stderr_tail.cpp|s/else if \(now - stopSeen > kDrain\) break;//
new:quit-not-caught|cli/plumbing/interrupt_cleanup.h|s/SIGHUP,  SIGQUIT,/SIGHUP,/
new:sequential-scans-unlimited|cli/pictures/jpeg_reader.cpp|s/d->input_scan_number > d->num_components/d->input_scan_number > 100000/
new:arithmetic-end-trusted|cli/pictures/jpeg_reader.cpp|s/d->input_iMCU_row \+ 1 < d->total_iMCU_rows/false/
new:names-as-patterns|cli/media/clip_probe.cpp|s/if \(clip\.image2\) return/if (false) return/
new:one-frame-not-still|cli/media/clip_probe.cpp|s/ \|\| clip\.packets == 1;/;/
new:sound-offset-dropped|cli/media/join_plan.cpp|s/return std::llround\(\(clip\.audio_start - clip\.video_start\) \* kAudioRate\);/return 0;/
new:probe-field-unchecked|cli/media/clip_probe.cpp|s/\*value < low \|\| \*value > high/false/
EOF
)

planted=0 caught=0 missed=0 skipped=0
missed_names=()
while IFS='|' read -r name file subst; do
    [ -n "$name" ] || continue
    if [ -n "${ONLY:-}" ] && [[ $name != *"$ONLY"* ]]; then continue; fi
    target=
    for f in ${file//,/ }; do
        [ -f "$src/$f" ] || continue
        cp "$src/$f" "$work/saved"
        perl -0pi -e "$subst" "$src/$f"
        if cmp -s "$src/$f" "$work/saved"; then continue; fi
        target=$src/$f
        break
    done
    if [ -z "$target" ]; then
        echo "n/a     $name (its code is gone from $file)"
        skipped=$((skipped + 1))
        continue
    fi
    planted=$((planted + 1))
    start=$(date +%s)
    if ! cmake --build "$bin" -j"$jobs" >"$work/$name.build.log" 2>&1; then
        result="caught  $name (does not build)"
        caught=$((caught + 1))
    elif (cd "$bin" && ctest -j"$jobs" --timeout 180 --stop-on-failure -R "$tests" >"$work/$name.test.log" 2>&1); then
        result="MISSED  $name"
        missed=$((missed + 1))
        missed_names+=("$name")
    else
        failed=$(grep -m1 -oE '[0-9]+ - [^ ]+ \(Failed|Timeout\)' "$work/$name.test.log" | head -1)
        result="caught  $name (${failed:-a test failed})"
        caught=$((caught + 1))
    fi
    cp "$work/saved" "$target"
    echo "$result [$(($(date +%s) - start)) s]"
done <<<"$faults"
# Leave the copy's build matching its sources again.
cmake --build "$bin" -j"$jobs" >/dev/null 2>&1
echo "planted $planted, caught $caught, missed $missed, not applicable $skipped"
[ ${#missed_names[@]} -eq 0 ] || echo "missed: ${missed_names[*]}"
